/*
 * Fills, checks and types the variables of a module definition and builds elements and assigns
 * from them. setAttr stores attribute texts; check then walks the next chain, where prepareAssign
 * decodes the ComType and may put its value in place of the assign string, so createAssign takes
 * the replaced text as well. getCType and getPointerCast read the size and sign that
 * deriveSizeAndSign works out, so that has to come first. next owns the following definition,
 * while base points without ownership at the one copied. Reports go to errHandler and do not stop
 * the checks; counts shared by a run sit in elementDefState.
 */
#include "lumeno/model/ElementDef.h"

#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EProfile.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/AssignKeywords.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

constexpr std::string_view checkArgument = "Elementdef";
constexpr std::string_view assignArgument = "AssignString";
constexpr int16_t assignEva = 3;
constexpr int16_t assignRtc = 31;
constexpr std::string_view canOpenArgument = "CANOpen";
constexpr int messageCanOpenKind = 194;

enum DeviceKind : int16_t { numericKind = 1, binaryKind = 2, stringKind = 3, timeKind = 4, dateKind = 5 };

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool isOneOf(int16_t value, std::initializer_list<int16_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

int16_t toShort(std::u16string_view value) {
    // The number is cut to 16 bits without a range check, so a text of 65537 is stored as 1.
    return static_cast<int16_t>(platform::atoiC(value));
}

void reportAt(const std::string& context, std::string_view argument, int number) {
    errHandler().sendMessage(argument, context, number);
}

struct Size {
    int16_t bytes;
    int16_t isSigned;
};

// The C types that a forced type stands for; 6 and 7 (float, double) only for numeric templates.
constexpr std::array<Size, 8> forcedSizes{{{1, 1}, {1, 0}, {2, 1}, {2, 0}, {4, 1}, {4, 0}, {4, 1}, {8, 1}}};

// One profile that an EProfile text names, with the argument text given to it.
struct ProfileReference {
    std::string name;
    std::string argument;
};

// Splits at semicolons and takes the argument from the first pair of parentheses. "A(5);B" gives A
// with argument "5" and B with an empty one. Empty references are dropped, and a missing closing
// parenthesis lets the argument run to the end of the reference. A semicolon ends a reference even
// inside parentheses.
std::vector<ProfileReference> splitProfileReferences(std::u16string_view text) {
    std::vector<ProfileReference> references;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(u';', start), text.size());
        const std::u16string_view reference = text.substr(start, end - start);
        if (!reference.empty()) {
            const std::size_t open = reference.find(u'(');
            ProfileReference r{wideToNarrow(reference.substr(0, open)), {}};
            if (open != std::u16string_view::npos) {
                const std::u16string_view rest = reference.substr(open + 1);
                r.argument = wideToNarrow(rest.substr(0, rest.find(u')')));
            }
            references.push_back(std::move(r));
        }
        // end stands on a semicolon or at the end of the text, so skipping from there moves start
        // forward even after an empty reference; that is what ends the outer loop.
        start = end;
        while (start < text.size() && (text[start] == u';' || text[start] == u' ')) {
            ++start;
        }
    }
    return references;
}

} // namespace

ElementDefState& elementDefState() {
    return RunBinding<ElementDefState>::current();
}

bool isReservedElementName(std::string_view name) {
    return name == "Kali" || name == "SysDatum" || name == "SysZeit" || name == "TransEnabled";
}

std::string wideToNarrow(std::u16string_view text) {
    return platform::utf16ToWindows1252(text);
}

ElementDef::ElementDef() {
    ++elementDefState().liveCount;
}

