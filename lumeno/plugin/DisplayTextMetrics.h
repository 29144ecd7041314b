#pragma once

// What the text store needs of the model's embedded displays. The displays are read by a layer
// above the texts, which answers through this interface.

#include <cstdint>
#include <optional>

class DisplayTextMetrics {
public:
    virtual ~DisplayTextMetrics() = default;
    // The text length setting of the current display; none without one.
    virtual std::optional<int16_t> textLength() const = 0;
    // The character width of the newest display; none while there is none.
    virtual std::optional<int16_t> charWidth() const = 0;
};
