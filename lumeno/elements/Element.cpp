/*
 * Implements the part that the elements of a module share: construction from an ElementDef,
 * checks, usage flags, storage offsets and the names used in generated C. Elements form a chain
 * through next_, in which each one owns its successor; the chain-wide methods start at the element
 * they are called on. Registries such as the diagnostic element, the ComType X list and the area
 * offsets live in the ElementState of the current run, so constructor, destructor and
 * takeComTypeFrom have to keep them in step. The definition may be missing, as may the assign, and
 * most answers then fall back to a neutral value. The system settings are looked up at each
 * question and have defaults of their own.
 */
#include "lumeno/elements/Element.h"

#include "interfaces/ElementValueCodec.h"
#include "interfaces/PagoraHtml.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/ListedLayout.h"
#include "lumeno/elements/ValueOwner.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr int messageMissingDefault = 40;
constexpr int messageNotOneElement = 210;
constexpr int lineBreakInDesc = 109;
constexpr int floatNotActivated = 135;
constexpr int floatOnDirectIo = 158;
constexpr int passwordNeededToChange = 30029;
constexpr int passwordNeededToShow = 30030;
constexpr int16_t forcedFloat = 6;
constexpr int16_t forcedDouble = 7;
constexpr int maxMultiSelections = 32;
constexpr int maxSelections = 160;

bool isDirectIoType(int16_t type) {
    return (type >= 6 && type <= 10) || type == 21;
}

bool hasNumericRangeCheck(int16_t type) {
    switch (type) {
    case 0:
    case 1:
    case 16:
    case 17:
    case 24:
    case 25:
    case 31:
        return true;
    default:
        return false;
    }
}

struct Range {
    double low;
    double high;
};

// The values the C type of the element's forced type holds; the most negative long is the no-value
// marker and no value of the range. A long's bytes hold what a four-byte line of the element holds
// in struct.lst: a numeric element's is the controller's integer, whose own marker lies just above.
std::optional<Range> forcedTypeRange(const Element& element) {
    switch (element.getForcedType()) {
    case 0:
        return Range{-128.0, 127.0};
    case 1:
        return Range{0.0, 255.0};
    case 2:
        return Range{-32768.0, 32767.0};
    case 3:
        return Range{0.0, 65535.0};
    case 4: {
        const std::optional<StoredBounds> bounds = storedBounds(listedLayout(element, 4));
        return bounds ? std::optional<Range>(Range{bounds->lowest, bounds->highest}) : std::nullopt;
    }
    case 5:
        return Range{0.0, 4294967295.0};
    // Float, double and unforced elements have no range here. checkNumericRange then falls back on
    // the element's own low and high, which leaves just the default value to be tested.
    default:
        return std::nullopt;
    }
}

std::string formatted(const char* format, const std::string& name) {
    std::string text = format;
    // The format has to contain "%s", since replace throws when find answers npos. The name is
    // inserted as it is, so a percent sign in it does no harm.
    text.replace(text.find("%s"), 2, name);
    return text;
}

int16_t ceOption() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings ? settings->ceOption : 0;
}

int16_t embHmiRequired() {
    const SystemSettings* settings = systemSettingsIfAny();
    // Without settings the embedded HMI counts as required, while ceOption falls back to 0. A run
    // without settings therefore still has its constants and texts decided by the usage flags.
    return settings ? settings->embHmiRequired : 1;
}

bool hasModulPointers() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->hasModulPointer != 0;
}

// The define holds the largest size seen so far: a smaller one leaves it alone, so the order in
// which elements are checked does not matter.
void raiseSelMaxSize(int32_t size) {
    if (Define* define = runDefineList().find("QL_SELMAXSIZE")) {
        if (platform::atoiC(define->data) < size) {
            define->data = std::to_string(size);
        }
        return;
    }
    addDefine(Define("QL_SELMAXSIZE", std::to_string(size), "", false));
}

} // namespace

ElementState& elementState() {
    return RunBinding<ElementState>::current();
}

void setAccessLevel(int16_t level) {
    ElementState& state = elementState();
    // The level is kept twice, and testPwdLevel reads this copy. Setting the state directly would
    // leave the simulation at the old level.
    state.accessLevel = level;
    passLevelToSimulation(level);
}

// --- Construction ------------------------------------------------------------------------------

Element::Element(ElementDef* definition, std::unique_ptr<Assign> assign)
    : Head(definition ? std::string_view(definition->name) : std::string_view(),
           definition ? &definition->desc : nullptr, definition ? &definition->info : nullptr),
      assign_(std::move(assign)), definition_(definition) {
    if (definition) {
        parseFormatString(definition->formatString, definition->contextPath);
        byteSize_ = definition->getByteSize();
    }
    const std::string& name = getDisplayName();
    // The flags are also counted in the definition, which the initializer list has already stored
    // in definition_. Any name containing "Pass" qualifies, while "Language" and "Sound" have to
    // match in full.
    if (name.find("Pass") != std::string::npos) {
        addUseFlags(passwordFlags);
    }
    if (name == "Language" || name == "Sound") {
        addUseFlags(languageFlags);
    }
    if (definition) {
        definition->element = this;
        assignText_ =
            definition->writtenAssignString.empty() ? definition->assignString : definition->writtenAssignString;
        comTypeLetters_ = definition->comTypeLetters;
        inheritedFromBase_ = definition->inheritedFromBase;
        comTypeB_ = definition->comTypeB;
        comTypeC_ = definition->comTypeC;
        comTypeD_ = definition->comTypeD;
        comTypeE_ = definition->comTypeE;
        comTypeX_ = definition->comTypeX;
    }
    // This has to follow the copying of the ComType masks, because the element enters the run's X
    // list according to comTypeX_.
    reportConstructionFindings();
}

