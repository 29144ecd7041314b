/*
 * Holds display definitions and the numbered copies made from them, and turns a definition into
 * text for the generated controller files. Attributes are parsed into plain fields first;
 * registering then moves the definition into the run's list, and the size check and the writers
 * work on those fields. The lists belong to the run's EmbDisplays object, which the free functions
 * reach through runEmbDisplays. Because new entries go to the front, the font names and the
 * character width come from the definition registered last, while the text length follows the
 * separate `current` pointer.
 */
#include "lumeno/codegen/EmbDisplay.h"

#include "interfaces/PagoraDisplay.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr int sizeNotMultiple = 114;
constexpr std::size_t fontCount = 6;

// A colour is hexadecimal only when it says so with an "x" ("0xFF00"); "255" is decimal.
int32_t colourValue(const std::string& value) {
    if (value.find_first_of("xX") == std::string::npos) {
        return platform::atoiC(value);
    }
    unsigned int number = 0;
    // The %x conversion accepts the "0x" prefix, so "0xFF00" gives 65280. If no hexadecimal number
    // can be read, as in "x12", the result stays 0.
    std::sscanf(value.c_str(), "%x", &number);
    return static_cast<int32_t>(number);
}

// The font names of "A=Arial, C=Courier" by letter, as written; letters without one stay empty.
std::vector<std::string> assignedFonts(std::string_view fontAssigns) {
    std::vector<std::string> names(fontCount);
    std::size_t start = 0;
    // The last token sets `start` to one past the size, which ends the loop. A trailing comma
    // gives one more token that is empty, and the length test below drops it.
    while (start <= fontAssigns.size()) {
        std::size_t end = fontAssigns.find(',', start);
        if (end == std::string_view::npos) {
            end = fontAssigns.size();
        }
        std::string_view token = fontAssigns.substr(start, end - start);
        // A token of blanks alone makes the search return npos; the minimum limits that to the
        // token's length, as remove_prefix must not go beyond it.
        token.remove_prefix(std::min(token.find_first_not_of(' '), token.size()));
        // The letter selects the slot: "C=Courier" fills index 2. Only leading blanks were
        // removed, so trailing ones remain part of the name, and a later assignment to the same
        // letter replaces an earlier one.
        if (token.size() >= 2 && token[0] >= 'A' && token[0] < static_cast<char>('A' + fontCount) && token[1] == '=') {
            names[static_cast<std::size_t>(token[0] - 'A')].assign(token.substr(2));
        }
        start = end + 1;
    }
    return names;
}

} // namespace

void EmbDisplay::setAttribute(const std::string& name, const std::string& value) {
    const std::pair<const char*, int32_t EmbDisplay::*> numbers[] = {
        {"SX", &EmbDisplay::sx},           {"SY", &EmbDisplay::sy},
        {"NX", &EmbDisplay::nx},           {"NY", &EmbDisplay::ny},
        {"CX", &EmbDisplay::cx},           {"CY", &EmbDisplay::cy},
        {"BH", &EmbDisplay::bh},           {"ExpBmp", &EmbDisplay::expBmp},
        {"Zoom", &EmbDisplay::zoom},       {"FKEYS", &EmbDisplay::fkeys},
        {"CURKEYS", &EmbDisplay::curkeys}, {"BitsPerPixel", &EmbDisplay::bitsPerPixel},
        {"TEXTLEN", &EmbDisplay::textLen},
    };
    // Numeric attributes are matched first through the table of member pointers; a new one needs
    // just a field and a table row.
    for (const auto& [key, member] : numbers) {
        if (name == key) {
            this->*member = platform::atoiC(value);
            return;
        }
    }
    if (name == "BKCOL") {
        bkCol = colourValue(value);
    } else if (name == "FGCOL") {
        fgCol = colourValue(value);
    } else if (name == "FBM_PATH") {
        fbmPath = value;
    } else if (name == "FontAssigns") {
        fontAssigns = value;
        const std::vector<std::string> fonts = assignedFonts(value);
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            // Letters without a name are passed over, so no empty face name reaches the library.
            if (!fonts[i].empty()) {
                setCustomFont(static_cast<int32_t>(i), fonts[i].c_str());
            }
        }
    }
}

// The owner is copied along with the settings. The number -1 leaves the result of maxNumber
// unchanged until a real number is given.
EmbDisplay EmbDisplay::numberedCopy() const {
    EmbDisplay copy = *this;
    copy.number = -1;
    copy.fontAssigns.clear();
    copy.context.clear();
    return copy;
}

