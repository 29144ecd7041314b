/*
 * Runs an element whose value is one entry of a selection template or, when NumSel is negative, a
 * set of bits. value_ holds the 32 bits last read or set, and shownValue_ what is displayed;
 * shown() falls back on value_ or the no-value marker while shownValue_ is empty. putValue sets
 * both for a local element, but for others it writes to the controller and leaves value_ to later
 * calls of readFromImage. Start-value texts pass through parseValueText, a single value as well as
 * the items of a brace list. Documentation and export take their texts from the template.
 */
#include "lumeno/elements/EBin.h"

#include "interfaces/ElementValueCodec.h"
#include "interfaces/PlugInHost.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/ValueOwner.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Trim.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <vector>

namespace {

constexpr int defaultValueIncorrect = 133;
constexpr int selectionByEquation = 30033;
constexpr int notExchanged = 30046;
constexpr uint32_t noSelection = 255;
constexpr int16_t localAssign = 0;
constexpr int16_t outputEquationAssign = 3;

bool isCountingKind(int16_t type) {
    return type >= 26 && type <= 30;
}

// Flags that live only on the controller when no element id ties them to the exchange.
bool isFlagKind(int16_t type) {
    return type == 16 || type == 18 || type == 19 || type == 20 || type == 22;
}

// x as the 32 bits that the controller's integer keeps of it.
uint32_t lowBits(double x) {
    return static_cast<uint32_t>(platform::truncateToInt64(x));
}

// The no-value marker of the element's C type (signed or unsigned of its byte size), which the
// controller's blocks carry for a set of bits as for a selection.
// A width other than one or two bytes counts as four.
ValueLayout layoutOfWidth(const EBin& e) {
    const int16_t size = e.getByteSize();
    return cTypeLayout(e.isSigned() != 0, size == 1 || size == 2 ? size : 4, 0, 0);
}

int64_t markerOfWidth(const EBin& e) {
    return static_cast<int64_t>(*noValueNumber(layoutOfWidth(e)));
}

bool isMarkerOfWidth(const EBin& e, double x) {
    const int16_t size = e.getByteSize();
    if (size != 1 && size != 2 && size != 4) {
        return false;
    }
    // The value as the element's C type keeps it, so that the 32-bit form of a limit counts too.
    std::array<uint8_t, 4> bytes{};
    platform::storeLittleEndian(bytes.data(), lowBits(x));
    return holdsNoValueMarker(layoutOfWidth(e), bytes);
}

// An entry number of the template; -1, which names no entry, for one beyond its range.
int16_t entryNumber(int64_t n) {
    // A plain cast would wrap 65536 to 0 and show the text of the first entry.
    return n >= 0 && n <= std::numeric_limits<int16_t>::max() ? static_cast<int16_t>(n) : int16_t{-1};
}

// The trimmed pieces of `text` between the separators.
std::vector<std::u16string_view> splitAt(std::u16string_view text, char16_t separator) {
    // The pieces are views into `text`, so its characters must outlive them. An empty stretch
    // counts: "1,,3" gives three pieces, the middle one empty, and an empty text gives one empty
    // piece.
    std::vector<std::u16string_view> pieces;
    for (std::size_t at = text.find(separator); at != std::u16string_view::npos; at = text.find(separator)) {
        pieces.push_back(platform::trimmed(text.substr(0, at)));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(platform::trimmed(text));
    return pieces;
}

// The items of a standard-value text: those of a brace list, or the whole text as one.
struct StdItems {
    bool isList = false;
    std::vector<std::u16string_view> items;
};

StdItems splitStdText(std::u16string_view text) {
    text = platform::trimmed(text);
    if (!text.starts_with(u'{')) {
        return {false, {text}};
    }
    // The first and last characters are dropped as the braces, so "{1, 2}" gives "1" and "2". "{}"
    // gives one empty item rather than none.
    return {true, splitAt(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::u16string_view(), u',')};
}

// A character beyond ASCII continues no number, whatever its low byte reads.
std::string asciiPrefix(std::u16string_view text) {
    const auto end = std::find_if(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; });
    return platform::utf16ToWindows1252(text.substr(0, static_cast<std::size_t>(end - text.begin())));
}

bool readsNoValue(std::u16string_view text) {
    constexpr std::u16string_view word = u"NOVALUE";
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char16_t c, char16_t w) {
        return (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c) == w;
    });
}

bool isDecimal(std::u16string_view text) {
    // An empty text passes too, so parseValueText deals with it first. A sign is no digit: "-1" is
    // looked up as a define name.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::u16string orDash(std::u16string text) {
    return text.empty() ? std::u16string(u"-") : text;
}

} // namespace