// The copy keeps a bare pointer to other and follows it in countFlags and getFlagMask, so other
// has to outlive it. eProfile is among the fields left empty, so a copy does not generate the
// energy elements of its source a second time. A field added to the class must be added to this
// list too, or it silently starts at its default.
ElementDef::ElementDef(const ElementDef& other)
    : byteSize(other.byteSize), isSignedValue(other.isSignedValue), rtDyn(other.rtDyn), useCounters(other.useCounters),
      procElement(other.procElement), energyKind(other.energyKind), name(other.name), deviceName(other.deviceName),
      desc(other.desc), info(other.info), formatString(other.formatString), assignType(other.assignType),
      cali(other.cali), writtenAssignString(other.writtenAssignString), comType(other.comType),
      assignString(other.assignString), sim(other.sim), contextPath(other.contextPath), pointerMark(other.pointerMark),
      descLength(other.descLength), arraySize(other.arraySize), comTypeP(other.comTypeP), comTypeE(other.comTypeE),
      comTypeD(other.comTypeD), comTypeB(other.comTypeB), comTypeC(other.comTypeC), comTypeX(other.comTypeX),
      inheritedFromBase(other.inheritedFromBase), notInBaseCount(other.notInBaseCount),
      base(const_cast<ElementDef*>(&other)), element(other.element), energyGenerated(other.energyGenerated) {
    ++elementDefState().liveCount;
}

ElementDef::~ElementDef() {
    // A module definition can hold thousands of elements; freeing the chain one by one keeps the
    // stack flat.
    std::unique_ptr<ElementDef> rest = std::move(next);
    while (rest) {
        // The move empties the next of the old definition before that definition is deleted, so
        // its own destructor finds no chain to free and the calls do not nest.
        rest = std::move(rest->next);
    }
    // A definition may be destroyed when no run state is bound any more; the count is then left
    // alone. The constructors make no such test.
    if (RunBinding<ElementDefState>::isBound()) {
        --elementDefState().liveCount;
    }
}

// --- Attributes ---------------------------------------------------------------------------------

void ElementDef::setAttr(std::string_view attribute, std::u16string_view value) {
    if (attribute == "Name") {
        name = wideToNarrow(value);
    } else if (attribute == "ID") {
        deviceName = wideToNarrow(value);
    } else if (attribute == "Sim") {
        sim = wideToNarrow(value);
    } else if (attribute == "Desc") {
        setDesc(value);
    } else if (attribute == "Cali") {
        cali = toShort(value);
    } else if (attribute == "Info") {
        info = value;
    } else if (attribute == "AssignType") {
        // A negative result means no assign type; it is stored here without a report, and checkOwn
        // reports it later as message 13.
        assignType = assignTypeFromTextW(value);
    } else if (attribute == "CF") {
        comType = wideToNarrow(value);
    } else if (attribute == "FormatString") {
        formatString = value;
    } else if (attribute == "AssignString") {
        assignString = wideToNarrow(value);
    } else if (attribute == "RtDyn") {
        rtDyn = toShort(value);
    } else if (attribute == "Array") {
        arraySize = toShort(value);
    } else if (attribute == "EProfile") {
        eProfile = value;
    }
}

void ElementDef::setAttrText(std::string_view attribute, std::string_view value) {
    // Fields kept as narrow text are converted to UTF-16 here and back to the code page in
    // setAttr, so both entry points share one list of attribute names.
    setAttr(attribute, platform::windows1252ToUtf16(value));
}

void ElementDef::setDesc(std::u16string_view value) {
    if (value.find(u"$DE") != std::u16string_view::npos) {
        // The report does not reject the text: the description is stored and measured all the
        // same.
        errHandler().report("$DE within element description not allowed", ErrHandler::freeText);
    }
    desc = replaceCharCodes(value);

    LanguageTexts* texts = languageTexts();
    LanguageSettings* settings = languageSettings();
    // Only a loaded table translates; asking for controller languages without one would also log
    // that none is configured, once for every description.
    if (!texts || !settings || !texts->head()) {
        return;
    }
    // The generated code reserves room for the longest translation the controller can show.
    std::size_t longest = static_cast<std::size_t>(std::max<int16_t>(descLength, 0));
    // descLength only grows. Starting from 20, translations of 35 and 1200 characters raise it to
    // 35 and then to 999, the cap. A second description on the same definition therefore keeps the
    // larger length of the two. The table stays set to the last language asked for when the loop
    // ends.
    for (int16_t language = settings->nextCtrLanguage(); language >= 0; language = settings->nextCtrLanguage()) {
        texts->setLanguage(language);
        if (!settings->isVisLanguage(language)) {
            continue;
        }
        // Cut before translating as well as after, because a translation can be longer than the
        // text it replaces.
        std::u16string translation = desc.substr(0, maxDescLength);
        texts->translate(translation);
        longest = std::max(longest, std::min(translation.size(), maxDescLength));
    }
    descLength = static_cast<int16_t>(longest);
}

