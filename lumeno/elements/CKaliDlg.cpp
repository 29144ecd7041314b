/*
 * Lets the user calibrate an analog or counter element by pairing two logical values with two
 * physical ones, plus a validity in days. openCalibration filters the element, has prepare load
 * its block and texts, then runs the dialog. Text moves between the members and the controls
 * through toControls and fromControls, and storeCalibration turns it back into raw values and
 * writes the block. While the dialog is open, onTimer shows live readings and stores changes
 * flagged by the buttons, so the element can change before OK. The block read at opening is
 * therefore kept, and cancelling writes it back.
 */
#include "lumeno/elements/CKaliDlg.h"

#include "lumeno/elements/ENum.h"
#include "lumeno/elements/TypedNumber.h"
#include "lumeno/elements/ValueDialog.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/PackedDateTime.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Trim.h"

#include <algorithm>
#include <charconv>

// Blocks are handed to the element as bare byte pointers with no length, so the two sizes have to
// agree or a read or write would run past the buffer.
static_assert(KaliBlock::size == ENum::kaliBlockSize);

namespace {

constexpr int16_t analogIn = 8;
constexpr int16_t analogOut = 9;
constexpr int16_t counter = 10;
// prepare compares the formatted last date with this text; on a match it leaves out the message
// that the calibration has expired.
constexpr char noDateText[] = "--.--.----";
// The refusals of a field: "%s" the field, the second "%s" the decimals or the values it holds.
constexpr int32_t fieldNotANumber = 30081;
constexpr int32_t fieldTooFine = 30082;
constexpr int32_t fieldOutOfRange = 30083;

bool isCalibrated(int16_t assignType) {
    return assignType == analogIn || assignType == analogOut || assignType == counter;
}

// Days since 1 January 1970 of a civil date.
int64_t dayNumber(int32_t year, int32_t month, int32_t day) {
    // The year is counted from March, so that a leap day falls at its end and does not shift the
    // months before it. January and February belong to the previous year.
    year -= month <= 2 ? 1 : 0;
    // Integer division truncates towards zero; taking 399 off a negative year first makes it round
    // down, which keeps yearOfEra in 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // 1 March gives (153 * 0 + 2) / 5 + 0 = 0, and 1 January gives (153 * 10 + 2) / 5 + 0 = 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days, and 719468 moves the zero point to 1 January 1970. For that
    // day: era 4, yearOfEra 369, dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// Fills in the first "%d"; a text without one comes back unchanged.
std::u16string replacePercentD(std::u16string text, int32_t number) {
    const std::size_t at = text.find(u"%d");
    if (at != std::u16string::npos) {
        text.replace(at, 2, platform::windows1252ToUtf16(std::to_string(number)));
    }
    return text;
}

// Caption texts carry a line break as the two characters backslash and n. Each pair becomes one
// newline, and the search resumes just behind it.
std::u16string lineBreaksOf(std::u16string text) {
    for (std::size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 1)) {
        text.replace(at, 2, u"\n");
    }
    return text;
}

std::u16string number16(int32_t v) {
    return platform::windows1252ToUtf16(std::to_string(v));
}

// A field of at most 19 characters, as the dialog reads its controls.
std::string fieldText(const std::u16string& text) {
    return platform::utf16ToWindows1252(std::u16string_view(text).substr(0, std::min<std::size_t>(text.size(), 19)));
}

} // namespace

// --- KaliBlock ---------------------------------------------------------------------------------

int16_t KaliBlock::get16(std::size_t at) const {
    // The offset is in bytes. The cast restores the sign, so stored 0xFFFF reads as -1, which
    // prepare relies on for a negative validity.
    return static_cast<int16_t>(platform::loadLittleEndian<uint16_t>(bytes.data() + at));
}

void KaliBlock::set16(std::size_t at, int16_t v) {
    platform::storeLittleEndian(bytes.data() + at, static_cast<uint16_t>(v));
}

int32_t KaliBlock::date() const {
    return static_cast<int32_t>(platform::loadLittleEndian<uint32_t>(bytes.data() + 8));
}

