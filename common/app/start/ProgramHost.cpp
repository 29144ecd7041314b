#include "common/app/start/ProgramHost.h"

#include "platform/TerminationSignals.h"

void ProgramHost::requestQuit(int exitCode) {
    program_.quitProgram(exitCode);
}

// The program catches the signals: its note of them is the one to read, whatever copy of the
// platform layer the library holds.
bool ProgramHost::endRequested() {
    return platform::terminationRequested();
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
