#include "lumeno/elements/ENum.h"

#include "lumeno/elements/DNum.h"
#include "lumeno/model/ElementDef.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int16_t forcedFloat = 6;
constexpr int16_t forcedDouble = 7;

} // namespace

// --- Construction ------------------------------------------------------------------------------

ENum::ENum(DNum* device, ElementDef* definition, std::unique_ptr<Assign> assign)
    : Element(definition, std::move(assign)) {
    if (device) {
        digits_ = device->digits;
        setDecimals(device->dez);
        unit_ = device->unit;
        low_ = device->low;
        high_ = device->high;
        alarm1Min_ = device->alarm1Low;
        alarm1Max_ = device->alarm1High;
        alarm2Min_ = device->alarm2Low;
        alarm2Max_ = device->alarm2High;
        stdValue_ = device->defaultValue;
        value_ = device->defaultValue;
        step_ = device->step;
        deviceStep_ = device->step;
        template_ = {device->low, device->high, device->alarm1Low, device->alarm1High, device->defaultValue};
    }
    if (step_ < 0.0) {
        step_ = fromControllerUnits(1.0);
    }
    getHexMask();
    const int32_t dez = getDecimals();
    if (isFloatType() && dez == 0) {
        fmtValue_ = "%e";
        fmtValueZero_ = "%e";
        fmtValueUnit_ = "%e %s";
    } else {
        fmtValue_ = platform::formatC("%%%d.%dlf", digits_, dez);
        fmtValueZero_ = platform::formatC("%%0%d.%dlf", digits_, dez);
        fmtValueUnit_ = platform::formatC("%%%d.%dlf %%s", digits_, dez);
    }
    fmtHex_ = platform::formatC("%%%dXh", hexWidth_);
    fmtHexZero_ = platform::formatC("%%0%dXh", hexWidth_);
}

ENum::~ENum() = default;

bool ENum::isFloatType() const {
    const int16_t forcedType = getForcedType();
    return forcedType == forcedFloat || forcedType == forcedDouble;
}

// Repeated multiplication, not a power of ten: the rounding of every comparison with the
// controller's integers depends on it.
double ENum::toControllerUnits(double x) const {
    for (int32_t n = 0; n < getDecimals(); ++n) {
        x *= 10.0;
    }
    return x;
}

double ENum::fromControllerUnits(double x) const {
    for (int32_t n = 0; n < getDecimals(); ++n) {
        x /= 10.0;
    }
    return x;
}

// --- Values and limit state --------------------------------------------------------------------

bool ENum::isNoValue(double x) const {
    const double y = toControllerUnits(x);
    const int16_t assignType = getAssignType();
    if (assignType == 29 || assignType == 30) {
        return y == noFloatValue;
    }
    const auto t = static_cast<uint32_t>(platform::truncateToInt32(y));
    const bool isSignedType = isSigned() != 0;
    switch (getByteSize()) {
    case 1:
        return (t & 0xFFU) == (isSignedType ? 0x80U : 0xFFU);
    case 2:
        return (t & 0xFFFFU) == (isSignedType ? 0x8000U : 0xFFFFU);
    case 4: {
        if (isSignedType) {
            return t == 0x80000000U;
        }
        double low32 = std::fmod(std::trunc(y), 4294967296.0);
        if (low32 < 0.0) {
            low32 += 4294967296.0;
        }
        return low32 == 4294967295.0;
    }
    default:
        return false;
    }
}

// --- Texts -------------------------------------------------------------------------------------

std::string ENum::getHexMask() {
    hexWidth_ = 2 * getByteSize();
    return std::string(static_cast<std::size_t>(std::max(hexWidth_, 0)), '8') + "h";
}

// --- Scale divisions and step snapping ---------------------------------------------------------
//
// (filled in below by the scale work)

int16_t chooseScaleSteps(double, double, int, int16_t&) {
    return 1;
}

double widenScaleMax(double max, double, double, int, int, int16_t) {
    return max;
}

int16_t ENum::fitScaleSteps() {
    return scaleDivisions_;
}

double ENum::setScaleMax(int, int, double) {
    return 0.0;
}

double ENum::snapToStep(double x) {
    return x;
}

// --- Start-value texts -------------------------------------------------------------------------
//
// (filled in below by the start-value work)

bool ENum::parseValueText(std::u16string_view, double& out) const {
    out = 0.0;
    return true;
}

bool ENum::buildArrayInitializer(std::u16string&, double& out) const {
    out = 0.0;
    return true;
}

bool ENum::parseStdList(std::u16string_view, double& out) const {
    out = 0.0;
    return true;
}

std::string ENum::literalFor(double) const {
    return {};
}
