// How a numeric element exchanges its value with the controller, and the calibration block with
// the linearity protocol that analog inputs, analog outputs and counters keep on the controller.

#include "interfaces/ElementValueCodec.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/ListedLayout.h"
#include "lumeno/elements/TypedNumber.h"
#include "lumeno/elements/ValueOwner.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cmath>
#include <optional>
#include <span>

namespace {

constexpr int16_t localAssign = 0;
constexpr int16_t analogInAssign = 8;
constexpr int16_t analogOutAssign = 9;
constexpr int16_t counterAssign = 10;
constexpr int16_t forcedFloat = 6;
constexpr int notExchanged = 30046;
constexpr int valueOutOfRange = 30025;
constexpr int notANumber = 30024;
constexpr std::size_t linearDateAt = 16;
constexpr std::size_t linearPairsAt = 20;
constexpr int linearPairs = 20;
constexpr int16_t endOfList = -32768;

// Flag areas exist on the controller only for what is exchanged.
bool needsElementId(int16_t assignType) {
    switch (assignType) {
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
        return true;
    default:
        return false;
    }
}

// The controller counts in units of 10^-dez; its steps are taken one by one, as the controller's
// own conversion does, so that values come out with the same rounding.
double timesTenth(double x, int dez) {
    for (int i = 0; i < dez; ++i) {
        x *= 0.1;
    }
    return x;
}
double timesTen(double x, int dez) {
    for (int i = 0; i < dez; ++i) {
        x *= 10.0;
    }
    return x;
}

} // namespace

// --- Values ------------------------------------------------------------------------------------

bool ENum::keptWiderThanItsType() const {
    const int16_t size = getByteSize();
    return (size == 1 || size == 2) && getImageWidth() == 4 && getForcedType() != forcedFloat;
}

double ENum::noValueToWrite() const {
    if (!keptWiderThanItsType()) {
        return getTypeLimit();
    }
    // The model's limit would arrive in the controller's four bytes as the number it is (-32768
    // steps), recorded and read back as a value; the long marker is no value on every side.
    return divideByTens(isSigned() != 0 ? -2147483648.0 : 4294967295.0, std::max(getDecimals(), 0));
}

std::optional<double> ENum::valueFromBlock() const {
    const int16_t size = getByteSize();
    const int dez = std::max(getDecimals(), 0);
    const bool isSignedType = isSigned() != 0;
    if (keptWiderThanItsType()) {
        // The blocks carry the controller's four bytes. Their no-value marker cut to the model's
        // size would be 0, a value.
        const uint8_t* bytes = valueBlockBytes(getImageOffset(), sizeof(int32_t));
        if (!bytes) {
            return std::nullopt;
        }
        const ValueLayout wide = cTypeLayout(isSignedType, 4, 0, 0);
        double raw = storedNumber(wide, {bytes, 4}).value_or(0.0);
        // The long marker, or for an unsigned value the unsigned one (-1 is a signed value).
        if (holdsNoValueMarker(wide, {bytes, 4})) {
            // The model-sized marker, which the element's no-value test knows.
            raw = isSignedType ? (size == 1 ? -128.0 : -32768.0) : (size == 1 ? 255.0 : 65535.0);
        }
        return timesTenth(raw, dez);
    }
    if (size == 1 || size == 2) {
        const uint8_t* bytes = valueBlockBytes(getImageOffset(), static_cast<std::size_t>(size));
        if (!bytes) {
            return std::nullopt;
        }
        const std::size_t width = static_cast<std::size_t>(size);
        return timesTenth(storedNumber(listedLayout(*this), {bytes, width}).value_or(0.0), dez);
    }
    if (isSignedType && size == 8) {
        const uint8_t* bytes = valueBlockBytes(getImageOffset(), sizeof(double));
        if (!bytes) {
            return std::nullopt;
        }
        return platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(bytes));
    }
    const uint8_t* bytes = valueBlockBytes(getImageOffset(), sizeof(int32_t));
    if (!bytes) {
        return std::nullopt;
    }
    const uint32_t word = platform::loadLittleEndian<uint32_t>(bytes);
    const SystemSettings* settings = systemSettingsIfAny();
    if (getForcedType() == forcedFloat || (settings && settings->floatTrendValues)) {
        return static_cast<double>(platform::floatFromBits(word));
    }
    // As the list lays the four bytes out: an unsigned number of four bytes as the unsigned it is,
    // any other as the controller's integer, whose own marker (0x80000001) is no value as the
    // type's is. Either marker becomes the type's marker number, which the element's no-value test
    // knows.
    const ValueLayout layout = listedLayout(*this);
    const std::span<const uint8_t> held{bytes, sizeof(int32_t)};
    const double raw = holdsNoValueMarker(layout, held) ? noValueNumber(layout).value_or(0.0)
                                                        : storedNumber(layout, held).value_or(0.0);
    return divideByTens(raw, dez);
}