void KaliBlock::setDate(int32_t packed) {
    platform::storeLittleEndian(bytes.data() + 8, static_cast<uint32_t>(packed));
}

// --- Checks and texts --------------------------------------------------------------------------

std::string CKaliDlg::logicalText(const std::u16string& formatted) {
    // The range marks are replaced by words that isFieldValid rejects as numbers. onTimer and
    // rawOf therefore recognise such a text by comparing it with the one shown.
    if (formatted.find(ENum::aboveRangeMark) != std::u16string::npos) {
        return "overflow";
    }
    if (formatted.find(ENum::belowRangeMark) != std::u16string::npos) {
        return "underflow";
    }
    return platform::utf16ToWindows1252(formatted);
}

// A coarse screen, not a parser. Minus signs and spaces may stand only before the first digit, and
// at least one digit is required: "- 5" passes, while "5-", "5 " and "-" fail. With points set,
// "1.2.3" passes too and is left to the later conversion.
bool CKaliDlg::isFieldValid(const std::string& text, bool points) {
    // A point shows the desk's decimal separator, as the element writes its value.
    const bool comma = points && deskWritesDecimalComma();
    bool digitSeen = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if (c == '-' || c == ' ') {
            if (digitSeen) {
                return false;
            }
        } else if (!((c == '.' && points) || (c == ',' && comma))) {
            return false;
        }
    }
    return digitSeen;
}

// Positive when "to" is the later date. An unreadable or missing date on either side gives 0, so
// in prepare a calibration without a date counts as having its full validity left.
int32_t CKaliDlg::daysBetween(const std::string& from, const std::string& to) {
    int32_t a = 0;
    int32_t b = 0;
    if (!parseDateText(from, a) || !parseDateText(to, b) || a == noDateValue || b == noDateValue) {
        return 0;
    }
    // A packed date holds the year above bit 16, then month and day in one byte each, both counted
    // from zero. 15 March 2024 is 2024, 2, 14, hence the two additions of 1.
    const auto days = [](int32_t v) { return dayNumber(v >> 16, ((v >> 8) & 0xFF) + 1, (v & 0xFF) + 1); };
    return static_cast<int32_t>(days(b) - days(a));
}

// --- The dialog --------------------------------------------------------------------------------

void CKaliDlg::prepare(ENum& element) {
    element_ = &element;
    // This copy stays untouched while the dialog runs, because onCancel writes it back.
    element.getKaliData(opened_.bytes.data());
    const KaliBlock& b = opened_;
    fullLogical = platform::windows1252ToUtf16(logicalText(element.formatValue(b.fullLogical(), 0, 0, 1)));
    lowLogical = platform::windows1252ToUtf16(logicalText(element.formatValue(b.lowLogical(), 0, 0, 1)));
    // Each shown text is remembered with its raw value, so that an unedited field is stored as
    // exactly that raw value instead of being converted back from its text.
    shownFull_ = {fullLogical, b.fullLogical()};
    shownLow_ = {lowLogical, b.lowLogical()};
    fullPhysical = b.fullPhysical();
    lowPhysical = b.lowPhysical();
    const std::string lastDate = formatPackedDate(b.date(), true);
    const platform::LocalTime now = platform::clock().localTime();
    today = platform::formatC("%02d.%02d.%04d", now.day, now.month, now.year);
    timeNow = platform::formatC("%02d:%02d:%02d", now.hour, now.minute, now.second);
    const int16_t v = b.validityDays();
    if (v < 0) {
        state = valuedialog::caption("KaliDlg_IDC_DATUM_MESS_UNG");
        validityDays = 0;
    } else {
        // Days of validity left. With 360 days and a calibration 100 days ago, 260 remain and the
        // field shows 260. After 400 days the result is -40: the message gets 40 and the field
        // offers 360 again.
        const auto r = static_cast<int16_t>(v - daysBetween(lastDate, today));
        if (r > 0) {
            state = replacePercentD(valuedialog::caption("KaliDlg_IDC_DATUM_MESS"), r);
            validityDays = r;
        } else {
            if (lastDate != noDateText) {
                state = replacePercentD(valuedialog::caption("KaliDlg_IDC_DATUM_MESS_UNG_KALI"), -r);
            }
            validityDays = 360;
        }
    }
    lastKali = platform::windows1252ToUtf16(lastDate);
}

