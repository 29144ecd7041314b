#pragma once

// The date template: standard value and format type of a date element.

#include "lumeno/elements/TimeDateDevice.h"

class DDat : public TimeDateDevice {
public:
    DDat() : TimeDateDevice("EDAT", "EDat") {}

    Device* clone() const override;
    int16_t getType() const override { return 5; }
};

// A new empty date template at the end of the run's chain.
DDat* newDDat();