// --- Checks -------------------------------------------------------------------------------------

void ElementDef::checkLanguageElement(const ModulDef* definition) {
    if (!definition || definition->getName() != "MSysInfo") {
        return;
    }
    for (ElementDef* def = this; def; def = def->next.get()) {
        const Device* device = def->getDevice();
        if (def->name == "Language" && device && device->getType() == 2 &&
            def->formatString.find(u"EV=1") == std::u16string::npos) {
            errHandler().sendMessage("Element(Language): im FormatString EV=1 setzen", def->contextPath,
                                     ErrHandler::freeText);
        }
    }
}

void ElementDef::check() {
    for (ElementDef* def = this; def; def = def->next.get()) {
        def->checkOwn();
    }
}

void ElementDef::checkOwn() {
    if (systemSettings().warningLevel >= 2 && formatString.find(u"SV=") == std::u16string::npos) {
        errHandler().send(ErrHandler::Severity::Warning, {40, std::string(checkArgument)}, contextPath);
    }
    // Has to come before prepareAssign, which takes the ComType apart and clears it; afterwards
    // the words as written could no longer be judged.
    checkComType(contextPath);
    // This step changes the definition and does not just look at it: masks, letters, comType and
    // assignString have their final form afterwards. For types other than 3, a second check finds
    // comType empty and leaves these fields as they are, but sends its reports again.
    prepareAssign();
    if (deviceName.empty()) {
        reportAt(contextPath, checkArgument, 35);
    }
    if (name.empty()) {
        reportAt(contextPath, checkArgument, 36);
    }
    if (hasInvalidNameChar(name, "")) {
        reportInvalidNameChars(name, contextPath);
    } else {
        reportNonIdentifierName(name, contextPath);
    }
    if (isReservedElementName(name)) {
        reportAt(contextPath, name, 72);
    }
    if (assignType < 0) {
        reportAt(contextPath, checkArgument, 13);
    }
    if (assignType == assignRtc) {
        // A missing template passes silently here; createElement reports it with message 6 when
        // the element is built.
        const Device* device = getDevice();
        if (device && device->getType() != timeKind && device->getType() != dateKind) {
            reportAt(contextPath, checkArgument, 146);
        }
    }
    checkFormatString();
}

void ElementDef::checkFormatString() {
    // Quoted texts may hold anything; outside them the characters of an expression are refused.
    std::u16string rest = formatString;
    // Each pass removes one quoted text with both its quotes, so the search can start from the
    // front again and still ends. TX="a(b)" EV=1 becomes TX= EV=1 and passes, while a parenthesis
    // outside quotes gives message 85. After an unclosed quote the remaining text is still
    // searched, so both messages can appear.
    for (std::size_t open = rest.find(u'"'); open != std::u16string::npos; open = rest.find(u'"')) {
        const std::size_t close = rest.find(u'"', open + 1);
        if (close == std::u16string::npos) {
            reportAt(contextPath, checkArgument, 133);
            break;
        }
        rest.erase(open, close - open + 1);
    }
    if (rest.find_first_of(u"()+*/") != std::u16string::npos) {
        reportAt(contextPath, checkArgument, 85);
    }
}

