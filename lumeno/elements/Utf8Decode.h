#pragma once

// The controller's UTF-8, as its string values arrive in the data block: one- to three-byte
// sequences, each one UTF-16 character. Four-byte sequences have no place in the controller's
// character set.

#include <cstddef>
#include <cstdint>
#include <span>

// The replacement character for a sequence that is cut or broken.
inline constexpr char16_t utf8ReplacementCharacter = 0xFFFD;

// Decodes the character at the start of `bytes` into `out` and answers the number of bytes used.
// A sequence cut by the end of `bytes`, a lead byte that starts no one- to three-byte sequence and
// a lead byte without its continuation bytes give U+FFFD; they use the lead byte and the
// continuation bytes that follow it. Nothing beyond `bytes` is read; empty `bytes` use none.
std::size_t decodeUtf8Char(std::span<const uint8_t> bytes, char16_t& out);

// Decodes characters of `text` into `out` until `out` is full, a zero byte ends the text or the
// bytes run out; no terminator is written. Answers the number of characters written.
std::size_t decodeUtf8(std::span<const uint8_t> text, std::span<char16_t> out);
