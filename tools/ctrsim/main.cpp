// The simulated controller as a program: makes a pseudo-terminal, prints its device name and
// acknowledges requests on it until it is interrupted.
//
//   ctrsim [--response MS] [--late CMD1:MS]
//
// --response: every request is answered MS milliseconds after it arrived.
// --late: a request with command CMD1 is answered MS milliseconds late, unless it repeats the
//         request before it; the library's repeats then meet a controller that answers both.

#include "tools/ctrsim/ControllerSim.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

std::optional<int> number(std::string_view text, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

int usage() {
    std::fprintf(stderr, "usage: ctrsim [--response MS] [--late CMD1:MS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    constexpr int maxDelayMs = 60000;
    int responseMs = 0;
    std::optional<int> lateCommand;
    int lateMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const std::string_view value = argv[++i];
        if (option == "--response") {
            const std::optional<int> ms = number(value, maxDelayMs);
            if (!ms) {
                return usage();
            }
            responseMs = *ms;
        } else if (option == "--late") {
            const std::size_t colon = value.find(':');
            if (colon == std::string_view::npos) {
                return usage();
            }
            lateCommand = number(value.substr(0, colon), 255);
            const std::optional<int> ms = number(value.substr(colon + 1), maxDelayMs);
            if (!lateCommand || !ms) {
                return usage();
            }
            lateMs = *ms;
        } else {
            return usage();
        }
    }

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
    if (lateCommand) {
        controller.setDelay(ctrsim::lateAcknowledge(static_cast<uint8_t>(*lateCommand), lateMs, responseMs));
    } else if (responseMs > 0) {
        controller.setDelay([responseMs](const ctrsim::Request&) { return responseMs; });
    }
    std::printf("%s\n", controller.devicePath().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    return 0;
}