void ElementDef::checkComType(const std::string& context) const {
    if (comType.empty()) {
        return;
    }
    const std::string& where = context.empty() ? contextPath : context;
    const std::string_view text(comType);
    std::size_t start = text.find_first_not_of(' ');
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        bool accepted = false;
        // A word starting with 0 or 1 is judged by its number, so "1" passes and "12" is refused.
        // Other words are judged by their first character alone, and case counts: "a" is accepted,
        // "b" is not. The digits behind a letter are left to parseComType.
        if (word[0] == '0' || word[0] == '1') {
            const int16_t value = static_cast<int16_t>(platform::atoiC(word));
            accepted = value == 0 || value == 1;
        } else {
            accepted = std::string_view("ABCDEPVXa").find(word[0]) != std::string_view::npos;
        }
        if (!accepted) {
            errHandler().sendMessage(
                platform::formatC("Elem(%s) : ComType(%s) not allowed", name.c_str(), comType.c_str()), where,
                ErrHandler::freeText);
        }
        start = text.find_first_not_of(' ', end);
    }
}

void ElementDef::parseComType() {
    // With a CANopen assign string the ComType stays whole. prepareAssign then moves it into
    // assignString and keeps the CANOPEN text in writtenAssignString, which is the pair of texts
    // that createAssign hands to the CANopen entry.
    if (comType.empty() || contains(assignString, "CANOPEN")) {
        return;
    }
    std::string copy = comType;
    // Removes the code it finds, so that later steps see just what is left. The order of the steps
    // below depends on this.
    const auto take = [&copy](std::string_view code) {
        const std::size_t at = copy.find(code);
        if (at == std::string::npos) {
            return false;
        }
        copy.erase(at, code.size());
        return true;
    };

    // The letter-digit codes go first, because a digit left behind would be read as the value
    // further down. "E1 E3 P2 1" sets comTypeE to 5 (bits 0 and 2) and comTypeP to 2, and leaves
    // only the single 1, which becomes the value.
    const std::pair<char, uint16_t*> masks[] = {{'B', &comTypeB}, {'C', &comTypeC}, {'D', &comTypeD},
                                                {'E', &comTypeE}, {'P', &comTypeP}, {'X', &comTypeX}};
    for (const auto& [letter, mask] : masks) {
        for (int digit = 1; digit <= 9; ++digit) {
            const char code[] = {letter, static_cast<char>('0' + digit)};
            if (take(std::string_view(code, 2))) {
                *mask = static_cast<uint16_t>(*mask | (1u << (digit - 1)));
            }
        }
    }
    // The mask gathers the protocols of the whole run by OR; nothing in this code takes a bit out
    // again.
    elementDefState().protocolMask |= comTypeP;

    int value = -1;
    // Taking the V out with its digit keeps it from being reported as a stray letter below. When
    // both values are written, 1 wins because it is tested last.
    if (take("V0")) {
        value = 0;
    }
    if (take("V1")) {
        value = 1;
    }
    if (contains(copy, "0")) {
        value = 0;
    }
    if (contains(copy, "1")) {
        value = 1;
    }
    // Must come before the letter loop, which would otherwise report x and e as letters without a
    // meaning.
    if (take("XE")) {
        comTypeX |= 0x8000;
    }
    // Whatever letters remain are noted once each, upper and lower case alike, and the run from a
    // to z gives the alphabetical order. Any letter but a is reported, so a "B" without a digit
    // passes checkComType and is reported here.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const char upper = static_cast<char>(letter - 'a' + 'A');
        if (copy.find(letter) == std::string::npos && copy.find(upper) == std::string::npos) {
            continue;
        }
        comTypeLetters.push_back(letter);
        if (letter != 'a') {
            reportAt(contextPath, std::string(1, letter), 129);
        }
    }
    // Only the value survives in comType. An empty result tells prepareAssign to leave the assign
    // string where it is.
    comType = value == 0 ? "0" : value == 1 ? "1" : "";
}