// --- Construction ------------------------------------------------------------------------------

EBin::EBin(DBin* type, ElementDef* definition, std::unique_ptr<Assign> assign)
    : Element(definition, std::move(assign)), type_(type), numSel_(type ? type->getNumSel() : 0) {
    if (type_) {
        // The widths hold for the texts in every language the element may be shown in; a text of
        // several columns is as wide as its columns side by side. Each count starts afresh: what an
        // element made earlier of the template left in it must not decide this one's width.
        // Texts without columns (or none measured in a visualisation language) are one column,
        // as wide as the widest text: a width of 0 would leave a value drawn beyond the field,
        // where no later value clears it.
        type_->columnCount = 0;
        type_->computeShownColumns();
        selWidth_ = type_->columnCount <= 1 ? type_->computeShownSelWidth() : type_->columnLayoutWidth();
        // Both measurements write into the same template fields, so the shown width is taken
        // before they are cleared for the controller's. Afterwards the template holds the
        // controller's columns.
        type_->columnCount = 0;
        type_->columnWidths.fill(0);
        type_->columnFlags.fill(0);
        type_->computeCtrColumns();
        ctrSelWidth_ = type_->columnCount == 1 ? type_->computeCtrSelWidth() : type_->columnLayoutWidth();
        selWidth_ = std::max(selWidth_, 0);
        ctrSelWidth_ = std::max(ctrSelWidth_, 0);
        if (getSvText().empty()) {
            setSvText(type_->defaultText);
        }
    }
}

EBin::~EBin() = default;

uint32_t EBin::entryCount() const {
    // Negated in 64 bits, because the smallest 32-bit number has no positive counterpart in 32
    // bits.
    return numSel_ < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(numSel_)) : static_cast<uint32_t>(numSel_);
}

// --- Selection texts -----------------------------------------------------------------------------

void EBin::getSelText(std::u16string& out, int n) {
    out = type_ ? type_->copySelTxt(entryNumber(n)) : std::u16string();
}

void EBin::copySelTextBuf(std::u16string& buffer, int n) {
    getSelText(buffer, n);
}

std::u16string EBin::getSelTextW(int n) {
    return type_ ? type_->getShownSelTxt(entryNumber(n)) : std::u16string();
}

std::string EBin::getValueSelText() {
    std::string text = platform::utf16ToWindows1252(getSelTextW(shown()));
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Selects the language in the shared text store and leaves it selected, so texts translated after
// this call come out in that language.
std::u16string EBin::copySelTextLang(int16_t language, int n) const {
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
    }
    return type_ ? type_->copySelTxt(entryNumber(n)) : std::u16string();
}

std::u16string EBin::copySelSubtextLang(int16_t language, int n, int k) const {
    std::u16string key = type_ ? type_->getSelTxtNumbered(entryNumber(n), k) : std::u16string();
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
        texts->translate(key);
    }
    return key;
}

// The highest bit comes first, with a dash before each full group of four counted from the right:
// six bits of value 5 give "00-0101". A template may have more than 32 bits; those beyond bit 31
// print as 0, since shifting a 32-bit value that far is undefined. toggleBit counts back through
// the same layout.
std::string EBin::formatBitString(uint32_t value) const {
    const uint32_t n = entryCount();
    std::string text;
    for (uint32_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 4 == 0) {
            text += '-';
        }
        const uint32_t bit = n - 1 - i;
        text += bit < 32 && ((value >> bit) & 1U) != 0 ? '1' : '0';
    }
    return text;
}

std::u16string EBin::copyBitString(uint32_t value) const {
    return platform::windows1252ToUtf16(formatBitString(value));
}

// --- Standard value and C type -----------------------------------------------------------------

void EBin::setStdVal() {
    const std::u16string sv = getSvText();
    const ElementDef* definition = getDefinition();
    uint32_t parsed = 0;
    // An array takes its first item as the standard value. A text that cannot be read is reported,
    // and both the standard value and the current one stay as they were.
    const bool read = definition && definition->arraySize > 1 ? parseStdList(sv, parsed) : parseValueText(sv, parsed);
    if (!read) {
        errHandler().sendMessage("setStdVal", reportContext(), defaultValueIncorrect);
        return;
    }
    // An empty text reads as 0 but must not replace a standard value set before.
    if (!sv.empty()) {
        stdValue_ = parsed;
    }
    setValue(stdValue_);
}

void EBin::setToStdVal() {
    putValue(stdValue_);
}

