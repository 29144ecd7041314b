#include "lumeno/codegen/EmbDisplay.h"

#include "lumeno/plugin/RunBinding.h"
#include "platform/Numbers.h"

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

EmbDisplays& runEmbDisplays() {
    return RunBinding<EmbDisplays>::currentPart();
}