void ElementDef::prepareAssign() {
    if (assignType == assignEva) {
        // For this type the assign string itself serves as the ComType unless it contains CTR. It
        // is neither decoded into masks nor moved, so assignString keeps its text.
        if (!contains(assignString, "CTR")) {
            comType = assignString;
        }
    } else {
        parseComType();
        if (!comType.empty()) {
            // The old text has to be saved before it is overwritten. writtenAssignString is filled
            // here only, so the tests below see it empty when no ComType value took the place of
            // the assign string.
            writtenAssignString = assignString;
            assignString = comType;
            comType.clear();
        }
    }
    if (arraySize > 1 && !isOneOf(assignType, {16, 24, 1, 17, 18, 19, 20})) {
        reportAt(contextPath, "AssignType", 183);
    }
    const bool valueOnlyInternal = isOneOf(assignType, {8, 9, 6, 7, 10, 21, 25});
    if (writtenAssignString.empty() && isOneOf(assignType, {16, 31, 18, 19, 22, 26, 27, 28, 29, 30})) {
        reportAt(contextPath, assignArgument, 10);
    }
    if (!writtenAssignString.empty() && valueOnlyInternal) {
        reportAt(contextPath, assignArgument, 11);
    }
    if (writtenAssignString.empty() && comTypeE != 0 && valueOnlyInternal) {
        reportAt(contextPath, assignArgument, 11);
    }
    if (isOneOf(assignType, {26, 27, 28})) {
        reportAt(contextPath, name, 208);
    }
}

// --- Size, sign and C type ----------------------------------------------------------------------

Device* ElementDef::getDevice() const {
    return findDevice(deviceName);
}

void ElementDef::deriveSizeAndSign() {
    // The result depends on the template, the assign type and the values already in the fields:
    // branches that set just one of size and sign leave the other as it was, by default 4 bytes
    // and signed.
    const Device* device = getDevice();
    if (!device) {
        return;
    }
    const int16_t kind = device->getType();
    if (kind == binaryKind) {
        byteSize = 1;
    }
    const auto set = [this](Size size) {
        byteSize = size.bytes;
        isSignedValue = size.isSigned;
    };

    if (isOneOf(assignType, {1, 16, 17, 18, 19, 20, 24})) {
        // A forced type from 0 to 7 takes precedence over the range of the template. Forced type 3
        // gives 2 bytes unsigned, for example. For 6 and 7 a template that is not numeric stays
        // unchanged, because the later branches are no longer tried.
        const int16_t forced = device->getForcedType();
        if (forced >= 0 && forced <= 5) {
            set(forcedSizes[static_cast<std::size_t>(forced)]);
        } else if (forced == 6 || forced == 7) {
            if (kind == numericKind) {
                set(forcedSizes[static_cast<std::size_t>(forced)]);
            }
        } else if (const auto* num = dynamic_cast<const DNum*>(device)) {
            // Compared as the scaled integers that the controller holds.
            const double f = std::pow(10.0, num->dez);
            // With one decimal place a range of 0 to 25.5 is held as 0 to 255: too large for a
            // signed byte, so it becomes 1 byte unsigned. A range of -10 to 200 without decimals
            // becomes 2 bytes. The tests run from narrow to wide and the first fit wins, with
            // signed before unsigned at each width.
            const double lo = num->low * f;
            const double hi = num->high * f;
            if (lo >= -128 && hi < 128) {
                byteSize = 1;
            } else if (lo >= 0 && hi < 256) {
                set({1, 0});
            } else if (lo >= -32768 && hi < 32768) {
                byteSize = 2;
            } else if (lo >= 0 && hi < 65536) {
                set({2, 0});
            } else if (hi > 2147483647.0) {
                isSignedValue = 0;
            }
        } else if (const auto* bin = dynamic_cast<const DBin*>(device)) {
            // A negative count marks a multiselective template and its amount is the number of
            // bits: -12 needs 12 bits and gives 2 bytes unsigned. More than 16 bits give 4 bytes.
            const int32_t numSel = bin->getNumSel();
            if (numSel < 0) {
                // A multiselective value holds one bit per selection.
                const int32_t bits = -numSel;
                set({static_cast<int16_t>(bits < 9 ? 1 : bits < 17 ? 2 : 4), 0});
            } else {
                set({1, 0});
            }
        }
    } else if (isOneOf(assignType, {8, 9})) {
        if (kind == numericKind) {
            byteSize = 2;
        }
    } else if (isOneOf(assignType, {29, 30})) {
        if (kind == binaryKind) {
            set({1, 0});
        }
    }
}

