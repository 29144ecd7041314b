#pragma once

// Telling apart why Bitmap::load failed, for a caller that reports a picture refused for its size
// otherwise than a missing or damaged one.

#include <string_view>

namespace platform {

// Whether `loadError`, as Bitmap::load gives it, says that the picture is there and readable but
// larger than a Bitmap may be.
bool isSizeRefusal(std::string_view loadError);

} // namespace platform
