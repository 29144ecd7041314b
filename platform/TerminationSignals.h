#pragma once

// SIGTERM and SIGINT as a request to end: the handler only notes it, and the program's main loop
// asks and ends as its own close command would.

namespace platform {

void catchTerminationSignals();
// Gives both signals their default action back: from then on they end the process at once.
void releaseTerminationSignals();
// Whether a termination signal came since the catching began.
bool terminationRequested();

} // namespace platform
