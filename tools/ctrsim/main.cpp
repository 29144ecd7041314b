// The simulated controller as a program: makes a pseudo-terminal, prints its device name and
// acknowledges requests on it until it is interrupted.

#include "tools/ctrsim/ControllerSim.h"

#include <csignal>
#include <cstdio>

int main() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ctrsim::Bytes memory(4096);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        memory[i] = static_cast<uint8_t>(i * 7);
    }
    ctrsim::Controller controller(ctrsim::standardController(memory));
    if (controller.devicePath().empty()) {
        std::fprintf(stderr, "ctrsim: no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", controller.devicePath().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    return 0;
}
