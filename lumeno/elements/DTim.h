#pragma once

// The time template: standard value and format type of a time element.

#include "lumeno/elements/TimeDateDevice.h"

class DTim : public TimeDateDevice {
public:
    DTim() : TimeDateDevice("ETIM", "ETim") {}

    Device* clone() const override;
    int16_t getType() const override { return 4; }
};

// A new empty time template at the end of the run's chain.
DTim* newDTim();
