#pragma once

// The numeric template: display width, decimals, unit, value, alarm and graphic ranges, standard
// value and step.

#include "lumeno/elements/Device.h"

#include <string>
#include <string_view>

class DNum : public Device {
public:
    // Unknown names are ignored. Answers 0.
    int setAttr(std::string_view name, std::u16string_view value);

    Device* clone() const override;
    int16_t getType() const override { return 1; }

    int32_t digits = 0;
    int32_t dez = 0;
    std::u16string unit;
    double alarm1Low = 0.0;
    double alarm1High = 0.0;
    double alarm2Low = 0.0; // the graphic (display scale) range
    double alarm2High = 0.0;
    double low = 0.0;
    double high = 0.0;
    double defaultValue = 0.0;
    // Negative when none was given.
    double step = -1.0;

protected:
    void checkOwn() override;
};

// A new empty numeric template at the end of the run's chain.
DNum* newDNum();
