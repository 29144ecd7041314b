#include "lumeno/plugin/ModeFlags.h"

#include "lumeno/plugin/RunBinding.h"

uint16_t modeFlags() {
    return modeState().ModeFlags;
}

bool hasMode(uint16_t bits) {
    return (modeState().ModeFlags & bits) != 0;
}

void setModeFlag(uint16_t bits) {
    modeState().ModeFlags |= bits;
}

const std::string& commandPath() {
    return modeState().commandPath;
}

void setCommandPath(std::string_view path) {
    modeState().commandPath.assign(path);
}

ModeLanguageLinks& modeLanguageLinks() {
    return modeState().links;
}

ModeState& modeState() {
    return RunBinding<ModeState>::currentPart();
}
