#pragma once

// Small conversions and checks of the model's texts that elements, modules, templates and surface
// objects share: widening 8-bit texts, the "%#<code>" character codes that let a model write
// characters its editor cannot type, the katakana codes of the target's fonts, and the check of text
// keys against the language store.

#include <string>
#include <string_view>

// The 8-bit text read in the code page (Windows-1252): 0x80 is the euro sign.
std::u16string string2wstring(std::string_view text);

// Every "%#" followed by one or more decimal digits becomes the single character of that decimal
// code; a "%#" without a digit stays as written.
std::u16string replaceCharCodes(std::u16string_view text);

// The character as the target's fonts hold it: katakana U+30A0..U+30FF lie 0x2900 lower, and the
// half-width forms U+FF65..U+FF9F take the place of their full-width twins there; every other
// character stays.
char16_t katakanaReplace(char16_t c);

// Appends the UTF-8 bytes of one code unit as the target and the files written for it keep them:
// the katakana replacement first, and as many bytes as that code needs (one to three, no
// overlong form); a surrogate is encoded by itself.
void appendTargetUtf8(char16_t c, std::string& out);

// Reports message 111 under `context` when a language store is loaded, the text holds "RTXT" (it
// names a text of the store) and no section of the store knows it.
void checkRtxt(std::u16string_view text, std::string_view context);