void EBin::showStandardValue() {
    if (listsStdValue()) {
        shownValue_ = static_cast<int32_t>(stdValue_);
    } else {
        // shown() then falls back on the held value or the no-value marker.
        shownValue_.reset();
    }
}

bool EBin::listsStdValue() const {
    // Three bits allow 0 to 7, three selections 0 to 2. From 32 bits on any value fits, and the
    // shift by 32 would be undefined.
    return isMultiselective() ? entryCount() >= 32 || stdValue_ < (1U << entryCount()) : stdValue_ < entryCount();
}

void EBin::getCType(std::string& out) {
    if (std::string name = cTypeName(); !name.empty()) {
        out = std::move(name);
    }
}

std::string EBin::cTypeName() const {
    const bool isSignedType = isSigned() != 0;
    switch (getByteSize()) {
    case 1:
        // Plain char takes its sign from the controller's compiler.
        return isSignedType ? "signed char" : "unsigned char";
    case 2:
        return isSignedType ? "short" : "unsigned short";
    case 4:
        return isSignedType ? "long" : "unsigned long";
    default:
        return {};
    }
}

int64_t EBin::getTypeLimit() const {
    // 0 stands for no value in a bit set, as in isNoValue. For a selection the marker is also what
    // selectionAtPosition answers for a position not offered and what NOVALUE reads as.
    return numSel_ <= 0 ? 0 : markerOfWidth(*this);
}

bool EBin::isNoValue(double x) const {
    // The assign type decides first: 29 and 30 compare with noFloatValue whatever NumSel is.
    // Otherwise a bit set has no value when it is empty, a template without entries has no such
    // state, and a selection compares with the marker of its width.
    const int16_t type = getAssignType();
    if (type == 29 || type == 30) {
        return x == noFloatValue;
    }
    if (numSel_ < 0) {
        return x == 0.0;
    }
    if (numSel_ == 0) {
        return false;
    }
    return isMarkerOfWidth(*this, x);
}

// --- Values --------------------------------------------------------------------------------------

void EBin::setValue(double x) {
    // Compared as kept: a signed image value of -1 is the same value as the 0xFFFFFFFF held, and
    // must not count as a change with every read.
    if (lowBits(x) == value_) {
        return;
    }
    std::string name = getName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Has to come before value_ is overwritten, because it looks at the old value as well. A
    // change from or to no value queues no event, so the first real value after a marker stays
    // silent.
    if (name == "sysevent" && !isNoValue(value_) && !isNoValue(x)) {
        queueSystemEvent(lowBits(x));
    }
    value_ = lowBits(x);
}

// The host's event notifier shows the description, the new selection and the unit on three lines.
void EBin::queueSystemEvent(uint32_t x) {
    SystemSettings* settings = systemSettingsIfAny();
    if (!settings) {
        return;
    }
    std::u16string selection;
    if (isMultiselective()) {
        selection = copyBitString(x);
    } else {
        copySelTextBuf(selection, static_cast<int>(std::min<uint32_t>(x, std::numeric_limits<int>::max())));
    }
    std::u16string text = getDesc() + u'\n' + selection + u'\n' + getUnit(0);
    settings->eventList.push_back({static_cast<uint8_t>(x == 0 ? 6 : 5), std::move(text)});
}

// Before the first refresh, a value the program holds itself as it is, any other the no-value
// marker of the element's width as the blocks carry it (for a set of bits too: its empty set is a
// value). A selection's marker of any width is shown as "no selection", which pictures, texts and
// charts know.
int32_t EBin::shown() const {
    const int32_t v = shownValue_            ? *shownValue_
                      : holdsOwnValue(*this) ? static_cast<int32_t>(value_)
                                             : static_cast<int32_t>(lowBits(static_cast<double>(markerOfWidth(*this))));
    // A bit set keeps its marker, which selectionValueText then shows as dashes.
    return numSel_ > 0 && isNoValue(static_cast<double>(v)) ? static_cast<int32_t>(noSelection) : v;
}

// 255 is "no selection" only where the value is a selection: eight bits all set are a value.
double EBin::getValue() {
    return !isMultiselective() && value_ == noSelection ? noFloatValue : static_cast<double>(value_);
}

double EBin::getHistoryValue(int k) {
    // The history moves with every readFromImage of an element that has an assign, not with every
    // change: after three reads of the same value all three places hold it.
    switch (k) {
    case 0:
        return value_;
    case 1:
        return previousValue_;
    case 2:
        return beforePreviousValue_;
    default:
        return 0.0;
    }
}

void EBin::writeToController(double x) const {
    uint8_t bytes[8];
    platform::storeLittleEndian(bytes, platform::doubleBits(x));
    writeElementValue(getElementId(), getEiText(), bytes);
}

