// The simulated controller as a program: makes a pseudo-terminal, prints its device name and
// acknowledges requests on it until it is interrupted.
//
//   ctrsim [--response MS] [--late CMD1:MS]
//   ctrsim --serial [--mf 0|1] [--style 1|2] [--fault KIND:CMD:COUNT]... [--response MS]
//   ctrsim --bus [--plain-display] [--protocols] [--fault KIND:CMD:COUNT]... [--response MS]
//   ctrsim --modem [--dial-answer TEXT] [--id TEXT]
//
// --serial: the serial connection's frames, answered by a controller holding the values of
//         tests/fixtures/serial-link (in the byte order of --mf, in the communication style of
//         --style); --fault: the replies to the next COUNT requests with command CMD suffer KIND:
//         drop (a byte lost), garble (a byte changed), late-ack, late-answer (a second late) or
//         noise (bytes before the reply).
// --bus:  two controllers (addresses 1 and 2) on the connection library's frames, holding the
//         values of tests/fixtures/bus; controller 2's graphic display is run-length compressed
//         unless --plain-display; --protocols: bus address 0 keeps three protocols (ProtocolStore.h).
// --modem: a modem in front of the controller: AT commands until a dial connects (or gets TEXT,
//         e.g. "NO CARRIER"), then the library's frames; command 40 answers the identification TEXT.
// --response: every request is answered MS milliseconds after it arrived.
// --late: a request with command CMD1 is answered MS milliseconds late, unless it repeats the
//         request before it; the library's repeats then meet a controller that answers both.

#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"
#include "tools/ctrsim/ModemFront.h"
#include "tools/ctrsim/ProtocolStore.h"
#include "tools/ctrsim/SerialController.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::fprintf(stderr,
                 "usage: ctrsim [--response MS] [--late CMD1:MS]\n"
                 "       ctrsim --serial [--mf 0|1] [--style 1|2] [--fault KIND:CMD:COUNT]... [--response MS]\n"
                 "       ctrsim --bus [--plain-display] [--protocols] [--fault KIND:CMD:COUNT]... [--response MS]\n"
                 "       ctrsim --modem [--dial-answer TEXT] [--id TEXT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    constexpr int maxDelayMs = 60000;
    int responseMs = 0;
    std::optional<int> lateCommand;
    int lateMs = 0;
    bool serial = false;
    bool bus = false;
    bool plainDisplay = false;
    bool protocols = false;
    int memoryFormat = 0;
    int style = 2;
    std::vector<ctrsim::Fault> faults;
    bool modem = false;
    ctrsim::ModemFront::Options modemOptions;
    std::string identification = "CTRSIM";
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--serial" || option == "--bus" || option == "--plain-display") {
            (option == "--serial" ? serial : option == "--bus" ? bus : plainDisplay) = true;
            continue;
        }
        if (option == "--modem") {
            modem = true;
            continue;
        }
        if (option == "--protocols") {
            protocols = true;
            continue;
        }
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
        } else if (option == "--mf" || option == "--style") {
            const std::optional<int> parsed = number(value, 2);
            if (!parsed || (option == "--style" && *parsed == 0)) {
                return usage();
            }
            (option == "--mf" ? memoryFormat : style) = *parsed;
        } else if (option == "--dial-answer") {
            modemOptions.dialAnswer = std::string(value);
        } else if (option == "--id") {
            identification = std::string(value);
        } else if (option == "--fault") {
            const std::size_t first = value.find(':');
            const std::size_t second = value.find(':', first == std::string_view::npos ? first : first + 1);
            if (second == std::string_view::npos) {
                return usage();
            }
            const std::optional<ctrsim::Fault::Kind> kind = ctrsim::faultKind(std::string(value.substr(0, first)));
            const std::optional<int> command = number(value.substr(first + 1, second - first - 1), 255);
            const std::optional<int> count = number(value.substr(second + 1), 1000000);
            if (!kind || !command || !count) {
                return usage();
            }
            faults.push_back({*kind, static_cast<uint8_t>(*command), *count, 1000});
        } else {
            return usage();
        }
    }
    if ((serial && bus) || (!serial && (memoryFormat != 0 || style != 2)) || (!serial && !bus && !faults.empty()) ||
        ((plainDisplay || protocols) && !bus)) {
        return usage();
    }
    if (modem && (serial || bus)) {
        return usage();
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
    ctrsim::SerialController serialController(ctrsim::demoSerialState(memoryFormat, style - 1));
    ctrsim::LibraryBus libraryBus(ctrsim::demoBusState(!plainDisplay));
    ctrsim::ProtocolStore protocolStore(ctrsim::demoProtocols());
    ctrsim::Controller controller(serial      ? serialController.handler()
                                  : protocols ? protocolStore.wrap(libraryBus.handler())
                                  : bus       ? libraryBus.handler()
                                  : modem     ? ctrsim::modemController(identification)
                                              : ctrsim::standardController(memory),
                                  serial ? ctrsim::Framing::Serial : ctrsim::Framing::Library);
    if (bus) {
        controller.setAliveHandler(libraryBus.aliveHandler());
    }
    if (modem) {
        controller.setModemFront(std::make_shared<ctrsim::ModemFront>(modemOptions));
    }
    for (const ctrsim::Fault& fault : faults) {
        controller.addFault(fault);
    }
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