void ENum::readFromImage() {
    const double old = value_;
    const Assign* assign = getAssign();
    if (!assign) {
        return;
    }
    const int16_t type = getAssignType();
    if (holdsOwnValue(*this)) {
        if (value_ != previousValue_) {
            replacedBeforeValue_ = lastReplacedValue_;
            lastReplacedValue_ = previousValue_;
        }
        beforePreviousValue_ = previousValue_;
        previousValue_ = value_;
        return;
    }
    const bool countsByEquation = type == counterAssign && assign->hasInputEquation();
    if (countsByEquation) {
        beforePreviousValue_ = 0.0;
    }
    if (const std::optional<double> v = isUnreadControllerValue(*this) ? numberNoValue(*this) : valueFromBlock()) {
        setValue(*v);
    }
    beforePreviousValue_ = previousValue_;
    previousValue_ = value_;
    if (value_ != old) {
        replacedBeforeValue_ = lastReplacedValue_;
        lastReplacedValue_ = old;
    }
    if (countsByEquation) {
        previousValue_ = value_;
    }
}

void ENum::putValue(double x) {
    const int16_t type = getAssignType();
    if (getElementId() == 0 && needsElementId(type)) {
        showRuntimeMessageNr(notExchanged);
        return;
    }
    if (type != localAssign) {
        // The element keeps its value: the next transfer brings the controller's.
        std::array<uint8_t, sizeof(double)> bytes{};
        platform::storeLittleEndian(bytes.data(), platform::doubleBits(x));
        writeElementValue(getElementId(), getEiText(), bytes);
        return;
    }
    shownValue_ = x;
    setValue(x);
}

void ENum::setToStdVal() {
    putValue(stdValue_);
}

void ENum::evalOutputEquation() {
    if (const Assign* assign = getAssign()) {
        assign->evalOutputEquation(&value_);
    }
}

void ENum::evalInputEquation() {
    const Assign* assign = getAssign();
    double v = 0.0;
    if (assign && assign->evalInputEquation(&v) != 0) {
        const double p = timesTen(1.0, std::max(getDecimals(), 0));
        putValue(std::floor(v * p + 0.5) / p);
    }
}

// --- Calibration -------------------------------------------------------------------------------

bool ENum::isCalibrated() const {
    const int16_t type = getAssignType();
    return type == analogInAssign || type == analogOutAssign || type == counterAssign;
}

std::string ENum::kaliName() {
    return platform::utf16ToWindows1252(getDesc());
}

int16_t ENum::getKaliData(uint8_t* block) {
    CConnection* connection = isCalibrated() ? getHostConnection() : nullptr;
    if (!connection) {
        return getAssignType();
    }
    return connection->getKaliData(getAssignType(), kaliName().c_str(), block);
}

void ENum::setKaliData(uint8_t* block) {
    if (CConnection* connection = isCalibrated() ? getHostConnection() : nullptr) {
        connection->setKaliData(getAssignType(), kaliName().c_str(), block);
    }
}

void ENum::getKaliStd(int16_t* first, int16_t* second, int16_t* third, int16_t* fourth) {
    if (CConnection* connection = isCalibrated() ? getHostConnection() : nullptr) {
        connection->getKaliStd(getAssignType(), kaliName().c_str(), first, second, third, fourth);
    }
}