void EBin::putValue(double x) {
    const int16_t type = getAssignType();
    if (getElementId() == 0 && isFlagKind(type)) {
        showRuntimeMessageNr(notExchanged);
        return;
    }
    // Neither value_ nor shownValue_ moves here: the new value appears once it has been read back.
    // A local element has no such round trip and takes the value at once.
    if (type != localAssign) {
        writeToController(x);
        return;
    }
    shownValue_ = static_cast<int32_t>(lowBits(x));
    setValue(x);
}

void EBin::readFromImage() {
    if (!getAssign()) {
        return;
    }
    // Moves before the early returns below, so the history advances even when no new value
    // arrives.
    beforePreviousValue_ = previousValue_;
    previousValue_ = value_;
    if (holdsOwnValue(*this)) {
        return;
    }
    if (isUnreadControllerValue(*this)) {
        setValue(static_cast<double>(markerOfWidth(*this)));
        return;
    }
    const int16_t size = getByteSize();
    // Sizes other than 2 and 4 read one byte, unsigned, so 0xFF gives 255. The wider ones are read
    // signed: 0xFFFF gives -1, which setValue keeps as 0xFFFFFFFF. Without bytes the last value
    // stays.
    const std::size_t width = size == 2 || size == 4 ? static_cast<std::size_t>(size) : 1;
    const uint8_t* bytes = valueBlockBytes(getImageOffset(), width);
    if (!bytes) {
        return;
    }
    int64_t value = 0;
    if (size == 2) {
        value = platform::loadLittleEndian<int16_t>(bytes);
    } else if (size == 4) {
        value = platform::loadLittleEndian<int32_t>(bytes);
    } else {
        value = bytes[0];
    }
    // The state of an element tied to a state machine is the low seven bits of its byte.
    if (!getIsText().empty()) {
        value &= 0x7F;
    }
    setValue(static_cast<double>(value));
}

void EBin::evalOutputEquation() {
    if (getAssignType() != outputEquationAssign) {
        return;
    }
    // The equation starts from the current value, which stays if it writes nothing back.
    double value = value_;
    getAssign()->evalOutputEquation(&value);
    setValue(value);
}

void EBin::evalInputEquation() {
    double value = 0.0;
    if (getAssign() && getAssign()->evalInputEquation(&value) != 0) {
        // setValue comes first so that putValue sends the value as kept: 2.7 goes out as 2.
        setValue(value);
        putValue(value_);
    }
}

void EBin::setSelection(int n) {
    // Steps past either end wrap: with four selections -1 gives 3 and 4 gives 0. Unlike putValue,
    // this shows the choice at once and also writes it for an assign type above 0.
    if (n < 0) {
        n = numSel_ - 1;
    } else if (n >= numSel_) {
        n = 0;
    }
    shownValue_ = n;
    setValue(n);
    if (getAssignType() > 0) {
        writeToController(value_);
    }
}

void EBin::toggleBit(int position, int enableMask) {
    if (isMultiselective()) {
        const int64_t n = entryCount();
        // `d` counts from the right end of formatBitString's text, starting at 1, so every fifth
        // place is a dash. With six bits the width is 6 + 5 / 4 = 7: position 0 gives d = 7 and
        // bit 7 - 1 - 1 = 5, position 2 gives d = 5, the dash.
        const int64_t width = n + (n - 1) / 4;
        const int64_t d = width - position;
        // Positions outside the string and the group dashes change nothing.
        if (position < 0 || d <= 0 || d % 5 == 0) {
            return;
        }
        const int64_t bit = d - (d - 1) / 5 - 1;
        if (bit < 32) {
            putValue(value_ ^ (1U << bit));
        }
        return;
    }
    if (numSel_ <= 0) {
        return;
    }
    const auto mask = static_cast<uint32_t>(enableMask);
    const auto count = static_cast<uint64_t>(numSel_);
    // Counted in 64 bits, so a held 0xFFFFFFFF goes on to entry 0 through the comparison instead
    // of overflowing.
    const auto next = [count](uint64_t index) { return index + 1 >= count ? uint64_t{0} : index + 1; };
    uint64_t index = next(value_);
    // Skips entries whose mask bit is clear: with four entries, mask 9 and value 0, the search
    // passes 1 and 2 and puts 3. The step limit ends the loop for an empty mask; after a full
    // round the index is back at the next entry, which is then put. Entries from 32 on share the
    // mask bits of the first 32.
    for (uint64_t steps = 0; ((mask >> (index % 32)) & 1U) == 0 && steps < count; ++steps) {
        index = next(index);
    }
    putValue(static_cast<double>(index));
}

