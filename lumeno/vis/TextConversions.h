#pragma once

// Small conversions of model texts that the surface objects and the model's other classes share.

#include <string>
#include <string_view>

// Every byte widened to one character (0 to 255).
std::u16string string2wstring(std::string_view text);

// Every "%#" followed by decimal digits becomes the one character of that decimal code (modulo
// 0x10000); a "%#" without a digit stays as it is.
std::u16string replaceCharCodes(std::u16string_view text);

// A text that names a language text by "RTXT" must name one that the loaded text store knows;
// otherwise message 111 under `context`. Nothing happens while no texts are loaded.
void checkRtxt(std::u16string_view text, std::string_view context);