std::string ElementDef::getCType() const {
    const Device* device = getDevice();
    if (!device) {
        return {};
    }
    switch (device->getType()) {
    case numericKind:
        // The floating-point types depend on the template alone; byteSize is not asked. Without
        // this test a forced double of 8 bytes would end in the default case with no C type.
        if (device->getForcedType() == 6) {
            return "float";
        }
        if (device->getForcedType() == 7) {
            return "double";
        }
        [[fallthrough]];
    case binaryKind: {
        const std::string prefix = isSignedValue ? "" : "unsigned ";
        switch (byteSize) {
        case 1:
            // Plain char takes its sign from the controller's compiler, and many make it unsigned.
            return isSignedValue ? "signed char" : "unsigned char";
        case 2:
            return prefix + "short";
        case 4:
            return prefix + "long";
        default:
            return {};
        }
    }
    case stringKind:
        return "QL_char";
    case timeKind:
    case dateKind:
        // Times and dates are a long whatever byteSize and isSignedValue hold.
        return "long";
    default:
        return {};
    }
}

std::string ElementDef::getPointerCast() const {
    std::string type = getCType();
    // The value is the images' 4-byte member: a pointer of the wider long of another compiler
    // would read the bytes behind it too.
    if (type == "long") {
        type = imageLongType;
    } else if (type == "unsigned long") {
        type = imageULongType;
    }
    return type.empty() ? std::string() : "(" + type + " QL_MRAM *)";
}

std::string ElementDef::getConstQualifier() const {
    // Only an rtDyn of exactly 1 drops the qualifier, whereas isRemanent takes any value other
    // than 0.
    return isRtDyn() ? std::string() : "QL_CONST";
}

// --- Flags --------------------------------------------------------------------------------------

void ElementDef::countFlags(uint16_t mask, int delta) {
    // Each step is also counted in the bases, so a base knows of the elements built from its
    // derived definitions. A mask of 0x005 moves counters 0 and 2; bits above 0x800 have no
    // counter and are ignored. To take a use back, call with the same mask and the opposite delta.
    const auto step = static_cast<int8_t>(delta);
    for (ElementDef* def = this; def; def = def->base) {
        for (std::size_t bit = 0; bit < flagCount; ++bit) {
            if (mask & (1u << bit)) {
                def->useCounters[bit] = static_cast<int16_t>(def->useCounters[bit] + step);
            }
        }
    }
}

uint16_t ElementDef::getFlagMask() const {
    uint16_t mask = 0;
    for (const ElementDef* def = this; def; def = def->base) {
        for (std::size_t bit = 0; bit < flagCount; ++bit) {
            // A counter at 0 or below leaves its bit unset, but a base that still counts the flag
            // sets it again.
            if (def->useCounters[bit] > 0) {
                mask = static_cast<uint16_t>(mask | (1u << bit));
            }
        }
    }
    return mask;
}

// --- Energy elements ----------------------------------------------------------------------------

void ElementDef::addEnergyElements(const std::function<ElementDef&()>& newElementDef) {
    // The new definitions go to the end of the chain and are reached too; they name no profile.
    for (ElementDef* def = this; def; def = def->next.get()) {
        def->addOwnEnergyElements(newElementDef);
    }
}