void EBin::checkPulseTimeout() {
    if (pulseDeadline_ == 0) {
        return;
    }
    // The tick count wraps; the deadline has passed once the distance to it is no longer ahead.
    if (static_cast<int32_t>(platform::clock().tickCount() - pulseDeadline_) < 0) {
        // With the deadline at 10 and the clock at 0xFFFFFFF0 the difference is -26, so the pulse
        // still runs. This holds for pulses shorter than 2^31 ticks.
        return;
    }
    pulseDeadline_ = 0;
    putValue(value_ == 1 ? 0.0 : 1.0);
}

// Turns a place in the shortened list into an entry number: with four entries and mask 10, entries
// 1 and 3 are offered, and position 1 answers 3. A position beyond the offered ones, or one that
// is no whole number, answers getTypeLimit.
double EBin::selectionAtPosition(double position, uint32_t enableMask) const {
    int64_t offered = 0;
    for (int32_t i = 0; i < numSel_; ++i) {
        if (((enableMask >> (i % 32)) & 1U) == 0) {
            continue;
        }
        if (static_cast<double>(offered) == position) {
            return i;
        }
        ++offered;
    }
    return static_cast<double>(getTypeLimit());
}

void EBin::openBinDialog(int enableMask) {
    Assign* assign = getAssign();
    if (!assign) {
        return;
    }
    if (assign->getEquationKind() != 0) {
        showRuntimeMessageNr(selectionByEquation);
        return;
    }
    const int16_t type = assign->getType();
    // Two entries need no dialog: the call flips the value, and whatever is not 1 becomes 1.
    // Assign types 29 and 30 put 1 in place of flipping.
    if (numSel_ == 2) {
        if (type == 29 || type == 30) {
            putValue(1.0);
            return;
        }
        const double flipped = value_ == 1 ? 0.0 : 1.0;
        if (type != localAssign) {
            putValue(flipped);
        } else {
            setValue(flipped);
        }
        // Arms the pulse, which checkPulseTimeout ends by flipping the value again; a further call
        // before then starts the time afresh.
        if (getRt() > 0) {
            pulseDeadline_ = platform::clock().tickCount() + static_cast<uint32_t>(getRt());
            // 0 means no pulse.
            pulseDeadline_ = std::max(pulseDeadline_, 1U);
        }
        return;
    }
    std::unique_ptr<EBinDlg> dialog = lumenoHost().makeBinDialog();
    if (!dialog) {
        return;
    }
    dialog->displayName = getDisplayName();
    dialog->desc = getDesc();
    dialog->info = getInfo();
    dialog->valueText = getValueText(0);
    replaceEscapedLineBreaks(dialog->valueText);
    dialog->value = isNoValue(value_) ? noFloatValue : value_;
    dialog->standard = isNoValue(stdValue_) ? noFloatValue : stdValue_;
    dialog->device = type_;
    dialog->numSel = numSel_;
    dialog->offeredMask = static_cast<uint32_t>(enableMask);
    if (dialog->doModal() != EBinDlg::idOk) {
        return;
    }
    double chosen = dialog->value;
    // The editor answers the position of the chosen line among the offered ones, for a local
    // element as for any other.
    if (numSel_ > 0) {
        // A bit set's answer is the mask itself and needs no translation.
        chosen = selectionAtPosition(chosen, static_cast<uint32_t>(enableMask));
    }
    if (type < 1) {
        shownValue_ = static_cast<int32_t>(lowBits(chosen));
        setValue(chosen);
    } else {
        putValue(chosen);
    }
}

void EBin::sendKeyCode() {
    CConnection* connection = getHostConnection();
    const Assign* assign = getAssign();
    if (!connection || !assign || connection->getOnlineState() < 1) {
        return;
    }
    connection->sendKey(platform::atoiC(assign->getAssignString()));
}

void EBin::setYOffset(float offset) {
    previousYOffset_ = yOffset_;
    yOffset_ = offset;
}

// --- Texts -------------------------------------------------------------------------------------

std::u16string EBin::selectionValueText(uint32_t v) const {
    // A marker gives as many dashes as the bit string has characters, so the text keeps its width:
    // seven for six bits.
    if (isMultiselective()) {
        // The marker of the controller's width: no bit of it is known.
        return isMarkerOfWidth(*this, v) ? std::u16string(formatBitString(0).size(), u'-') : copyBitString(v);
    }
    if (type_ && v < entryCount()) {
        return type_->copySelTxt(entryNumber(v));
    }
    return u"-";
}

