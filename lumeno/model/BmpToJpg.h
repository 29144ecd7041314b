#pragma once

// The picture export's JPG copies of BMP pictures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The kind of a controller picture, which is never converted.
inline constexpr int16_t controllerPictureKind = 17;

// The JPG name beside a BMP picture: a trailing ".bmp" in any letter case becomes ".jpg", and
// nothing else of the name changes. Nothing for a name without that ending.
std::optional<std::string> jpgPathOf(std::string_view bmpPath);

// While the picture export runs, writes the JPG copy of the BMP picture `path` (environment
// references expanded, relative to the project folder) beside it; nothing for a controller picture
// (kind 17) or in other modes. A picture that cannot be read or written raises run-time
// message 10024 naming it.
void convertBmpToJpg(std::string_view path, int16_t pictureKind);
