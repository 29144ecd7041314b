/*
 * Holds no state itself: the functions reach the current run's record through modeState(), so
 * calling them needs a bound run.
 */
#include "lumeno/plugin/ModeFlags.h"

#include "lumeno/plugin/RunBinding.h"

#include <utility>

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

// There is one slot, no queue: a second request before the fetch replaces the first, and code 0
// withdraws it.
void requestModusChange(int16_t code) {
    modeState().modusChangeRequest = code;
}

int16_t takeModusChangeRequest() {
    return std::exchange(modeState().modusChangeRequest, int16_t{0});
}

ModeState& modeState() {
    return RunBinding<ModeState>::current();
}