std::u16string EBin::getValueText(int) {
    return selectionValueText(value_);
}

std::u16string EBin::getStdValueText() {
    return selectionValueText(stdValue_);
}

std::u16string EBin::getShownValueText(int) {
    // Counting kinds show the number itself, right-aligned in the three places that
    // applyAssignKind reserves, and "*" for no selection.
    if (!isMultiselective() && isCountingKind(getAssignType())) {
        return shown() == static_cast<int32_t>(noSelection)
                   ? std::u16string(u"*")
                   : platform::windows1252ToUtf16(platform::formatC("%3d", shown()));
    }
    return selectionValueText(static_cast<uint32_t>(shown()));
}

std::string EBin::getRangeText(int) {
    std::string text = "\n";
    if (!isMultiselective()) {
        for (int32_t i = 0; i < numSel_; ++i) {
            std::u16string selection;
            getSelText(selection, i);
            text += platform::formatC("%d\t-\t", i) + platform::utf16ToWindows1252(selection) + "\n";
        }
        return text;
    }
    const CLang& dialogTexts = dlgTexts();
    text += platform::utf16ToWindows1252(dialogTexts.getText("Status")) + "\tBit\t" +
            platform::utf16ToWindows1252(dialogTexts.getText("Description")) + "\n\n";
    const uint32_t mask = lowBits(getValue());
    for (uint32_t i = 0; i < entryCount(); ++i) {
        std::string selection = platform::utf16ToWindows1252(getSelTextW(static_cast<int>(i)));
        for (std::size_t at = selection.find('\n'); at != std::string::npos; at = selection.find('\n', at)) {
            selection.replace(at, 1, "  ");
        }
        const unsigned set = i < 32 ? (mask >> i) & 1U : 0U;
        text += platform::formatC("%u\tBit %u\t", set, i) + selection + "\n";
        if ((i + 1) % 4 == 0) {
            text += "\n";
        }
    }
    return text;
}

std::string EBin::getSummary() {
    const int16_t language = documentationLanguage();
    std::string out;
    for (uint32_t j = 0; j < entryCount(); ++j) {
        out += platform::formatC(isMultiselective() ? "Bit %u = " : "%u = ", j) +
               platform::utf16ToWindows1252(copySelTextLang(language, static_cast<int>(j))) + ", ";
    }
    return out;
}

std::string EBin::getInputMask() {
    const int64_t n = entryCount();
    // Must agree with formatBitString: eight bits and one dash give 9 places.
    const int64_t width = isMultiselective() ? n + (n - 1) / 4 : selWidth_;
    return std::string(static_cast<std::size_t>(std::max<int64_t>(width, 0)), 'W');
}

std::string EBin::defineValueText(std::string_view name) const {
    // Entries without a define would match an empty name, so that is refused first. The first
    // matching entry wins. In a bit set it answers its bit, so entry 2 gives "4"; bit 31 comes out
    // as "-2147483648", which parseValueText's cast turns back into 0x80000000.
    if (type_ && !name.empty()) {
        for (uint32_t j = 0; j < entryCount(); ++j) {
            if (type_->getDefine(entryNumber(j)) == name) {
                return isMultiselective() ? platform::formatC("%d", static_cast<int32_t>(1U << (j % 32)))
                                          : platform::formatC("%u", j);
            }
        }
    }
    return "error";
}

void EBin::setValueFromText(std::string& text) {
    // Replaces the name in `text` with its number, or with "error"; the element's value is not
    // touched.
    text = defineValueText(text);
}

void EBin::applyAssignKind() {
    if (isCountingKind(getAssignType())) {
        // The width of "%3d" in getShownValueText, in place of the width of the selection texts.
        selWidth_ = 3;
    }
}

// --- Documentation and export ------------------------------------------------------------------

void EBin::writeHtmlDoc(const std::string& location) {
    if (isDocumented()) {
        writeDocEntry(location, true);
    }
}

void EBin::writeHtmlDocShort(const std::string& location) {
    writeDocEntry(location, false);
}

