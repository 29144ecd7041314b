#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

// A signal handler has no context of its own: the note is process-wide by necessity.
std::atomic<bool> requested{false};

void onTermination(int) {
    requested.store(true);
}

} // namespace

void catchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void releaseTerminationSignals() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

bool terminationRequested() {
    return requested.load();
}

} // namespace platform
