#pragma once

// The picture size given after --size: "WxH", two whole decimal numbers that a bitmap may have.

#include "platform/DcTypes.h"

#include <optional>
#include <string>
#include <string_view>

// The size, or none for a text that is not two such numbers or a size beyond the bitmap limits.
std::optional<platform::Size> parseSizeArgument(std::string_view text);

// What a size must be, for the message of a refused one.
std::string sizeArgumentRule();
