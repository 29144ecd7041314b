#pragma once

// The controller's UTF-8, as string values and text initialisers are written for it. Katakana
// become the target's own codes first, and the number of bytes follows that code, so that a
// character never takes more bytes than its code needs (no overlong form) and the texts'
// lengths agree wherever they are counted.

#include <string>
#include <string_view>

// Appends the one to three bytes of `c` to `out`.
void encodeUtf8Char(char16_t c, std::string& out);
// Writes the UTF-8 bytes of `text` into `out` (no terminating zero).
void encodeUtf8(std::u16string_view text, std::string& out);