void ENum::getPhysAct(int32_t* value) {
    if (CConnection* connection = isCalibrated() ? getHostConnection() : nullptr) {
        connection->getPhysAct(getAssignType(), kaliName().c_str(), value);
    }
}

// --- Linearity protocol ------------------------------------------------------------------------

void ENum::delLinearDaten() {
    linearData_.clear();
}

void ENum::addLinearEntry(double set, double measured) {
    const std::string deviation =
        high_ == 0.0 ? std::string("---") : platform::formatC("%.1f", (measured - set) * 100.0 / high_);
    linearData_.push_back({formatWithUnit(set), formatWithUnit(measured), deviation});
}

void ENum::addLinearDaten(const std::string& set, const std::string& measured) {
    if (set.empty() || measured.empty()) {
        return;
    }
    // The reference is typed, the measured value the element's own text, both in the desk's
    // decimal form: a text that is no number (no value shown) gives no point, never one at a number
    // read from part of it.
    const std::optional<double> reference = typedValue(platform::windows1252ToUtf16(set));
    const std::optional<double> actual = typedValue(platform::windows1252ToUtf16(measured));
    if (!reference || !actual) {
        showRuntimeMessageNr(notANumber);
        return;
    }
    addLinearEntry(*reference, *actual);
}

void ENum::getLinearDaten(int n, std::string& out) {
    out.clear();
    if (n < 0 || static_cast<std::size_t>(n) >= linearData_.size()) {
        return;
    }
    const auto& entry = linearData_[static_cast<std::size_t>(n)];
    out = entry[0] + "\t" + entry[1] + "\t" + entry[2] + " %\n";
}

void ENum::getLinearDaten3(int n, std::string& set, std::string& measured, std::string& deviation) {
    set.clear();
    measured.clear();
    deviation.clear();
    if (n < 0 || static_cast<std::size_t>(n) >= linearData_.size()) {
        return;
    }
    const auto& entry = linearData_[static_cast<std::size_t>(n)];
    set = entry[0];
    measured = entry[1];
    deviation = entry[2] + " %";
}

void ENum::getLinearDatum(std::string& out) {
    out = linearDate_;
}

void ENum::saveLinearDaten() {
    std::array<uint8_t, kaliBlockSize> block{};
    getKaliData(block.data());

    const int dez = std::max(getDecimals(), 0);
    std::array<int16_t, 2 * linearPairs> pairs;
    pairs.fill(endOfList);
    for (std::size_t i = 0; i < linearData_.size() && i < static_cast<std::size_t>(linearPairs); ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            const double units = std::trunc(timesTen(platform::atofC(linearData_[i][k]), dez));
            // 16 bits hold the pair, and -32768 ends the list: anything beyond would reach the
            // controller as another value.
            if (!(units >= -32767.0 && units <= 32767.0)) {
                showRuntimeMessageNr(valueOutOfRange);
                return;
            }
            pairs[2 * i + k] = static_cast<int16_t>(units);
        }
    }

    const platform::LocalTime today = platform::clock().localTime();
    linearDate_ = platform::formatC("%02d.%02d.%04d", today.day, today.month, today.year);
    int32_t packed = 0;
    parseDateText(linearDate_, packed);
    platform::storeLittleEndian(block.data() + linearDateAt, packed);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        platform::storeLittleEndian(block.data() + linearPairsAt + 2 * i, pairs[i]);
    }
    setKaliData(block.data());
}

void ENum::loadLinearDaten() {
    if (!linearData_.empty()) {
        return;
    }
    std::array<uint8_t, kaliBlockSize> block{};
    getKaliData(block.data());
    linearDate_ = formatPackedDate(platform::loadLittleEndian<int32_t>(block.data() + linearDateAt), true);
    const int dez = std::max(getDecimals(), 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(linearPairs); ++i) {
        const int16_t set = platform::loadLittleEndian<int16_t>(block.data() + linearPairsAt + 4 * i);
        if (set == endOfList) {
            break;
        }
        const int16_t measured = platform::loadLittleEndian<int16_t>(block.data() + linearPairsAt + 4 * i + 2);
        addLinearEntry(divideByTens(set, dez), divideByTens(measured, dez));
    }
}