// The full entry names the element in red; digital inputs and outputs list their selections with
// the hardware channel instead of a standard value.
void EBin::writeDocEntry(const std::string& location, bool full) {
    const int16_t language = documentationLanguage();
    const std::u16string desc = toHtmlText(getDescLang(language));
    std::u16string info;
    getInfoLang(info, language);
    info = info.empty() ? std::u16string(u"-") : toHtmlText(info);
    const std::u16string name = escapeHtml(platform::windows1252ToUtf16(getDisplayName()));
    const std::u16string place = u", Loc: " + escapeHtml(platform::windows1252ToUtf16(location));
    const std::u16string body = full ? u"<font color=\"red\">" + name + u"</font>" + place : name + place;
    const SystemSettings* settings = systemSettingsIfAny();
    const bool hardwareRow = settings && settings->docTableOption == 1;
    const int16_t type = getAssignType();

    if (full && (type == 6 || type == 7)) {
        // One row for the description and info, one per selection and, if asked for, one for the
        // hardware: four selections with it span 6 rows.
        writeElementTableText(platform::windows1252ToUtf16(
            platform::formatC("<tr> \n<td width=\"50%%\" rowspan=%d>", numSel_ + (hardwareRow ? 2 : 1))));
        writeNameCell(desc, " ", body);
        writeElementTableText(u"<td colspan=4>\n" + info + u"</td>\t\t</tr> \n");
        for (int32_t n = 0; n < numSel_; ++n) {
            writeSelectionRow(n);
        }
        if (hardwareRow) {
            writeElementTableText(u"<tr><td colspan=4>Hardware: <font color=\"green\">" +
                                  escapeHtml(platform::windows1252ToUtf16(getAssign()->getAssignString())) +
                                  u"</font></tr>\n");
        }
        return;
    }
    writeElementTableText(platform::windows1252ToUtf16(
        platform::formatC("<tr> \n<td width=\"50%%\" rowspan=%lld>", static_cast<long long>(entryCount()) + 2)));
    writeNameCell(desc, "Sel.", body);
    writeElementTableText(u"<td colspan=4>\n" + info + u"</td></tr> \n");
    writeElementTableText(u"<tr><td colspan=4>\n");
    writeStdValueLine(full);
    for (uint32_t n = 0; n < entryCount(); ++n) {
        writeSelectionRow(static_cast<int>(n));
    }
}

void EBin::writeStdValueLine(bool full) {
    std::string label = getNumberedText(28);
    std::u16string value = u"undef.";
    if (!isMultiselective() && listsStdValue()) {
        if (!full) {
            label = getNumberedText(34);
        }
        value = toHtmlText(copySelTextLang(documentationLanguage(), static_cast<int>(stdValue_)));
    } else if (listsStdValue()) {
        value = copyBitString(stdValue_);
    }
    writeElementTableText(platform::windows1252ToUtf16(label) + u": <font color=\"blue\">" + value +
                          u"</font> \n</td></tr> \n");
}

void EBin::writeSelectionRow(int n) const {
    // Also selects the documentation language in the text store, which is still in force when the
    // description is fetched.
    const std::u16string selection = copySelTextLang(documentationLanguage(), n);
    const std::u16string description = type_ ? type_->copyDescTxt(entryNumber(n)) : std::u16string();
    const std::string define = type_ ? type_->getDefine(entryNumber(n)) : std::string();
    writeElementTableText(platform::windows1252ToUtf16(platform::formatC("<tr>\v<td>%d</td> \v\n<td>", n)) +
                          orDash(toHtmlText(selection)) + u"</td> \n<td>" + orDash(toHtmlText(description)) +
                          u"</td><td>" + orDash(escapeHtml(platform::windows1252ToUtf16(define))) + u"</td></tr> \n");
}

void EBin::writeXmlAttrs(XmlExport* exporter, XERCES_CPP_NAMESPACE::DOMElement* node) {
    if (!node) {
        return;
    }
    XmlExport::setAttribute(node, "NumSel", std::to_string(numSel_));
    if (!exporter || !type_) {
        return;
    }
    // The template's own texts go out whole: the export writes characters of every script.
    for (int32_t n = 0; n < numSel_; ++n) {
        XERCES_CPP_NAMESPACE::DOMElement* entry = exporter->createElement("EB_ENTRY");
        node->appendChild(entry);
        XmlExport::setAttribute(entry, "DescTxt", type_->getDescTxt(entryNumber(n)));
        XmlExport::setAttribute(entry, "Define", type_->getDefine(entryNumber(n)));
        XmlExport::setAttribute(entry, "SelTxt", type_->getSelTxt(entryNumber(n)));
    }
}

// --- Start-value texts -------------------------------------------------------------------------

