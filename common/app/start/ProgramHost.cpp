#include "common/app/start/ProgramHost.h"

void ProgramHost::requestQuit(int exitCode) {
    program_.quitProgram(exitCode);
}

void ProgramHost::placePrintPreview(const platform::Rect& place) {
    program_.placePrintPreview(place);
}

bool ProgramHost::isOnline() {
    return program_.controllerOnline();
}

void ProgramHost::handlePendingMessage() {
    program_.handleProgressAhead();
}
