#pragma once

// The one place where texts change their encoding. Narrow texts of the system are Windows-1252
// bytes, wide texts are UTF-16 in char16_t; UTF-8 is only what Linux, wxWidgets and Pango see.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 <-> UTF-16. The five bytes that the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same number, as Windows does, so every byte
// survives a round trip. Characters outside the code page become `replacement`.
std::u16string windows1252ToUtf16(std::string_view text);
std::string utf16ToWindows1252(std::u16string_view text, char replacement = '?');

// UTF-8 <-> UTF-16. Broken UTF-8 sequences and lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// Where the first sequence starts that is no well-formed UTF-8; nothing when the text is UTF-8.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

std::string windows1252ToUtf8(std::string_view text);
std::string utf8ToWindows1252(std::string_view text, char replacement = '?');

// UTF-16 little-endian byte streams. Decoding drops a leading byte-order mark and ignores an odd
// last byte.
constexpr std::string_view utf16LeBom{"\xFF\xFE", 2};
bool startsWithUtf16LeBom(std::string_view bytes);
std::u16string decodeUtf16Le(std::string_view bytes);
std::string encodeUtf16Le(std::u16string_view text, bool withBom);

// Whole UTF-16LE files, with or without a byte-order mark. Writing replaces the file atomically.
std::optional<std::u16string> readUtf16LeFile(const std::filesystem::path& path);
bool writeUtf16LeFile(const std::filesystem::path& path, std::u16string_view text, bool withBom);

} // namespace platform