bool EBin::parseValueText(std::u16string_view text, uint32_t& out) const {
    text = platform::trimmed(text);
    // An empty text is a valid 0 and skips the range check, so it is accepted even for a template
    // without entries.
    if (text.empty()) {
        out = 0;
        return true;
    }
    uint32_t v = 0;
    if (text.starts_with(u"0x") || text.starts_with(u"0X")) {
        v = platform::strtoulC(asciiPrefix(text), 16);
    } else if (text.starts_with(u"0b") || text.starts_with(u"0B")) {
        v = platform::strtoulC(asciiPrefix(text.substr(2)), 2);
    } else if (isDecimal(text)) {
        v = static_cast<uint32_t>(platform::atoiC(asciiPrefix(text)));
    } else {
        // Names are looked up as defines, in a bit set several joined by "|": the names of entries
        // 0 and 2 give 1 | 4 = 5. A selection takes the whole text as one name. One unknown name
        // refuses the text.
        const std::vector<std::u16string_view> parts =
            isMultiselective() ? splitAt(text, u'|') : std::vector<std::u16string_view>{text};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::u16string_view part = parts[i];
            if (part.starts_with(u'\u00A7')) {
                part.remove_prefix(1);
            }
            const std::string value = defineValueText(platform::utf16ToWindows1252(part));
            if (value != "error") {
                v |= static_cast<uint32_t>(platform::atoi64C(value));
                continue;
            }
            // NOVALUE counts only as the last part with no bit set before it. It returns ahead of
            // the range check, which a selection's marker could fail.
            if (i + 1 == parts.size() && v == 0 && readsNoValue(part)) {
                out = static_cast<uint32_t>(getTypeLimit());
                return true;
            }
            return false;
        }
    }
    // A state machine's element may hold values beyond its selections.
    if (getIsText().empty()) {
        // Three bits allow up to 7, four selections up to 3. With no entries the limit is -1, so
        // every number is refused.
        const int64_t largest =
            isMultiselective() ? static_cast<int64_t>((entryCount() >= 32 ? 0x100000000ULL : 1ULL << entryCount()) - 1)
                               : static_cast<int64_t>(numSel_) - 1;
        if (static_cast<int64_t>(v) > largest) {
            return false;
        }
    }
    out = v;
    return true;
}

bool EBin::buildArrayInitializer(std::u16string& text, uint32_t& out) const {
    const ElementDef* definition = getDefinition();
    const int arraySize = definition ? definition->arraySize : 1;
    const std::string cType = cTypeName();
    // One- and two-byte signed values are written with their sign, so a held 0xFFFFFFFF becomes
    // "(short)-1" rather than a number far beyond the type.
    const bool shortSigned = isSigned() != 0 && (getByteSize() == 1 || getByteSize() == 2);
    const auto literal = [&](uint32_t v) {
        return "(" + cType + ")" +
               (shortSigned ? platform::formatC("%ld", static_cast<long>(static_cast<int32_t>(v)))
                            : platform::formatC("%lu", static_cast<unsigned long>(v))) +
               ", ";
    };
    const StdItems read = splitStdText(text);
    // A list must have exactly one item per array element. A single value is repeated: "2" for
    // three elements of unsigned char gives "{(unsigned char)2, (unsigned char)2, (unsigned
    // char)2, }", whose trailing comma C allows.
    bool ok = !read.isList || static_cast<int>(read.items.size()) == arraySize;
    std::string initializer = "{";
    for (const std::u16string_view item : read.items) {
        uint32_t v = 0;
        const bool itemRead = parseValueText(item, v);
        if (itemRead) {
            // `out` ends as the last item read, while parseStdList keeps the first.
            out = v;
        }
        ok = ok && itemRead;
        // A single value that cannot be read fills the array with 0; a list item that cannot be
        // read is left out. Both make the answer false.
        if (!read.isList) {
            for (int n = 0; n < arraySize; ++n) {
                initializer += literal(v);
            }
        } else if (itemRead) {
            initializer += literal(v);
        }
    }
    initializer += "}";
    // `text` is replaced even when the answer is false, so the caller has to check it before using
    // the initializer.
    text = platform::windows1252ToUtf16(initializer);
    return ok;
}

bool EBin::parseStdList(std::u16string_view text, uint32_t& out) const {
    const ElementDef* definition = getDefinition();
    const int arraySize = definition ? definition->arraySize : 1;
    const StdItems read = splitStdText(text);
    bool ok = !read.isList || static_cast<int>(read.items.size()) == arraySize;
    for (std::size_t i = 0; i < read.items.size(); ++i) {
        uint32_t v = 0;
        // Later items are checked although their values are dropped, so a bad one spoils the whole
        // list. `out` may already be set by then, so it counts only when the answer is true.
        if (!parseValueText(read.items[i], v)) {
            ok = false;
        } else if (i == 0) {
            out = v;
        }
    }
    return ok;
}

void EBin::allocOffset() {
    reserveOwnData(1, false, false);
}