// An element made this way has no definition and skips reportConstructionFindings, so it becomes
// neither the diagnostic element nor an entry of the X list.
Element::Element(std::string name, int16_t byteSize, std::unique_ptr<Assign> assign)
    : Head(name), assign_(std::move(assign)), byteSize_(byteSize) {}

void Element::reportConstructionFindings() {
    ElementState& state = elementState();
    // The first element named "Diag" keeps the place; later ones of that name do not replace it
    // while it lives.
    if (getName() == "Diag" && !state.diagElement) {
        state.diagElement = this;
    }
    if (getName().find("__") != std::string::npos) {
        errHandler().sendMessage(getName() + " => '__' is not allowed", definition_ ? definition_->contextPath : "",
                                 ErrHandler::freeText);
    }
    if (comTypeX_ != 0) {
        state.comTypeXElements.push_back(this);
    }
}

Element::~Element() {
    // An element may outlive the binding of its run, and then there is no state to remove it from.
    // While the state exists, the pointers to this element have to go, or they would dangle.
    if (RunBinding<ElementState>::isBound()) {
        ElementState& state = elementState();
        if (state.diagElement == this) {
            state.diagElement = nullptr;
        }
        std::erase(state.comTypeXElements, this);
    }
    // The definition may point to another element by now, whose link has to stay.
    if (definition_ && definition_->element == this) {
        definition_->element = nullptr;
    }
    assign_.reset();
    // A module holds thousands of elements; freeing the chain one by one keeps the stack flat.
    std::unique_ptr<Element> rest = std::move(next_);
    while (rest) {
        // The move takes next_ out of the old element before that element is deleted. Its
        // destructor thus finds an empty chain and does not recurse.
        rest = std::move(rest->next_);
    }
}

const std::string& Element::getErrorContext() const {
    return errorContextIsDefinitions_ ? definition_->contextPath : errorContext_;
}

void Element::setErrorContext(std::string context) {
    // A context equal to the definition's path is kept as a flag instead of a second copy, and
    // getErrorContext then returns the definition's own string. The flag is set only with a
    // definition, which is why that method needs no null test. The comparison has to come before
    // the move below.
    errorContextIsDefinitions_ = definition_ && !context.empty() && context == definition_->contextPath;
    errorContext_ = errorContextIsDefinitions_ ? std::string() : std::move(context);
}

Element::CodeNames& Element::codeNames() {
    if (!codeNames_) {
        codeNames_ = std::make_unique<CodeNames>();
    }
    return *codeNames_;
}

std::string Element::reportContext() const {
    // An explicitly set context wins, then the path of the definition, then the element's full
    // name.
    if (const std::string& context = getErrorContext(); !context.empty()) {
        return context;
    }
    return definition_ ? definition_->contextPath : getFullName();
}

int16_t Element::getForcedType() const {
    const Device* device = definition_ ? definition_->getDevice() : nullptr;
    // -1 matches none of the forced types, so an element without a device is treated by its byte
    // size and sign.
    return device ? device->getForcedType() : int16_t{-1};
}

// The element's value as its C type holds it; the no-value markers are the extremes of the
// integer types.
double Element::castToCType(double x) const {
    const int16_t forcedType = getForcedType();
    if (forcedType == forcedFloat) {
        return static_cast<double>(static_cast<float>(x));
    }
    if (forcedType == forcedDouble) {
        return x;
    }
    const int16_t size = getByteSize();
    if (isSigned() != 0) {
        // The fraction is cut off and the rest wraps to the width: 200.7 in a signed byte becomes
        // 200 and then -56. A width other than 1, 2 or 4 leaves x as it is.
        const int32_t whole = platform::truncateToInt32(x);
        switch (size) {
        case 1:
            return static_cast<int8_t>(static_cast<uint8_t>(whole));
        case 2:
            return static_cast<int16_t>(static_cast<uint16_t>(whole));
        case 4:
            return whole;
        default:
            return x;
        }
    }
    switch (size) {
    case 1:
        return static_cast<uint8_t>(platform::truncateToInt32(x));
    case 2:
        return static_cast<uint16_t>(platform::truncateToInt32(x));
    case 4:
        // The upper half of the unsigned range, from 2147483648 on, does not fit into an int32,
        // hence the detour over 64 bits.
        return static_cast<uint32_t>(platform::truncateToInt64(x));
    default:
        return x;
    }
}

double Element::getTypeLimit() const {
    // A forced float or double has the float's marker; otherwise the no-value marker of the C
    // type, where a width other than one or two bytes counts as four.
    const int16_t forcedType = getForcedType();
    if (forcedType == forcedFloat || forcedType == forcedDouble) {
        return noFloatValue;
    }
    const int16_t size = getByteSize();
    const double limit = *noValueNumber(cTypeLayout(isSigned() != 0, size == 1 || size == 2 ? size : 4, 0, 0));
    // The marker is scaled like the element's values: a raw -32768 with two decimals is compared
    // as -327.68.
    return divideByTens(limit, decimals_);
}