bool EmbDisplay::checkSize() const {
    bool sound = true;
    // The test for 0 has to come before the remainder, which would otherwise divide by 0. A height
    // of 64 with cells of 8 passes; 60 is reported.
    if (cy == 0 || sy % cy != 0) {
        errHandler().sendMessage("EMB_HMI", context, sizeNotMultiple);
        sound = false;
    }
    if (cx == 0) {
        // The columns are the width divided by it.
        errHandler().sendMessage("EMB_HMI: CX has to be above 0", context, ErrHandler::freeText);
        sound = false;
    }
    return sound;
}

void EmbDisplay::writeDefines(std::string& header) const {
    header += "\r\n";
    header += platform::formatC("#define CHARSIZE_Y\t%d\r\n", static_cast<int>(cy));
    // The count is part of the macro's name: the run-time tests it with #ifdef.
    if (cy != 0) {
        header += platform::formatC("#define MAXLINES%d\t1\r\n", static_cast<int>(sy / cy));
    }
    // The division drops the remainder: a width of 128 with cells of 6 gives MAXCOLUMNS21. A width
    // that is no multiple is not reported by checkSize.
    if (cx != 0) {
        header += platform::formatC("#define MAXCOLUMNS%d\t1\r\n", static_cast<int>(sx / cx));
    }
    header += platform::formatC("#define NUMCURKEYS\t%d\r\n", static_cast<int>(curkeys));
    header += platform::formatC("#define NUMFKEYS\t%d\r\n", static_cast<int>(fkeys));
}

void EmbDisplay::writeConstants(std::string& file, bool embeddedHmi) const {
    if (!embeddedHmi) {
        return;
    }
    // Unlike the macros of writeDefines, the two counts are written even for a cell size of 0,
    // with the value 0.
    const std::pair<const char*, int32_t> constants[] = {
        {"DispSizeX", sx},
        {"DispSizeY", sy},
        {"dis_zero_x", nx},
        {"dis_zero_y", ny},
        {"CharSizeX", cx},
        {"CharSizeY", cy},
        {"maxlines", cy != 0 ? sy / cy : 0},
        {"maxcolumns", cx != 0 ? sx / cx : 0},
    };
    file += "\r\n";
    for (const auto& [name, value] : constants) {
        file += platform::formatC("QL_CONST short QL_MROM %s = %d;\r\n", name, static_cast<int>(value));
    }
    file += "\r\n";
}

void EmbDisplay::writeIoLines(std::string& file) {
    file += "\r\n\r\n";
}

// The owner must be set before this call, as it decides whether the display becomes the system's.
// A later definition without owner takes over both pointers. They stay valid as more displays are
// added, because a std::list does not move its elements.
EmbDisplay& registerEmbDisplay(EmbDisplay display) {
    EmbDisplays& displays = runEmbDisplays();
    EmbDisplay& kept = displays.list.emplace_front(std::move(display));
    if (!kept.getOwner()) {
        displays.system = &kept;
        displays.current = &kept;
    }
    return kept;
}

const std::list<EmbDisplay>& embDisplayList() {
    return runEmbDisplays().list;
}

const EmbDisplay* globalEmbDisplay() {
    return runEmbDisplays().system;
}

std::vector<std::string> fontAssignNames(std::string_view fontAssigns) {
    std::vector<std::string> names = assignedFonts(fontAssigns);
    for (std::string& name : names) {
        // Only the letters A to Z change; other bytes of the name stay as they are, whatever the
        // locale.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    }
    return names;
}

EmbDisplay& EmbDisplays::addDisplay(EmbDisplay display) {
    return displays.emplace_front(std::move(display));
}

int32_t EmbDisplays::maxNumber() const {
    int32_t largest = -1;
    for (const EmbDisplay& display : displays) {
        largest = std::max(largest, display.number);
    }
    return largest;
}

bool EmbDisplays::checkAll() const {
    bool sound = true;
    for (const EmbDisplay& definition : list) {
        // checkSize stands on the left so that it runs for every definition; the other way round,
        // the first failure would suppress the later reports.
        sound = definition.checkSize() && sound;
    }
    return sound;
}

std::vector<std::string> customFontNames() {
    const std::list<EmbDisplay>& definitions = embDisplayList();
    return fontAssignNames(definitions.empty() ? std::string_view()
                                               : std::string_view(definitions.front().fontAssigns));
}

EmbDisplays& runEmbDisplays() {
    return RunBinding<EmbDisplays>::current();
}

// No value means that no display is current, which differs from a display whose text length is 0.
std::optional<int16_t> EmbDisplays::textLength() const {
    if (!current) {
        return std::nullopt;
    }
    return static_cast<int16_t>(current->textLen);
}

std::optional<int16_t> EmbDisplays::charWidth() const {
    if (list.empty()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(list.front().cx);
}