void CKaliDlg::toControls() {
    controls.lowLogical = lowLogical;
    controls.fullLogical = fullLogical;
    controls.lowPhysical = number16(lowPhysical);
    controls.fullPhysical = number16(fullPhysical);
    controls.lastKali = lastKali;
    controls.validity = number16(validityDays);
    controls.state = state;
}

// Reads the three integer fields into locals first and assigns the members after all of them have
// passed, so a refusal leaves the members as they were. The logical texts are copied unchecked;
// storeCalibration converts them.
std::optional<CKaliDlg::Refusal> CKaliDlg::fromControls() {
    const auto integer = [](const std::u16string& text, int16_t& out) {
        const std::string narrow(platform::trimmed(platform::utf16ToWindows1252(text)));
        int32_t v = 0;
        const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), v);
        // The whole text has to be consumed. from_chars also moves past the digits of a number too
        // large for int32_t, so "99999999999" goes on to the range check below while "12a" and an
        // empty field are not numbers.
        if (narrow.empty() || end != narrow.data() + narrow.size() ||
            (error != std::errc() && error != std::errc::result_out_of_range)) {
            return ValueEntry::Refusal::NotANumber;
        }
        if (error != std::errc() || v < -32768 || v > 32767) {
            return ValueEntry::Refusal::OutOfRange;
        }
        out = static_cast<int16_t>(v);
        return ValueEntry::Refusal::None;
    };
    int16_t low = 0;
    int16_t full = 0;
    int16_t days = 0;
    const struct {
        int control;
        const std::u16string& text;
        int16_t& out;
    } numbers[] = {{idLowPhysical, controls.lowPhysical, low},
                   {idFullPhysical, controls.fullPhysical, full},
                   {idValidity, controls.validity, days}};
    for (const auto& number : numbers) {
        const ValueEntry::Refusal reason = integer(number.text, number.out);
        if (reason != ValueEntry::Refusal::None) {
            return Refusal{number.control, reason};
        }
    }
    lowLogical = controls.lowLogical;
    fullLogical = controls.fullLogical;
    lowPhysical = low;
    fullPhysical = full;
    validityDays = days;
    lastKali = controls.lastKali;
    state = controls.state;
    return std::nullopt;
}

void CKaliDlg::setLabels() {
    if (!element_) {
        return;
    }
    const Assign* assign = element_->getAssign();
    controls.header = platform::windows1252ToUtf16(element_->getName() + " " +
                                                    (assign ? assign->getDescription() : std::string()));
    controls.unit = element_->getUnit(0);
}

void CKaliDlg::onInit() {
    toControls();
    setLabels();
    Controls& c = controls;
    c.logicalLabel = valuedialog::caption("KaliDlg_IDC_logisch");
    c.physicalLabel = valuedialog::caption("KaliDlg_IDC_physikalisch");
    c.fullLabel = valuedialog::caption("KaliDlg_IDC_IDC_full");
    c.lowLabel = valuedialog::caption("KaliDlg_IDC_low");
    c.actLabel = valuedialog::caption("KaliDlg_IDC_ACT");
    c.lastKaliLabel = valuedialog::caption("KaliDlg_IDC_LAST_KALI");
    c.stateLabel = valuedialog::caption("KaliDlg_IDC_IDC_KALI_REST");
    c.validityLabel = lineBreaksOf(valuedialog::caption("KaliDlg_IDC_IDC_GULT_DAUR"));
    c.daysLabel = valuedialog::caption("KaliDlg_IDC_UNIT4");
    c.okText = valuedialog::caption("OK");
    c.cancelText = valuedialog::caption("Abbrechen");
    c.standardValuesText = valuedialog::caption("KaliDlg_IDC_SET");
    c.highPointText = valuedialog::caption("KaliDlg_IDC_KALIHIGH");
    c.lowPointText = valuedialog::caption("KaliDlg_IDC_KALILOW");
    c.caption = valuedialog::caption("Kalibrierung");
}