// --- Documentation -----------------------------------------------------------------------------

bool Element::isDocumented() const {
    const SystemSettings* settings = systemSettingsIfAny();
    // Without settings the limit is 0, so levels of 0 and below are still documented, among them
    // the -1 that marks an unset level.
    return getDocLevel() <= (settings ? settings->docLevel : 0);
}

void Element::writeNameCell(std::u16string_view description, std::string_view label, std::u16string_view body) const {
    std::u16string cell = u"<b>";
    if (inheritedFromBase_ != 0) {
        cell += u'\u00BB';
    }
    cell += description;
    // Labels of one or two characters are left out of the cell. The closing cell tag is written
    // below, but the opening one is not, so the caller has to have started the cell.
    if (label.size() < 3) {
        cell += u"</b> \t <br> ";
    } else {
        cell += u"</b> (" + platform::windows1252ToUtf16(label) + u") <br> ";
    }
    cell += body;
    cell += u"</td> \n";
    writeElementTableText(cell);
}

// --- Information box ---------------------------------------------------------------------------

std::u16string Element::getElementInfoText() {
    std::u16string text;
    const auto addLine = [&text](const char* key, std::u16string_view separator, std::u16string_view value,
                                 std::u16string_view lineEnd) {
        text += dlgTexts().getText(key);
        text += separator;
        text += value;
        text += lineEnd;
    };
    // An element may have no assign (an element of the system's own); its lines stay empty then.
    const Assign* assign = getAssign();
    auto* numeric = dynamic_cast<ENum*>(this);
    // A numeric element has an info text of its own for the value; the other kinds show their
    // normal value text.
    const std::u16string value = numeric ? platform::windows1252ToUtf16(numeric->getValueInfoText()) : getValueText(1);

    addLine("ElementName", u":\t\t", platform::windows1252ToUtf16(getDisplayName()), u"\n\n");
    addLine("Description", u":\t\t", getDesc(), u"\n\n");
    addLine("Information", u":\t\t", getInfo(), u"\n\n");
    addLine("Typ", u":\t\t\t", platform::windows1252ToUtf16(definition_ ? definition_->deviceName : std::string()),
            u"\n\n");
    addLine("Asstype", u":\t\t", platform::windows1252ToUtf16(assign ? assign->getDescription() : std::string()),
            u"\n\n");
    addLine("AssStr", u":\t\t", platform::windows1252ToUtf16(assignText_), u"\n\n");
    addLine("SimEqu", u":\t", platform::windows1252ToUtf16(assign ? assign->getSimText() : std::string()), u"\n\n\n");
    addLine("AktWert", u":\t\t", value, u"\n\n\n");
    addLine("Standard", u":     \t\t", getStdValueText(), u"\n");
    // Only numbers and selections have a range worth telling.
    if (numeric || dynamic_cast<EBin*>(this)) {
        text += u'\n';
        addLine("TEXT38", u":\t\t", platform::windows1252ToUtf16(getRangeText(1)), u"\n");
    }
    return text;
}

void Element::getElementInfo() {
    constexpr int32_t okButtonOnly = 0;
    runtimeMessageState().currentBox().show(getElementInfoText(), dlgTexts().getText("ElementInfo"), okButtonOnly);
}

