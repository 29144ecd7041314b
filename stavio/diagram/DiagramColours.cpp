/*
 * Turns the colour texts of a diagram into colour values. Numbers index the palette and names are
 * looked up in the colour table, both held by the library of the current run, while empty and
 * reserved texts take the colours of the diagram's root.
 */
#include "stavio/diagram/DiagramColours.h"

#include "platform/Files.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/DomText.h"

// Values hold red in the lowest byte, then green, then blue, so 0x0000FF is light red.
std::map<std::u16string, platform::Color, std::less<>> diagramColourNames() {
    return {
        {u"BLACK", 0x000000},  {u"RED", 0x00007F},      {u"GREEN", 0x007F00}, {u"BROWN", 0x007F7F},
        {u"BLUE", 0x7F0000},   {u"MAGENTA", 0x7F007F},  {u"CYAN", 0x7F7F00},  {u"LGRAY", 0xC0C0C0},
        {u"BGRAY", 0xE0E0E0},  {u"DGRAY", 0x7F7F7F},    {u"LRED", 0x0000FF},  {u"LBLUE", 0xFF0000},
        {u"LGREEN", 0x00FF00}, {u"LMAGENTA", 0xFF00FF}, {u"LCYAN", 0xFFFF00}, {u"YELLOW", 0x00FFFF},
        {u"WHITE", 0xFFFFFF},  {u"ORANGE", 0x0590FF},   {u"NON", 0xFFFFFFFF},
    };
}

DiagramPalette readDiagramPalette(const std::filesystem::path& file) {
    DiagramPalette palette{};
    // Only the colour table after the headers: a FIFO or a device there is not waited for.
    constexpr std::size_t headers = 54;
    const platform::FileContent table = platform::readFileHead(file, headers + 4 * palette.size());
    // Only whole entries count: a file of 65 bytes fills entries 0 and 1, which end at byte 62,
    // and leaves entry 2 black.
    for (std::size_t i = 0; i < palette.size() && headers + 4 * i + 4 <= table.bytes.size(); ++i) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(table.bytes[headers + 4 * i + k]); };
        palette[i] = platform::rgb(at(2), at(1), at(0));
    }
    return palette;
}

platform::Color colorFromText(std::u16string_view text, const DiagramRoot& root) {
    if (text.empty()) {
        return root.bkColour;
    }
    if (isAllDigits(text)) {
        const std::int32_t n = wideToLong(text);
        return n >= 0 && n <= 249 ? diagramLibrary().palette[static_cast<std::size_t>(n)] : 0;
    }
    if (text == u"GLOBAL") {
        return root.globalColour;
    }
    // Tested before the table, so "NON" gives the background and not its table value.
    if (text == u"GLOBALBK" || text == u"NON" || text == u"UNKNOWN") {
        return root.bkColour;
    }
    const auto& names = diagramLibrary().colourNames;
    const auto found = names.find(text);
    return found != names.end() ? found->second : 0;
}
