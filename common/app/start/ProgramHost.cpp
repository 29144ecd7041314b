#include "common/app/start/ProgramHost.h"

void ProgramHost::requestQuit(int exitCode) {
    if (calls_.quit) {
        calls_.quit(exitCode);
    }
}

void ProgramHost::placePrintPreview(const platform::Rect& place) {
    if (calls_.placePrintPreview) {
        calls_.placePrintPreview(place);
    }
}

bool ProgramHost::isOnline() {
    return calls_.online && calls_.online();
}