std::u16string escapeHtml(std::u16string_view text) {
    constexpr std::pair<char16_t, std::u16string_view> entities[] = {
        {u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}};
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        // Each source character is looked at once and the entities go to a separate output, so the
        // ampersand of an inserted entity is not escaped again: "a<b" becomes "a&lt;b".
        const auto* entity =
            std::find_if(std::begin(entities), std::end(entities), [c](const auto& e) { return e.first == c; });
        if (entity != std::end(entities)) {
            out += entity->second;
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string toHtmlText(std::u16string_view text) {
    // Markup first: the display library's conversion adds tags of its own, which must stay tags.
    return html_steuerzeichen2html(escapeHtml(text));
}

// --- Checks ------------------------------------------------------------------------------------

void Element::checkLimits() {
    // An element without a description takes its display name, and this comes first so that the
    // checks below already see it.
    if (getRawDesc().empty()) {
        setDesc(platform::windows1252ToUtf16(getDisplayName()));
    }
    ErrHandler& errors = errHandler();
    if (getDesc().find(u'\n') != std::u16string::npos) {
        errors.report("Element", lineBreakInDesc);
    }
    const std::string context = reportContext();
    checkRtxt(getRawDesc(), context);
    checkRtxt(getRawInfo(), context);

    const int16_t forcedType = getForcedType();
    const SystemSettings* settings = systemSettingsIfAny();
    // Missing settings count as float support switched off. A forced double is not subject to this
    // test, but the one for direct I/O below covers both.
    if (forcedType == forcedFloat && (!settings || settings->floatSupport != 1)) {
        errors.report("", floatNotActivated);
    }
    if (assign_) {
        passComTypePToAssign(definition_ ? definition_->comTypeP : 0);
        checkAssignKey(getFullName());
        const int16_t type = assign_->getType();
        if ((forcedType == forcedFloat || forcedType == forcedDouble) && isDirectIoType(type)) {
            errors.report(getName(), floatOnDirectIo);
        }
    }
    const Device* device = definition_ ? definition_->getDevice() : nullptr;
    const int16_t deviceType = device ? device->getType() : int16_t{0};
    if (deviceType == 1) {
        checkNumericRange();
        return;
    }
    if (deviceType == 2) {
        checkSelections();
    }
    if (deviceType >= 2 && deviceType <= 5) {
        // A device type other than 0 implies a definition, so the pointer needs no test here. The
        // search runs over the raw format string and wants the key directly followed by its equals
        // sign.
        const std::u16string& format = definition_->formatString;
        if (format.find(u"HV=") != std::u16string::npos || format.find(u"LV=") != std::u16string::npos) {
            errors.sendMessage(formatted("Elem(%s)-FormatString: HV,LV not supported", getName()), getFullName(),
                               ErrHandler::freeText);
        }
    }
}

void Element::checkNumericRange() {
    if (!assign_ || !hasNumericRangeCheck(assign_->getType())) {
        return;
    }
    const Range range = forcedTypeRange(*this).value_or(Range{getLow(), getHigh()});
    const std::string context = reportContext();
    const double stdValue = getStdValue();
    // A default that stands for "no value" is allowed to lie outside the range, as the marker is
    // an extreme of the type and not a number the element shows.
    if ((stdValue < range.low || stdValue > range.high) && !isNoValue(stdValue)) {
        errHandler().send(ErrHandler::Severity::Warning,
                          formatted("Elem(%s) - Default value : range overflow/underflow", getName()), context);
    }
    if (getLow() < range.low || getHigh() > range.high) {
        errHandler().send(ErrHandler::Severity::Warning,
                          formatted("Elem(%s) - Low,High : range overflow/underflow", getName()), context);
    }
}

void Element::checkSelections() {
    // A negative count means a multiple selection of that many entries: -40 is 40 entries and
    // exceeds the limit of 32. Single selections are held to 160, and just when selection tables
    // are generated.
    const int numSel = getNumSel();
    const bool selectionTables = getEv() != 0 && embHmiRequired() == 1;
    const auto report = [&](int limit, const char* format) {
        char text[200];
        // snprintf cuts the message at 199 characters, so a very long element name shortens the
        // text instead of overrunning the buffer.
        std::snprintf(text, sizeof text, format, getName().c_str(), numSel < 0 ? -numSel : numSel, limit);
        errHandler().sendMessage(text, getFullName(), ErrHandler::freeText);
    };
    if (numSel < 0 && -numSel > maxMultiSelections) {
        // The literal is split after \xfc because the next letters, b and e, are hexadecimal
        // digits and would be read as part of the escape.
        report(maxMultiSelections, "Multiselektive EBin(%s): Anzahl der Selektionen(%d) \xfc"
                                   "berschreiten die max. Grenze(%d) ");
    }
    if (numSel >= 0 && numSel > maxSelections && selectionTables) {
        report(maxSelections, "EBin(%s): Anzahl der Selektionen(%d) \xfc"
                              "berschreiten die max. Grenze(%d) ");
    }
    if (selectionTables) {
        // The division leaves one unit for counts up to 31, while 32 and 40 both give 2.
        raiseSelMaxSize((numSel < 0 ? -numSel : numSel) / 32 + 1);
    }
}

int Element::testPwdLevel(int16_t mode) const {
    // An equal level is enough. On refusal the user gets a message, so this is not a silent query:
    // mode 1 asks for the password to change a value, other modes for the one to show it.
    if (elementState().accessLevel >= getPwdLevel()) {
        return 1;
    }
    showRuntimeMessageNr(mode == 1 ? passwordNeededToChange : passwordNeededToShow);
    return 0;
}

// --- Usage flags -------------------------------------------------------------------------------

void Element::addUseFlags(uint16_t flags) {
    useFlags_ = static_cast<uint16_t>(useFlags_ | flags);
    if (definition_) {
        // The definition counts the flags next to the element's own mask. Bits written to
        // useFlags_ directly would be subtracted in clearUseFlags without having been added.
        definition_->countFlags(flags, 1);
    }
}

void Element::clearUseFlags() {
    if (definition_) {
        // The definition needs the old mask to count down, so the mask is cleared last.
        definition_->countFlags(useFlags_, -1);
    }
    useFlags_ = 0;
}

void Element::takeComTypeFrom(const ElementDef& definition) {
    // Bit 0x80 stands for a D mask: it is decided anew from the new masks.
    uint16_t flags = static_cast<uint16_t>(useFlags_ & ~0x80);
    // The flags were saved above because this call empties them, and it counts the old ones out of
    // the definition before addUseFlags counts the new set in. With 0x91 before, a new D mask of 0
    // leaves 0x11, and one above 0 gives 0x91 again.
    clearUseFlags();
    comTypeB_ = definition.comTypeB;
    comTypeC_ = definition.comTypeC;
    comTypeD_ = definition.comTypeD;
    comTypeE_ = definition.comTypeE;
    comTypeX_ = definition.comTypeX;
    comTypeLetters_ = definition.comTypeLetters;
    passComTypePToAssign(definition.comTypeP);
    if (comTypeD_ > 0) {
        flags |= 0x80;
    }
    addUseFlags(flags);
    ElementState& state = elementState();
    // Removing first keeps the element from standing in the list twice when both the old and the
    // new mask are set.
    std::erase(state.comTypeXElements, this);
    if (comTypeX_ != 0) {
        state.comTypeXElements.push_back(this);
    }
}

bool holdsOwnValue(const Element& element) {
    switch (element.getAssignType()) {
    case -1: // no assign
    case 0:  // LOCAL
    case 3:  // evaluation
    case 23: // key
    case 25: // constant
        return true;
    // An assign type not listed above counts as one whose value comes from outside.
    // isUnreadControllerValue then reports the element as unread as long as its id is 0, so a new
    // type with a value of its own has to be added here.
    default:
        return false;
    }
}

bool isUnreadControllerValue(const Element& element) {
    return !holdsOwnValue(element) && element.getElementId() == 0;
}

double numberNoValue(const Element& element) {
    const int16_t assignType = element.getAssignType();
    const int16_t size = element.getByteSize();
    // getTypeLimit would treat an odd width as four bytes and answer an integer marker. Such
    // widths, and the assign types 29 and 30, use the float marker instead.
    return assignType == 29 || assignType == 30 || (size != 1 && size != 2 && size != 4) ? noFloatValue
                                                                                         : element.getTypeLimit();
}

bool Element::isInUse() const {
    // A CANopen entry or a B, C or E mask makes the element used. D and X masks alone do not.
    return assign_ && definition_ &&
           (assign_->getCanOpenEntry() != nullptr || comTypeB_ != 0 || comTypeC_ != 0 || comTypeE_ != 0);
}

bool Element::isCanOpenSdoOnly() const {
    const CanOpenEntry* entry = assign_ ? assign_->getCanOpenEntry() : nullptr;
    return entry && entry->isPdo == 0;
}

uint16_t Element::getUseFlags() const {
    if (hasModulPointers()) {
        // With module pointers the mask of the shared definition decides, so this element's own
        // flags play no part, and without a definition the answer is 0.
        return definition_ ? definition_->getFlagMask() : uint16_t{0};
    }
    return useFlags_;
}

uint16_t Element::needsConstant(bool fromDefinition) const {
    // Either option forces the constant, whatever the flags say. Any ceOption above 0 is enough
    // here, whereas needsUseFlag and needsTexts react to 1 and 3 alone.
    if (ceOption() > 0 || getExportFlag() == 1) {
        return 1;
    }
    uint16_t flags = 0;
    if (fromDefinition || hasModulPointers()) {
        flags = definition_ ? definition_->getFlagMask() : uint16_t{0};
    } else {
        flags = getUseFlags();
    }
    if (embHmiRequired() == 1) {
        return flags != 0 ? 1 : 0;
    }
    // Without the embedded HMI just these three bits count: a mask of 0x21 needs no constant here
    // but would need one above. 0x80 stands for a D mask, and 0x10 is passed along when a default
    // value refers to another element.
    return (flags & (0x10 | 0x800 | 0x80)) != 0 ? 1 : 0;
}

uint16_t Element::needsUseFlag(uint16_t mask) const {
    const int16_t ce = ceOption();
    if (ce == 1 || ce == 3) {
        return 1;
    }
    // The value 2 of ceOption ends up here like 0, and the element's flags decide.
    if (embHmiRequired() == 1) {
        return (getUseFlags() & mask) != 0 ? 1 : 0;
    }
    return 0;
}

uint16_t Element::needsTexts() const {
    const int16_t ce = ceOption();
    if (ce == 1 || ce == 3) {
        return 1;
    }
    if (embHmiRequired() == 1) {
        // One of the three bits is enough. Without the embedded HMI and without a ceOption of 1 or
        // 3 the texts are left out even if bits are set.
        return (getUseFlags() & (0x1 | 0x20 | 0x40)) != 0 ? 1 : 0;
    }
    return 0;
}

void Element::setStdValuesOfAssignType(int16_t type) {
    // The walk begins at this element, so those before it in the chain keep their values; call it
    // on the first one to reach the whole module.
    for (Element* element = this; element; element = element->next_.get()) {
        if (element->assign_ && element->assign_->getType() == type) {
            element->setToStdVal();
        }
    }
}

int16_t Element::sumDataSize(int16_t offset) const {
    const LanguageSettings* languages = languageSettings();
    const int target = languages ? languages->getAlignment() : 2;
    // The offset is an unsigned 16-bit number carried in an int16_t. Without this cast an offset
    // from 32768 on would enter the sum as a negative number.
    int32_t sum = static_cast<uint16_t>(offset);
    for (const Element* element = this; element; element = element->next_.get()) {
        const ElementDef* def = element->definition_;
        if (!def || def->assignType == 0 || def->notInBaseCount != 0) {
            continue;
        }
        const int size = element->getByteSize();
        const int alignment = std::min(target, size);
        if (size > 1 && alignment >= 2) {
            // Rounds up to the next multiple. With a target of 4, an offset of 1 and elements of
            // one and four bytes, the sum goes to 2, is aligned to 4 and ends at 8. Single bytes
            // are not aligned, and no padding follows the last element.
            sum = (sum + alignment - 1) / alignment * alignment;
        }
        sum += size;
    }
    return static_cast<int16_t>(static_cast<uint16_t>(sum));
}

void Element::setIndexName(const std::string& prefix) {
    codeNames().indexName = prefix.empty() ? getName() : prefix + "_" + getName();
}

double Element::fractionOfRange(double x) {
    if (getElemType() != 1) {
        return 0.0;
    }
    const double low = getLow();
    const double high = getHigh();
    // Equal bounds would divide by zero. The result is not clamped: with a range of 10 to 20, a
    // value of 25 gives 1.5.
    return high == low ? 0.0 : (x - low) / (high - low);
}

// --- Assign kinds ------------------------------------------------------------------------------

// The assign keeps the ComType's protocol mask, and a key assign checks its key text.
void Element::passComTypePToAssign(uint16_t mask) {
    if (assign_) {
        assign_->setProtocolMask(mask);
    }
}

void Element::checkAssignKey(const std::string& context) {
    if (assign_) {
        assign_->checkKey(context);
    }
}

void Element::reserveInAssignArea(int32_t size, bool even) {
    std::array<int32_t, 35>& offsets = elementState().assignAreaOffsets;
    // The type is the index into the offsets, so types below 0 or past the array reserve nothing
    // and keep their data offset.
    if (!assign_ || assign_->getType() < 0 || static_cast<std::size_t>(assign_->getType()) >= offsets.size()) {
        return;
    }
    int32_t& offset = offsets[static_cast<std::size_t>(assign_->getType())];
    // Each assign type has a running offset of its own, so the order of the calls decides the
    // layout. From an offset of 3, an even two-byte element is placed at 4 and the next one starts
    // at 6.
    if (even && offset % 2 != 0) {
        ++offset;
    }
    assign_->setDataOffset(static_cast<int16_t>(offset));
    offset += size;
}

void Element::reserveOwnData(int32_t size, bool even, bool clockToo) {
    if (!assign_) {
        return;
    }
    const int16_t type = assign_->getType();
    // Flags (and the clock's values) that are not exchanged live only on the controller.
    if ((type == 16 || (clockToo && type == 31)) && !assign_->isCommunicated()) {
        return;
    }
    reserveInAssignArea(size, even);
}

// --- Chain-wide slots --------------------------------------------------------------------------

int Element::clearOffsets() {
    for (Element* element = this; element; element = element->next_.get()) {
        // -10 marks an element without a table index, and the method returns the same number so
        // that callers can reset their own counter with it.
        element->tableIndex_ = -10;
        // The next target lays out images and tables of its own.
        if (element->assign_) {
            element->assign_->clearImagePlace();
        }
    }
    return -10;
}

void Element::addProtElem(const std::string& prefix, int16_t type) {
    for (Element* element = this; element; element = element->next_.get()) {
        if (!element->assign_ || element->assign_->getType() != type) {
            continue;
        }
        const int32_t byteBits = 8 * element->getByteSize();
        int32_t bits = 0;
        int16_t kind = 0;
        switch (type) {
        case 6:
        case 7:
            // Types 6 and 7 are entered with 8 bits whatever the element's byte size, while the
            // others use their full width: four bytes of type 16 give 32 bits of kind 2.
            bits = 8;
            kind = 1;
            break;
        case 8:
        case 9:
            bits = byteBits;
            kind = 1;
            break;
        case 16:
        case 18:
        case 19:
        case 20:
        case 31:
            bits = byteBits;
            kind = 2;
            break;
        case 24:
            bits = byteBits;
            kind = 3;
            break;
        default:
            // This continues the loop over the chain, not the switch, so types without a case add
            // no entry.
            continue;
        }
        elementState().protElemList.push_back(
            {prefix + "." + element->getName(), element->assign_->getDataOffset(), bits, kind});
    }
}

// --- Base answers ------------------------------------------------------------------------------

void Element::getSelText(std::u16string&, int) {}
// From here on stand the answers for element kinds that bring none of their own. Texts are mostly
// "-", values are a no-value marker, and actions do nothing, so callers can ask an element without
// testing its kind first.
void Element::copySelTextBuf(std::u16string&, int) {}
std::string Element::getSummary() {
    return {};
}
void Element::setStdVal() {}
std::string Element::getInputMask() {
    return "-";
}
std::string Element::getHexMask() {
    return "-";
}
double Element::normalize(double) {
    return 0.0;
}
std::string Element::getTextAtFraction(double, int) {
    return "-";
}
std::string Element::getLowText() {
    return "-";
}
std::string Element::getHighText() {
    return "-";
}
std::string Element::getRangeText(int) {
    return "-";
}
int Element::getSelectionCount() {
    return 0;
}
double Element::getAlarm1Min() {
    return 0.0;
}
double Element::getAlarm1Max() {
    return 0.0;
}
double Element::getAlarm2Min() {
    return 0.0;
}
double Element::getAlarm2Max() {
    return 0.0;
}
double Element::getLow() {
    return 0.0;
}
double Element::getHigh() {
    return 0.0;
}
bool Element::reserved21() {
    return false;
}
bool Element::fitsStep(int, int16_t) {
    // The base has no step to violate, so any value fits.
    return true;
}
void Element::applyAssignKind() {}
void Element::setAuxName(std::string) {}
std::string Element::getAuxName() {
    return {};
}
Element* Element::getHvElement() {
    return nullptr;
}
Element* Element::getLvElement() {
    return nullptr;
}
void Element::getCType(std::string& out) {
    out.clear();
}
std::string Element::getValueSelText() {
    return {};
}
void Element::writeXmlAttrs(XmlExport*, XERCES_CPP_NAMESPACE::DOMElement*) {}
void Element::writeHtmlDoc(const std::string&) {}
void Element::writeHtmlDocShort(const std::string&) {}
void Element::writeCConst(CodeWriter*, std::string& buffer, int, int) {
    // The German text means "wrong export". It replaces the buffer's content, so an element kind
    // without an export of its own shows up in the output.
    buffer = "falscher Export";
}
void Element::allocOffset() {}
void Element::checkPulseTimeout() {}
void Element::putValue(double) {}
int Element::getLimitState() {
    return 1;
}
int Element::getNumSel() {
    return 0;
}
void Element::copySelText(int, std::u16string& out) {
    out = u"-";
}
std::u16string Element::getSelTextW(int) {
    return u"-";
}
std::string Element::getModeText() {
    return "-";
}
void Element::setValue(double) {}
double Element::getHistoryValue(int) {
    // The marker tells callers that there is no value; a plain 0 would look like a measured one.
    return noUnsignedValue;
}
double Element::getValue() {
    return noUnsignedValue;
}
int Element::getState() {
    return -1;
}
std::u16string Element::getValueText(int) {
    return u"-";
}
double Element::getShownValue() {
    return noUnsignedValue;
}
double Element::getShownValueClamped() {
    return noUnsignedValue;
}
int Element::getShownState() {
    return -1;
}
std::u16string Element::getShownValueText(int) {
    return u"-";
}
std::u16string Element::getShownValueHexText(int) {
    return u"-h";
}
int Element::getElemType() const {
    return 0;
}
std::u16string Element::getUnitLang(int, int) {
    return u"-";
}
std::u16string Element::getUnit(int) {
    return u"-";
}
void Element::setValueFromText(std::string&) {}
void Element::evalOutputEquation() {}
void Element::evalInputEquation() {}
void Element::updateShownValue() {}
void Element::showStandardValue() {}
void Element::readFromImage() {}
void Element::setToStdVal() {}
int16_t Element::getByteSize() const {
    return byteSize_;
}
int Element::isSigned() const {
    // Without a definition the element counts as signed, which also settles the branch in
    // castToCType and the marker in getTypeLimit.
    return definition_ ? definition_->isSigned() : 1;
}
int Element::getSizeClass() {
    return 0;
}
void Element::openValueEditor(int, int, int, int, int, int) {}
void Element::openBinDialog(int) {}
void Element::reserved68(int, int) {}
void Element::setSelection(int) {}
void Element::writeSelTextIds(const std::string&) {}
void Element::toggleBit(int, int) {}

void Element::resolveFormatRefs(Modul* modul) {
    // A loop, not a call from each element to the next: a module may hold thousands of elements.
    for (Element* e = this; e; e = e->getNext()) {
        e->resolveOwnFormatRefs(modul);
    }
}

void Element::resolveOwnFormatRefs(Modul* modul) {
    const std::string sv = platform::utf16ToWindows1252(getSvText());
    // The dollar sign has to be the very first character for the default to count as a reference.
    // The text is raw, so a quoted default begins with its quote and is left alone.
    if (!modul || sv.empty() || sv[0] != '$') {
        return;
    }
    // The answer is the number of elements found. A default has to name exactly one, so both none
    // and several are reported, each with a message of its own.
    const int flagged = modul->flagElementsInText(sv, 0x10, getFullName());
    if (flagged == 0) {
        errHandler().sendMessage(getName(), getFullName(), messageMissingDefault);
    } else if (flagged > 1) {
        errHandler().sendMessage("SV", getFullName(), messageNotOneElement);
    }
}
std::string Element::writeDescTableRow(const std::string&) {
    return "0";
}
void Element::delLinearDaten() {}
void Element::addLinearDaten(const std::string&, const std::string&) {}
void Element::getLinearDaten(int, std::string&) {}
void Element::getLinearDaten3(int, std::string&, std::string&, std::string&) {}
void Element::saveLinearDaten() {}
void Element::loadLinearDaten() {}
void Element::getLinearDatum(std::string&) {}
void Element::elementHook() {}
double Element::reserved83(int) {
    return noFloatValue;
}
double Element::reserved84(int) {
    return noFloatValue;
}
int Element::getYZoomIndex() {
    return 0;
}
double Element::getYOffset() {
    return 0.0;
}
int Element::isYZoomChanged() {
    return 0;
}
int Element::isYOffsetChanged() {
    return 0;
}
void Element::setYZoomIndex(int) {}
void Element::setYOffset(float) {}
double Element::getStdValue() {
    return 0.0;
}
std::u16string Element::getStdValueText() {
    return {};
}
void Element::defineToValueText() {}

// --- Decimal scaling ---------------------------------------------------------------------------

// Once x is 0, infinite or not a number, further steps keep it so; a template with a huge Dez
// must not cost as many steps.
double multiplyByTens(double x, int32_t times) {
    // A count of zero or below makes no step and returns x unchanged, so a negative count does not
    // divide. 12.5 with a count of 2 gives 1250.
    for (int32_t n = 0; n < times && x != 0.0 && std::isfinite(x); ++n) {
        x *= 10.0;
    }
    return x;
}

double divideByTens(double x, int32_t times) {
    // The counterpart for raw values: 1250 with a count of 2 gives 12.5, and a negative count
    // again changes nothing.
    for (int32_t n = 0; n < times && x != 0.0 && std::isfinite(x); ++n) {
        x /= 10.0;
    }
    return x;
}

// --- Wide texts in generated C -----------------------------------------------------------------

std::string escapeWideForC(std::u16string_view text, std::size_t size) {
    std::string out;
    std::size_t counter = 0;
    // A piece goes in only while it fits before the last byte; the counter grows in any case, so
    // a text that does not fit ends at the buffer's size.
    const auto append = [&](std::string_view piece) {
        // The size includes the terminator, hence the strict comparison: the piece has to leave at
        // least one place free. An escape goes in whole or not at all.
        if (counter + piece.size() < size) {
            out.append(piece);
        }
        counter += piece.size();
    };
    // The added terminator takes part in the counting, so a text that fills the buffer without
    // room for it reaches the limit.
    const std::u16string terminated = std::u16string(text) + u'\0';
    for (const char16_t c : terminated) {
        if (c == u'\0') {
            ++counter;
        } else if (c >= 256) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(c));
            append(escape);
            // Closes the literal so that a following hexadecimal digit cannot extend the escape.
            append("\"L\"");
        } else if (c == u'"' || c == u'\\') {
            // A quote or backslash of the text must not end or alter the literal.
            append(std::string{'\\', static_cast<char>(c)});
        } else if (c < 0x20 || c == 0x7f) {
            // An octal escape ends after three digits, so a digit that follows cannot extend it
            // and the literal need not be closed: a line feed becomes \012.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(c));
            append(escape);
        } else {
            if (counter < size) {
                out.push_back(static_cast<char>(c));
            }
            ++counter;
        }
        if (counter >= size) {
            // With a size of 4, "abc" reaches the limit at its terminator and stays whole, while
            // "abcd" loses its last character. A size of 0 is handled apart, since size - 1 would
            // wrap to a huge number.
            out.resize(std::min(out.size(), size == 0 ? std::size_t{0} : size - 1));
            break;
        }
    }
    return out;
}

