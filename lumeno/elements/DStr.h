#pragma once

// The string template: the text length and the standard text of a string element.

#include "lumeno/elements/Device.h"

#include <string>
#include <string_view>

class DStr : public Device {
public:
    // Unknown names are ignored. Answers 0.
    int setAttr(std::string_view name, std::u16string_view value);

    Device* clone() const override;
    int16_t getType() const override { return 3; }

    int32_t maxChar = 0;
    std::u16string defaultText;

protected:
    void checkOwn() override;
};

// A new empty string template at the end of the run's chain.
DStr* newDStr();