// Refreshes the live readings first, so they keep updating even while a field is invalid. Storing
// needs all five fields to pass, since the block is written as a whole.
void CKaliDlg::onTimer() {
    if (!element_) {
        return;
    }
    int32_t physical = 0;
    element_->getPhysAct(&physical);
    controls.actPhysical = number16(physical);
    controls.actLogical = platform::windows1252ToUtf16(logicalText(element_->getValueText(0)));
    const struct {
        const std::u16string& text;
        bool points;
        const ShownPoint* shown;
    } checks[] = {{controls.lowLogical, true, &shownLow_},
                  {controls.lowPhysical, false, nullptr},
                  {controls.fullLogical, true, &shownFull_},
                  {controls.fullPhysical, false, nullptr},
                  {controls.validity, false, nullptr}};
    for (const auto& check : checks) {
        // "overflow", "underflow" or the no-value dashes as the dialog showed them stand for the
        // point's raw value: a button pressed beside them is still sent.
        if (!isFieldValid(fieldText(check.text), check.points) && !(check.shown && isShown(check.text, *check.shown))) {
            return;
        }
    }
    // The screen above lets through texts that are no integers, such as "- 5", or that exceed 16
    // bits. These end the tick silently; a message appears only from onOk.
    if (fromControls().has_value()) {
        return;
    }
    setLabels();
    // A logical text that cannot be stored keeps the change waiting, as an invalid field does.
    bool& changed = elementState().kaliChanged;
    // An empty result means stored, and only then is the flag cleared. Otherwise the next tick
    // tries again.
    if (changed && !storeCalibration()) {
        changed = false;
    }
}

void CKaliDlg::onStandardValues() {
    if (!element_) {
        return;
    }
    int16_t lowLog = 0;
    int16_t fullLog = 100;
    int16_t lowPhys = 0;
    int16_t fullPhys = 100;
    element_->getKaliStd(&lowLog, &fullLog, &lowPhys, &fullPhys);
    controls.fullPhysical = number16(fullPhys);
    controls.lowPhysical = number16(lowPhys);
    controls.fullLogical = element_->formatValue(fullLog, 0, 0, 1);
    controls.lowLogical = element_->formatValue(lowLog, 0, 0, 1);
    // The remembered pairs must follow the new texts; otherwise the fields would be compared with
    // the old ones and converted from text.
    shownFull_ = {controls.fullLogical, fullLog};
    shownLow_ = {controls.lowLogical, lowLog};
    fromControls();
    elementState().kaliChanged = true;
}

void CKaliDlg::onHighPoint() {
    // Takes over the physical value last displayed by onTimer. The control is set along with the
    // member, because the next fromControls overwrites the member from the control.
    fullPhysical = static_cast<int16_t>(platform::atoiC(controls.actPhysical));
    controls.fullPhysical = number16(fullPhysical);
    elementState().kaliChanged = true;
}

void CKaliDlg::onLowPoint() {
    lowPhysical = static_cast<int16_t>(platform::atoiC(controls.actPhysical));
    controls.lowPhysical = number16(lowPhysical);
    elementState().kaliChanged = true;
}

bool CKaliDlg::onOk() {
    // Fields are read before storing, since storeCalibration works on the members. It runs whether
    // or not anything was edited, so confirming also sets the calibration date.
    std::optional<Refusal> refusal = fromControls();
    if (!refusal) {
        refusal = storeCalibration();
    }
    if (refusal) {
        tellRefusal(*refusal);
        return false;
    }
    return true;
}

void CKaliDlg::onCancel() {
    // Undoes whatever onTimer has stored since prepare.
    if (element_) {
        element_->setKaliData(opened_.bytes.data());
    }
}

bool CKaliDlg::isShown(const std::u16string& text, const ShownPoint& shown) {
    return platform::trimmed(text) == platform::trimmed(shown.text);
}

