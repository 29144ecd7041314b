#pragma once

// The enciphered form of the model file: the text, filled up with zero bytes to whole 8-byte
// blocks and enciphered with DES, followed by a 40-byte trailer whose five blocks, combined by
// exclusive or, are the key. The reader deciphers the whole file, trailer included, and cuts the
// text 40 bytes before the end. This hides the model from a casual look and protects nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t modelTrailerLength = 40;

// True for a plain model file: "<?xml version=" stands somewhere before the first zero byte.
bool isPlainModelText(std::string_view bytes);

// The text of an enciphered model file, up to its first zero byte; nothing when the file is
// shorter than the trailer.
std::optional<std::string> decipherModelText(std::string_view fileBytes);

// The enciphered file of `text` under the key that `trailer` (40 bytes) gives.
std::optional<std::string> encipherModelText(std::string_view text, std::string_view trailer);
