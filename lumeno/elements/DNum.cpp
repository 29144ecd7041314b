/*
 * Reads, copies and checks the templates of numeric elements. setAttr stores one attribute at a
 * time, and check later calls checkOwn, which reports missing data and widens digits where a
 * negative range needs more room. A report does not stop the check, so one template can give
 * several. clone makes its copy through newDNum, so the copy is already in the run's chain before
 * its fields are filled.
 */
#include "lumeno/elements/DNum.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/ModelTexts.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int messageMissingId = 7;
constexpr int messageMissingDigits = 29;
constexpr int messageMissingRange = 31;
constexpr int messageMissingAlarmRange = 32;
constexpr int messageMissingGraphicRange = 33;

// "1.5" sets the low end only; "1.5 7" both, the high end read from the blank on.
void setRange(std::u16string_view value, double& lowEnd, double& highEnd) {
    lowEnd = platform::atofC(value);
    if (const std::size_t blank = value.find(u' '); blank != std::u16string_view::npos) {
        highEnd = platform::atofC(value.substr(blank));
    }
}

// The digits of a range end written as an integer; a value beyond the 32-bit range counts as the
// smallest 32-bit number, as the conversion of the controller's compilers gives it.
std::size_t integerWidth(double value) {
    return std::to_string(platform::truncateToInt32(value)).size();
}

} // namespace

int DNum::setAttr(std::string_view name, std::u16string_view value) {
    if (name == "ID") {
        setId(platform::utf16ToWindows1252(value));
    } else if (name == "Digits") {
        digits = platform::atoiC(value);
    } else if (name == "Dez") {
        dez = platform::atoiC(value);
    } else if (name == "FTYPE") {
        setForcedType(static_cast<int16_t>(platform::atoiC(value)));
    } else if (name == "Unit") {
        unit = replaceCharCodes(value);
    } else if (name == "Low") {
        low = platform::atofC(value);
    } else if (name == "High") {
        high = platform::atofC(value);
    } else if (name == "Default") {
        defaultValue = platform::atofC(value);
    } else if (name == "Step") {
        step = platform::atofC(value);
    } else if (name == "Alarm1") {
        setRange(value, alarm1Low, alarm1High);
    } else if (name == "Alarm2") {
        setRange(value, alarm2Low, alarm2High);
    }
    return 0;
}

Device* DNum::clone() const {
    DNum* copy = newDNum();
    // copyBaseTo sets the ID directly; setId would report the copy as a duplicate.
    copyBaseTo(*copy);
    copy->digits = digits;
    copy->dez = dez;
    copy->unit = unit;
    copy->alarm1Low = alarm1Low;
    copy->alarm1High = alarm1High;
    copy->alarm2Low = alarm2Low;
    copy->alarm2High = alarm2High;
    copy->low = low;
    copy->high = high;
    copy->defaultValue = defaultValue;
    copy->step = step;
    return copy;
}

void DNum::checkOwn() {
    if (getId().empty()) {
        reportHere("ENum", messageMissingId);
    }
    if (digits == 0 && getForcedType() == -1) {
        reportHere("ENum", messageMissingDigits);
    }
    if (low == 0.0 && high == 0.0) {
        reportHere("ENum", messageMissingRange);
    }
    if (alarm1Low == 0.0 && alarm1High == 0.0) {
        reportHere("ENum", messageMissingAlarmRange);
    }
    if (alarm2Low == 0.0 && alarm2High == 0.0) {
        reportHere("ENum", messageMissingGraphicRange);
    }
    // A negative range needs room for its sign and, with decimals, for the point.
    if (low < 0.0) {
        // Both ends count, the sign included: -100 to 50 needs max(4, 2) = 4 places.
        const auto width = static_cast<int32_t>(std::max(integerWidth(low), integerWidth(high)));
        // With two decimals that range needs 4 + 2 + 1 = 7 digits, so 5 becomes 7. The sum is
        // 64-bit because a large Dez would overflow 32 bits, and the result is cut back to the
        // 32-bit maximum.
        const int64_t withDecimals = int64_t{width} + dez + 1;
        if (dez > 0 && digits < withDecimals) {
            digits = static_cast<int32_t>(std::min<int64_t>(withDecimals, std::numeric_limits<int32_t>::max()));
        } else if (dez <= 0 && digits < width && !(getForcedType() != -1 && digits == 0)) {
            // Not reached for a forced type with 0 digits: that 0 stays, as the check above also
            // accepts it.
            digits = width;
        }
    }
    // A template without a step keeps -1 and passes; a step read as 0 is reported.
    if (step == 0.0) {
        reportHere(platform::formatC("ENum (%s): Stepwidth=0 is not allowed", getId().c_str()), ErrHandler::freeText);
    }
}

DNum* newDNum() {
    return static_cast<DNum*>(&appendDevice(std::make_unique<DNum>()));
}
