#pragma once

// SIGTERM and SIGINT as a request to end: the handler only notes it, and the program's main loop
// asks and ends as its own close command would.

namespace platform {

void catchTerminationSignals();
// Whether a termination signal came since the catching began.
bool terminationRequested();

} // namespace platform