namespace {

// I/O elements (digital and analog in and out, counters, timers) live in the I/O structures, whose
// members carry the module path and a leading "_" in their address.
bool isIoAssignType(int16_t type) {
    // These are the same types that isDirectIoType names for the float check. Here they decide the
    // form of the C name and of the address.
    return (type >= 6 && type <= 10) || type == 21;
}

} // namespace

std::string Element::getCName(CodeWriter* writer) const {
    return writer ? getCNameAt(writer->getModulPath()) : std::string();
}

std::string Element::getCNameAt(std::string_view path) const {
    std::string name;
    // The I/O test comes before the one for Root, so an I/O element "Temp" keeps the path even
    // there and becomes "Root_Temp". Another element of Root is just "Temp", or "_Temp" when its
    // element type is 3, and below a path "Main" it is "Main_Temp".
    if (isIoAssignType(getAssignType())) {
        name = std::string(path) + "_" + getDisplayName();
    } else if (path == "Root") {
        name = (getElemType() == 3 ? "_" : "") + getDisplayName();
    } else {
        name = std::string(path) + "_" + getDisplayName();
    }
    const SystemSettings* settings = systemSettingsIfAny();
    if (settings && settings->atpOption == 1 && assign_) {
        // The assign's prefix goes in front of the finished name and "_P" in front of that, so a
        // process element reads "_P", prefix, name. Code that builds such names elsewhere has to
        // keep this order.
        name = assign_->getNamePrefix() + name;
        if (definition_ && definition_->isProcElement()) {
            name = "_P" + name;
        }
    }
    return name;
}

