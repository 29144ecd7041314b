#pragma once

// What the time and the date template share: a standard value text and a format type.

#include "lumeno/elements/Device.h"

#include <string>
#include <string_view>

class TimeDateDevice : public Device {
public:
    // Unknown names are ignored; "Modus" is reported as not supported. Answers 0.
    int setAttr(std::string_view name, std::string_view value);

    std::string defaultText;
    int16_t type = 0;

protected:
    // The element's tag in the model ("ETIM") and its class name in reports ("ETim").
    TimeDateDevice(const char* tag, const char* kindName) : tag_(tag), kindName_(kindName) {}

    void checkOwn() override;
    void copyTo(TimeDateDevice& copy) const;

private:
    const char* tag_;
    const char* kindName_;
};
