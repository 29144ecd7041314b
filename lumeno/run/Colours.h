#pragma once

// The colour keywords of surfaces and surface objects ("BLACK" ... "ORANGE", "GLOBAL",
// "GLOBALBK", "BACKGRND", "NON", "UNKNOWN") as colour values 0x00BBGGRR and as palette indices,
// and back. Keywords are compared exactly, with letter case.

#include <cstdint>
#include <string>
#include <string_view>

// The special palette indices; 16 to 249 are free numbers that a model gives directly.
inline constexpr uint8_t paletteBackground = 252; // "BACKGRND"
inline constexpr uint8_t paletteGlobal = 253;     // "GLOBAL", the global foreground colour
inline constexpr uint8_t paletteGlobalBk = 254;   // "GLOBALBK", the global background colour
inline constexpr uint8_t paletteNone = 255;       // "NON"

// No colour: nothing is drawn, or the background stays transparent.
inline constexpr int32_t noColour = -1;

// The colour value of a keyword; "GLOBAL" and "GLOBALBK" give the current run's foreground and
// background colours of the system settings. "BACKGRND", "NON" and "UNKNOWN" give -1. Any other
// text is read as a decimal number (a word reads as 0): 0 to 255 give that entry of the display
// library's palette, other numbers -1.
int32_t colorNameToRgb(std::string_view text);
// The palette index of a keyword. Any other text is read as a decimal number: 1 to 249 stand as
// they are, a text of only blanks and zeros (the empty one too) gives 0, and everything else
// ("BGRAY", "ORANGE" and "UNKNOWN" included) gives 253 with a non-zero `foregroundFlag`, else 254.
uint8_t colorNameToIndex(std::string_view text, int16_t foregroundFlag);
// The keyword of one of the sixteen palette colours or of "ORANGE"; "NON" for any other value,
// the colour of "BGRAY" too.
std::string rgbToColorName(int32_t colour);