std::string Element::getCAddress(CodeWriter* writer) const {
    return writer ? getCAddressAt(writer->getModulPath()) : std::string();
}

void Element::addToGroupTable(CodeWriter& writer, int16_t index) {
    if (comTypeD_ == 0) {
        return;
    }
    Modul* module = writer.getCurrentModul();
    // Without a current module there is nothing to ask about access, and the element is entered
    // all the same.
    if (module && !module->isElemAccessible(getDisplayName())) {
        return;
    }
    writer.getEmbDatabaseList().addElement(static_cast<int16_t>(comTypeD_), getCAddress(&writer),
                                           static_cast<uint16_t>(index));
}

std::string Element::getCAddressAt(std::string_view path) const {
    // An I/O element "Temp" in Root gives "&_Root_Temp", another one "&Temp". The underscore is
    // added here and not in getCNameAt, so the plain name lacks it.
    return std::string("&") + (isIoAssignType(getAssignType()) ? "_" : "") + getCNameAt(path);
}

std::string Element::getCAccessName(Modul* module) {
    // An empty result means that the element has no access name. It is returned without a module,
    // for an element the module does not make accessible, and below for one without an assign or
    // without a kind name.
    if (!module || !module->isElemAccessible(getDisplayName())) {
        return {};
    }
    std::string name;
    const SystemSettings* settings = systemSettingsIfAny();
    // Root is tested first, so its elements keep their bare name even if the independent branch
    // would apply too. Missing settings count as a ukeOption of 0.
    if (module->getDisplayName() == "Root") {
        name = getDisplayName();
    } else if (module->isInIndependent() && (!settings || settings->ukeOption == 0)) {
        // The data of an independent module lie in its global structure, not in module variables.
        name = module->getGlobalAccessName() + getDisplayName();
    } else {
        name = module->buildCNameString() + "_" + getDisplayName();
    }
    const char* kind = assign_ ? assign_->getKindName() : nullptr;
    if (!kind) {
        return {};
    }
    const char* origin = assign_->getOriginExpr();
    // The bracket is searched in the joined text, so an index in the module's access name also
    // leads to the name alone, not just one in the origin.
    const std::string joined = std::string(origin ? origin : "") + "." + name;
    // An origin that is itself indexed cannot take a member path behind it.
    return joined.find('[') == std::string::npos ? joined : name;
}