void ElementDef::addOwnEnergyElements(const std::function<ElementDef&()>& newElementDef) {
    const auto& profiles = modelRoots().energyProfiles;
    for (const ProfileReference& reference : splitProfileReferences(eProfile)) {
        const auto found = profiles.find(reference.name);
        // An unknown profile costs only its own element; the remaining references are still worked
        // through.
        if (found == profiles.end()) {
            reportAt(contextPath, reference.name, 224);
            continue;
        }
        const EProfile& profile = found->second;
        ElementDef& energy = newElementDef();
        energy.contextPath = contextPath;
        energy.energyGenerated = 1;
        // Size and sign are set directly because deriveSizeAndSign has no branch for assign type 3
        // and so leaves them at 4 bytes unsigned for a numeric template.
        energy.isSignedValue = 0;
        energy.byteSize = 4;
        const ElementInfo* group = profile.getEGroupRef();
        // A profile whose group is not found gives an empty ID, which checkOwn reports as message
        // 35 when the new definition is checked.
        energy.setAttr("ID", group ? group->getId() : std::u16string());
        // Profile "Day" on an element "Motor" gives the name "Energy_Day_Motor", so one element
        // can have a consumption element for each profile it names.
        energy.setAttrText("Name", "Energy_" + reference.name + "_" + name);
        energy.setAttrText("Desc", name);
        energy.setAttrText("Info", "Energy consumption of element " + name + " for energy profile " + reference.name);
        energy.setAttrText("AssignType", getAssignTypeName(assignEva));
        energy.setAttrText("AssignString", expandProfileText(profile, name, reference.argument, contextPath));
        energy.energyText = "0";
        energy.setAttrText("FormatString", "SV=0");
        energy.setAttrText("CF", "1");
        energy.setEnergyKind(1, profile.getEGroupName());
    }
}

std::unique_ptr<Assign> ElementDef::createAssign(int16_t type, const std::string& assignString,
                                                 const std::string& simText, const std::string& replaced, Modul* modul,
                                                 ElementDef* definition) {
    std::unique_ptr<Assign> assign = makeAssignKind(type, assignString, simText, modul);
    assign->setRawAssignString(assignString);
    const std::string context = definition ? definition->contextPath : std::string();
    constexpr std::string_view canOpen = "CANOPEN";
    // CANOPEN is looked for in the replaced text, since prepareAssign has put the ComType in
    // assignString by then. The entry thus reads its index from the one and its exchange codes
    // from the other.
    if (contains(replaced, canOpen)) {
        if (CanOpenEntry* entry = takeCanOpenEntry(*assign, type, context)) {
            entry->parseIndex(replaced, context);
            entry->parseComType(assignString, context);
            // isPdo is read after both parse calls have run on the entry. An entry without PDO
            // marks the definition, which is skipped when none was given.
            if (!entry->isPdo && definition) {
                definition->markSdoOnly(modul);
            }
        }
    }
    // CANOPEN still standing in the assign string means that no ComType took its place, so the
    // text is reported and makes no entry by itself.
    if (contains(assignString, canOpen)) {
        reportAt(context, canOpenArgument, messageCanOpenKind);
    }
    return assign;
}

CanOpenEntry* ElementDef::takeCanOpenEntry(Assign& assign, int16_t type, const std::string& context) {
    // An object-dictionary entry is reachable over the bus, so it belongs to the exchanged image.
    if (!assign.isCommunicated()) {
        assign.setCommunicated(true);
    }
    // An entry that exists already is returned before the type is tested, so the list of types
    // below limits new entries only.
    if (CanOpenEntry* entry = assign.getCanOpenEntry()) {
        return entry;
    }
    if (!isOneOf(type, {1, 16, 17, 18, 19, 20, 24, 31})) {
        reportAt(context, canOpenArgument, messageCanOpenKind);
        return nullptr;
    }
    assign.setCanOpenEntry(std::make_unique<CanOpenEntry>());
    return assign.getCanOpenEntry();
}

