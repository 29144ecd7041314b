#pragma once

// What a connection offers that takes a text element's bytes as the controller keeps them, ended
// by their length rather than by their first zero: a text of 16-bit characters holds zeros. The
// value interface hands such a text to a connection that offers it, and to any other its bytes up
// to their first zero.

#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <string_view>

class TextWriting {
public:
    // The element takes at most its size of the bytes; what they leave of it becomes zeros. 0
    // written, -1 not.
    virtual int32_t writeText(const comm_element& element, std::string_view bytes) = 0;

protected:
    ~TextWriting() = default;
};
