/*
 * Translates colour texts by one keyword table, searched from the top. The two global keywords are
 * handled before the table because their values come from the system settings, and a text that is
 * no keyword falls through to being read as a number. The way back from a value uses the table's
 * first rows and ORANGE.
 */
#include "lumeno/run/Colours.h"

#include "lumeno/run/SystemSettings.h"
#include "pagora/Pagora.h"
#include "platform/Numbers.h"

#include <optional>

namespace {

struct ColourKeyword {
    std::string_view name;
    int32_t colour;
    // Nothing for the keywords without an index of their own.
    std::optional<uint8_t> index;
};

// The sixteen palette colours come first, in palette order: the way back from a colour value takes
// the first row that has it.
constexpr ColourKeyword colourKeywords[] = {
    {"BLACK", 0x000000, 0},
    {"BLUE", 0x7F0000, 1},
    {"GREEN", 0x007F00, 2},
    {"CYAN", 0x7F7F00, 3},
    {"RED", 0x00007F, 4},
    {"MAGENTA", 0x7F007F, 5},
    {"BROWN", 0x007F7F, 6},
    {"LGRAY", 0xC0C0C0, 7},
    {"DGRAY", 0x7F7F7F, 8},
    {"LBLUE", 0xFF0000, 9},
    {"LGREEN", 0x00FF00, 10},
    {"LCYAN", 0xFFFF00, 11},
    {"LRED", 0x0000FF, 12},
    {"LMAGENTA", 0xFF00FF, 13},
    {"YELLOW", 0x00FFFF, 14},
    {"WHITE", 0xFFFFFF, 15},
    {"BGRAY", 0xE0E0E0, {}},
    {"ORANGE", 0x0590FF, {}},
    {"BACKGRND", noColour, paletteBackground},
    {"NON", noColour, paletteNone},
    {"UNKNOWN", noColour, {}},
};
// Must match the number of palette rows at the head of the table. The loop in rgbToColorName stops
// here, so BGRAY is not found and 0xE0E0E0 gives "NON".
constexpr std::size_t paletteKeywordCount = 16;

const ColourKeyword* findColourKeyword(std::string_view text) {
    for (const ColourKeyword& keyword : colourKeywords) {
        if (keyword.name == text) {
            return &keyword;
        }
    }
    return nullptr;
}

// True for the empty text too, as find_first_not_of then finds nothing.
bool isBlanksAndZeros(std::string_view text) {
    return text.find_first_not_of(" 0") == std::string_view::npos;
}

} // namespace

int32_t colorNameToRgb(std::string_view text) {
    if (text == "GLOBAL") {
        return static_cast<int32_t>(systemSettings().foregroundColor);
    }
    if (text == "GLOBALBK") {
        return static_cast<int32_t>(systemSettings().backgroundColor);
    }
    if (const ColourKeyword* keyword = findColourKeyword(text)) {
        return keyword->colour;
    }
    // The palette has no entry below 0 either.
    const int32_t number = platform::atoiC(text);
    // The check comes before the narrowing to 16 bits, where a large number such as 65537 would
    // turn into 1.
    if (number < 0 || number > 255) {
        return noColour;
    }
    return html_getColor(static_cast<int16_t>(number));
}

uint8_t colorNameToIndex(std::string_view text, int16_t foregroundFlag) {
    if (text == "GLOBAL") {
        return paletteGlobal;
    }
    if (text == "GLOBALBK") {
        return paletteGlobalBk;
    }
    const ColourKeyword* keyword = findColourKeyword(text);
    if (keyword != nullptr && keyword->index) {
        return *keyword->index;
    }
    // A keyword without an index, such as ORANGE, skips the number reading and takes the global
    // fallback.
    if (keyword == nullptr) {
        const int32_t number = platform::atoiC(text);
        // The upper limit keeps numbers off the special indices: "249" stays 249, while "253"
        // falls to the fallback chosen by foregroundFlag.
        if (number >= 1 && number <= 249) {
            return static_cast<uint8_t>(number);
        }
        // Tells a real zero from a word, since both read as 0: "00" gives 0, "abc" the fallback.
        if (isBlanksAndZeros(text)) {
            return 0;
        }
    }
    return foregroundFlag != 0 ? paletteGlobal : paletteGlobalBk;
}

std::string rgbToColorName(int32_t colour) {
    for (std::size_t i = 0; i < paletteKeywordCount; ++i) {
        if (colourKeywords[i].colour == colour) {
            return std::string(colourKeywords[i].name);
        }
    }
    // The table has an ORANGE row, so the pointer is not null.
    if (const ColourKeyword* orange = findColourKeyword("ORANGE"); orange->colour == colour) {
        return std::string(orange->name);
    }
    return "NON";
}