void ElementDef::markSdoOnly(Modul* modul) {
    pointerMark = 1;
    // Without a module, or for one without a definition, the mark stays on this definition alone.
    if (ModulDef* owner = modul ? modul->getDefinition() : nullptr) {
        owner->markElementInBases(*this);
    }
}

// --- The element of a module ---------------------------------------------------------------------

namespace {

constexpr int messageTypeIdNotFound = 6;
constexpr int messageSecondRtcDate = 147;
constexpr int messageSecondRtcTime = 148;
constexpr int messageNotNumericTypedef = 231;

enum DeviceType : int16_t { numeric = 1, binary = 2, text = 3, timeOfDay = 4, date = 5 };

// The first time (or date) element of assign type RTC in a module that is built becomes the
// controller clock's; a second one is reported and left as an ordinary element.
void claimRtcElement(Element* element, Element*& rtcElement, int secondMessage, const ElementDef& def) {
    // The slot holds a bare pointer and the first claim stays. This code does not empty it, so an
    // element built while it is still filled counts as a second one.
    if (rtcElement) {
        errHandler().sendMessage(def.name, def.contextPath, secondMessage);
    } else {
        rtcElement = element;
    }
}

} // namespace

std::unique_ptr<Element> ElementDef::createElement(ElementDef* def, Modul* modul) {
    ModulDef* modulDef = modul->getDefinition();
    Device* device = def->getDevice();
    if (modulDef) {
        // Set before the template is tested, so the owner name is there even when no element can
        // be made.
        def->setOwnerDefName(modulDef->getName());
    }
    if (!device) {
        errHandler().sendMessage(def->deviceName, def->contextPath, messageTypeIdNotFound);
        return nullptr;
    }
    const int16_t deviceType = device->getType();
    // The wrong template for an energy sum is only reported; the element is still built with the
    // kind its template gives.
    if (def->energyKind == 2 && deviceType != numeric) {
        errHandler().sendMessage(def->deviceName, def->contextPath, messageNotNumericTypedef);
    }
    std::unique_ptr<Element> element;
    switch (deviceType) {
    case numeric:
        // The static casts here and below rely on getType matching the class of the template. A
        // new device type needs its number, its class and its case together.
        element = std::make_unique<ENum>(static_cast<DNum*>(device), def, nullptr);
        break;
    case binary:
        element = std::make_unique<EBin>(static_cast<DBin*>(device), def, nullptr);
        break;
    case text:
        element = std::make_unique<EStr>(static_cast<DStr*>(device), def, nullptr);
        break;
    case timeOfDay:
        element = std::make_unique<ETim>(static_cast<DTim*>(device), def, nullptr);
        break;
    case date:
        element = std::make_unique<EDat>(static_cast<DDat*>(device), def, nullptr);
        break;
    default:
        return nullptr;
    }
    // The clock is claimed only for a definition that has instances and whose hasBaseInstance is
    // 0; for others the element is made in the ordinary way without touching the settings.
    const bool clockOfBuiltModule =
        modulDef && modulDef->hasBaseInstance == 0 && modulDef->getInstanceCount() != 0 && def->assignType == assignRtc;
    if (clockOfBuiltModule && (deviceType == timeOfDay || deviceType == date)) {
        SystemSettings& settings = systemSettings();
        if (deviceType == timeOfDay) {
            claimRtcElement(element.get(), settings.rtcTimeElement, messageSecondRtcTime, *def);
        } else {
            claimRtcElement(element.get(), settings.rtcDateElement, messageSecondRtcDate, *def);
        }
    }
    // A definition without a context path takes the place the error handler is at while the
    // element is built.
    element->setErrorContext(def->contextPath.empty() ? errHandler().getContextPath() : def->contextPath);
    element->setStdVal();
    return element;
}

void ElementDef::incNotInBaseCount() {
    for (ElementDef* def = this; def; def = def->next.get()) {
        // Counts up the whole chain, while decNotInBaseCount takes back a single definition, so
        // the two are not opposites of each other.
        ++def->notInBaseCount;
    }
}