ValueEntry CKaliDlg::rawOf(const std::u16string& text, const ShownPoint& shown) const {
    if (isShown(text, shown)) {
        ValueEntry kept;
        kept.value = shown.raw;
        return kept;
    }
    return element_->textToRaw(text);
}

// Converts both logical texts before touching the block, so a refusal leaves the element
// unchanged. An empty result means success, or that there is no element.
std::optional<CKaliDlg::Refusal> CKaliDlg::storeCalibration() {
    if (!element_) {
        return std::nullopt;
    }
    const ValueEntry full = rawOf(fullLogical, shownFull_);
    if (!full.taken()) {
        return Refusal{idFullLogical, full.refusal};
    }
    const ValueEntry low = rawOf(lowLogical, shownLow_);
    if (!low.taken()) {
        return Refusal{idLowLogical, low.refusal};
    }
    KaliBlock b;
    // Starts from the element's current block, so that bytes not set below keep their content.
    element_->getKaliData(b.bytes.data());
    b.setFullLogical(static_cast<int16_t>(full.value));
    b.setLowLogical(static_cast<int16_t>(low.value));
    b.setFullPhysical(fullPhysical);
    b.setLowPhysical(lowPhysical);
    int32_t date = noDateValue;
    // The date was taken in prepare, so a dialog left open past midnight still stores the day it
    // was opened.
    parseDateText(today, date);
    b.setDate(date);
    b.setValidityDays(validityDays);
    element_->setKaliData(b.bytes.data());
    return std::nullopt;
}

std::u16string CKaliDlg::fieldName(int control) const {
    const Controls& c = controls;
    switch (control) {
    case idFullLogical:
        return c.fullLabel + u' ' + c.logicalLabel;
    case idLowLogical:
        return c.lowLabel + u' ' + c.logicalLabel;
    case idFullPhysical:
        return c.fullLabel + u' ' + c.physicalLabel;
    case idLowPhysical:
        return c.lowLabel + u' ' + c.physicalLabel;
    default: {
        // The label breaks its word over two lines; the message keeps it on one.
        std::u16string name = c.validityLabel;
        for (std::size_t at = name.find(u'\n'); at != std::u16string::npos; at = name.find(u'\n', at)) {
            // A hyphen before the break is taken as word division and goes with it: "Vali-",
            // newline, "dity" becomes "Validity". A bare break becomes a space.
            const bool hyphen = at > 0 && name[at - 1] == u'-';
            name.replace(hyphen ? at - 1 : at, hyphen ? 2 : 1, hyphen ? u"" : u" ");
        }
        return name;
    }
    }
}

void CKaliDlg::tellRefusal(const Refusal& refusal) const {
    // Logical fields report the limits the element gives for its raw values; the others are plain
    // 16-bit integers.
    const bool logical = refusal.control == idFullLogical || refusal.control == idLowLogical;
    const std::u16string name = fieldName(refusal.control);
    switch (refusal.reason) {
    case ValueEntry::Refusal::TooFine:
        showRuntimeMessage(fieldTooFine, name, number16(std::max(element_ ? element_->getDecimals() : 0, 0)), 0);
        break;
    case ValueEntry::Refusal::OutOfRange:
        showRuntimeMessage(fieldOutOfRange, name,
                           logical && element_ ? element_->rawPointLimitsText() : u"-32768 ... 32767", 0);
        break;
    default:
        showRuntimeMessage(fieldNotANumber, name, {}, 0);
        break;
    }
}

void openCalibration(ENum& element) {
    if (element.getElemType() != 1 || !isCalibrated(element.getAssignType())) {
        return;
    }
    std::unique_ptr<CKaliDlg> dialog = lumenoHost().makeKaliDialog();
    if (!dialog) {
        return;
    }
    // prepare has to come before doModal, because onInit fills the controls from the members it
    // sets.
    dialog->prepare(element);
    if (dialog->doModal() == valuedialog::idOk) {
        return;
    }
    dialog->onCancel();
}
