#include "lumeno/codegen/EmbDisplay.h"

#include "lumeno/plugin/RunBinding.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

int32_t hexValue(const std::string& value) {
    unsigned int number = 0;
    std::sscanf(value.c_str(), "%x", &number);
    return static_cast<int32_t>(number);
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
    for (const auto& [key, member] : numbers) {
        if (name == key) {
            this->*member = platform::atoiC(value);
            return;
        }
    }
    if (name == "BKCOL") {
        bkCol = hexValue(value);
    } else if (name == "FGCOL") {
        fgCol = hexValue(value);
    } else if (name == "FBM_PATH") {
        fbmPath = value;
    } else if (name == "FontAssigns") {
        fontAssigns = value;
    }
}

EmbDisplay& registerEmbDisplay(EmbDisplay display) {
    EmbDisplays& displays = runEmbDisplays();
    EmbDisplay& kept = displays.list.emplace_front(std::move(display));
    if (!kept.getOwner()) {
        displays.system = &kept;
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
    constexpr std::size_t fontCount = 6;
    std::vector<std::string> names(fontCount);
    std::size_t start = 0;
    while (start <= fontAssigns.size()) {
        std::size_t end = fontAssigns.find(',', start);
        if (end == std::string_view::npos) {
            end = fontAssigns.size();
        }
        std::string_view token = fontAssigns.substr(start, end - start);
        token.remove_prefix(std::min(token.find_first_not_of(' '), token.size()));
        if (token.size() >= 2 && token[0] >= 'A' && token[0] < static_cast<char>('A' + fontCount) && token[1] == '=') {
            std::string& name = names[static_cast<std::size_t>(token[0] - 'A')];
            name.assign(token.substr(2));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        }
        start = end + 1;
    }
    return names;
}

std::vector<std::string> customFontNames() {
    const std::list<EmbDisplay>& definitions = embDisplayList();
    return fontAssignNames(definitions.empty() ? std::string_view()
                                               : std::string_view(definitions.front().fontAssigns));
}

EmbDisplays& runEmbDisplays() {
    return RunBinding<EmbDisplays>::current();
}

std::optional<int16_t> EmbDisplays::textLength() const {
    if (!system) {
        return std::nullopt;
    }
    return static_cast<int16_t>(system->textLen);
}

std::optional<int16_t> EmbDisplays::charWidth() const {
    if (list.empty()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(list.front().cx);
}
