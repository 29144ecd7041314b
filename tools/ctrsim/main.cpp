// The simulated controller as a program: makes a pseudo-terminal, prints its device name and
// answers requests on it until it is interrupted. Its options and signals are in usageText.

#include "fundel/Fundel.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"
#include "tools/ctrsim/ModemFront.h"
#include "tools/ctrsim/ProjectImage.h"
#include "tools/ctrsim/ProtocolStore.h"
#include "tools/ctrsim/SerialController.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Takes the text only when it is a decimal number from its first character to its last. An empty
// text, "12x" or a number too large for an int gives null, and so does "+5", since from_chars
// knows no plus sign.
std::optional<int> number(std::string_view text, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads a minus sign, so "-3" parses and is refused here by its range. The end is
    // compared as well because the parse stops quietly at the first character that is no digit.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

// The limits and defaults named in this text (60000 ms, 1000 bytes, the default of 1000) are
// written again as numbers in main's option parsing, so a change has to be made in both places.
const char* const usageText =
    "usage: ctrsim [--link PATH] [--response MS] [--late CMD1:MS]\n"
    "       ctrsim --serial [--project DIR [--value NAME=VALUE]... [--count NAME]] [--mf 0|1] [--style 1|2]\n"
    "              [--short-answers] [--full-answers] [--fault KIND:CMD:COUNT[:AFTER[:N[:EVERY]]]]...\n"
    "              [--response MS]\n"
    "       ctrsim --bus [--plain-display] [--protocols] [--fault KIND:CMD:COUNT[:AFTER[:BYTES]]]...\n"
    "              [--response MS]\n"
    "       ctrsim --modem [--dial-answer TEXT] [--id TEXT]\n"
    "       ctrsim --help\n"
    "\n"
    "Prints the pseudo-terminal's device path as its first line, then answers on it until\n"
    "SIGINT or SIGTERM. SIGUSR1 pulls the cable, SIGUSR2 plugs it in again; each prints\n"
    "\"line down\" or \"line up\" once it holds. Without --link the cable is the one between\n"
    "port and controller: the terminal stays open, what the program sends is lost and nothing\n"
    "comes back. --link PATH keeps PATH a symbolic link to the terminal and prints PATH first;\n"
    "the cable is then a USB adapter's: pulling closes the terminal and removes PATH, so that\n"
    "the program's reads and writes fail, and plugging in makes a new terminal behind PATH.\n"
    "\n"
    "--serial alone holds the values of tests/fixtures/serial-link. With --project DIR it is\n"
    "the controller of that project: its images are laid out from DIR/struct.lst as the\n"
    "program's serial link reads them, all zero but for each --value NAME=VALUE (NAME as\n"
    "struct.lst spells it, VALUE in the element's units, a text for a STRING). It prints\n"
    "\"value NAME=VALUE\" for every element after the device path, and again for each\n"
    "element that the program's writes or parameters change. --count NAME makes the numeric\n"
    "element NAME go up by one every second from its --value (0 without one), as a counter of\n"
    "the controller does, whether the cable is plugged in or not.\n"
    "--serial prints \"cfunction N\" for each C function the program runs and \"parameter header\n"
    "LENGTH DEVICE VERSION\" for the head of each parameter set it sends. With --project it also\n"
    "prints \"parameter image HEX\", its whole parameter image, after the values at the start and\n"
    "after each piece of a parameter set, and \"parameters read\" for each fetch of them.\n"
    "--bus: two controllers (addresses 1 and 2) on the connection library's frames, holding the\n"
    "values of tests/fixtures/bus; controller 2's display is run-length compressed unless\n"
    "--plain-display; --protocols gives bus address 0 three protocols to download.\n"
    "--modem: a modem in front of the controller: AT commands until a dial connects (or answers\n"
    "TEXT, e.g. \"NO CARRIER\"), then the library's frames; command 40 answers --id.\n"
    "--mf 1: numbers most significant byte first; --style 1: the first communication style.\n"
    "--short-answers: the second style's polls get the short answer (the flag offset, three\n"
    "bytes, the status image), which brings no parameters; --full-answers: a poll's answer holds\n"
    "255 data bytes, zeros behind the image.\n"
    "--fault KIND:CMD:COUNT[:AFTER[:N[:EVERY]]]: the replies to the next COUNT requests of command\n"
    "CMD suffer KIND: drop, garble, late-ack, late-answer, late-relay, noise, forge or ignore;\n"
    "with AFTER,\n"
    "only once AFTER requests of CMD went by unharmed; with EVERY, only every EVERY-th of them\n"
    "(late-answer:18:1000000:0:1500:5: one poll in five answered 1.5 s late). Several faults of\n"
    "one command take its requests in turn: late-ack:137:1:0:1500 and late-ack:137:1:0:1700\n"
    "acknowledge a flag write's first try 1.5 s and its second 1.7 s late. late-ack sends the\n"
    "acknowledge and the answer, and late-answer the answer behind the acknowledge, N\n"
    "milliseconds late (default 1000, at most 60000), and the controller answers nothing\n"
    "meanwhile. late-relay sends the acknowledge and the answer N milliseconds late as a relay\n"
    "that holds them, while the controller answers the requests behind at once: the link's\n"
    "next try is answered before the late reply (late-relay:18:1000000:0:1500:5). noise puts four bytes before the reply,\n"
    "or with N (1 to 1000) that\n"
    "many random bytes behind the acknowledge, in front of the answer. forge (with --serial)\n"
    "puts N random bytes (default 0) and then a made-up answer there: a frame of the short\n"
    "answer's form (of the first style's with --style 1) holding the controller's flag offset,\n"
    "random values and a right check byte. ignore loses the request on its way: the controller\n"
    "neither takes nor acknowledges it. For example late-ack:18:1:0:1500 acknowledges the first\n"
    "poll 1.5 s late, and ignore:137:1000000 ignores every flag write.\n"
    "--response MS: every request is answered MS milliseconds after it arrived; --late CMD1:MS\n"
    "answers command CMD1 MS late unless it repeats the request before it.\n"
    "Exit codes: 0 after a signal or --help, 1 when it cannot start, 2 for a usage error.\n";

// Returns the exit code so that main can leave with it directly. The message goes to stderr, which
// keeps stdout for the device path and the report lines.
int usageError(const std::string& text) {
    std::fprintf(stderr, "ctrsim: %s\nTry 'ctrsim --help'.\n", text.c_str());
    return 2;
}

// Prints the project's element values, all of them or those that changed since the last time.
class ValueReport {
public:
    // Keeps a reference, so the image has to outlive the report. In main it does, because
    // projectImage is declared before report and is therefore destroyed after it.
    explicit ValueReport(const ctrsim::ProjectImage& image) : image_(image) {}

    void print(const ctrsim::SerialControllerState& state) {
        // The request handler and main's own loop both print through the same report. The lock
        // guards shown_ and printed_ and keeps the lines of one pass together.
        std::lock_guard lock(mutex_);
        for (const ctrsim::ProjectElement& element : image_.elements()) {
            const std::optional<std::string> value = image_.value(state, element);
            // An element for which the image gives no value is left out, in the first report as in
            // the later ones.
            if (!value) {
                continue;
            }
            // A path seen for the first time gets an empty text here, which is why the comparison
            // below cannot tell a new element from an empty STRING.
            std::string& last = shown_[element.path];
            // printed_ forces a line for each element with a value in the first pass. Without it a
            // STRING that starts out empty would equal the fresh entry and never appear. Later, an
            // element that goes from 3 to 4 gets one line and its unchanged neighbours none.
            if (last != *value || !printed_) {
                std::printf("value %s=%s\n", element.path.c_str(), value->c_str());
                last = *value;
            }
        }
        printed_ = true;
        // A pipe or file makes stdout fully buffered, so a reader waiting for these lines would
        // not see them without the flush.
        std::fflush(stdout);
    }

private:
    const ctrsim::ProjectImage& image_;
    std::mutex mutex_;
    std::map<std::string, std::string> shown_;
    bool printed_ = false;
};

// The requests that leave no value behind, as lines: a C function ("cfunction N") and the head of
// a parameter set ("parameter header LENGTH DEVICE VERSION"), which only its first piece carries.
void printRequestReport(const ctrsim::Request& request, int memoryFormat) {
    // The branches cover the two reported commands. Another command leaves through the return at
    // the end, before the flush.
    if (request.cmd1 == 70) {
        std::printf("cfunction %d\n", request.cmd2);
    } else if (request.cmd1 == 136 && request.cmd2 == 0 && request.data.size() >= 6) {
        // Reads two bytes in the byte order of the memory format. The bytes 01 02 give 258 with
        // format 1 (most significant first) and 513 with format 0. The cast to int16_t keeps the
        // sign, so FF FF is printed as -1. The last read touches bytes 4 and 5, hence the check
        // for six bytes above.
        const auto shortAt = [&](std::size_t at) {
            const uint8_t low = request.data[memoryFormat == 1 ? at + 1 : at];
            const uint8_t high = request.data[memoryFormat == 1 ? at : at + 1];
            return static_cast<int16_t>(low | high << 8);
        };
        std::printf("parameter header %d %d %d\n", shortAt(0), shortAt(2), shortAt(4));
    } else {
        return;
    }
    std::fflush(stdout);
}

// The whole parameter image as the controller holds it, in hexadecimal: what a test compares
// byte for byte, since the values alone leave out the head and the gaps between elements.
void printParameterImage(const ctrsim::SerialControllerState& state) {
    std::string hex;
    // Each byte becomes two digits, so the text never has to grow while it is filled.
    hex.reserve(2 * state.parameters.size());
    for (const uint8_t byte : state.parameters) {
        static constexpr char digits[] = "0123456789abcdef";
        // The upper four bits come first: byte 0x3A adds "3" and then "a".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    std::printf("parameter image %s\n", hex.c_str());
    std::fflush(stdout);
}

// Makes `link` a symbolic link to `device`, replacing the one before in one step, so that a
// program opening it never finds it missing half-way.
bool pointLink(const std::filesystem::path& link, const std::string& device) {
    std::filesystem::path fresh = link;
    // += extends the last name itself, where /= would add a directory level. PATH and PATH.new
    // thus lie in the same directory, which the rename below needs to stay a single step.
    fresh += ".new";
    std::error_code error;
    // A run that was cut short can leave this name behind, and creating a symbolic link fails on
    // an existing name. The removal's own result does not matter, since the next call sets error
    // anew.
    std::filesystem::remove(fresh, error);
    std::filesystem::create_symlink(device, fresh, error);
    if (!error) {
        // On POSIX a rename replaces an existing target, so PATH leads either to the old terminal
        // or to the new one at each moment.
        std::filesystem::rename(fresh, link, error);
    }
    if (error) {
        std::fprintf(stderr, "ctrsim: %s: %s\n", link.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

} // namespace

// Works in a fixed order: read the options, check how they combine, lay out the project, block the
// signals, build the handlers, plug in the first terminal, print its name, then wait for signals.
// What the controller holds lives in objects out here and not in the Controller, so it survives
// pulling and plugging the cable.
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
    // Counted from 1 as on the command line. The serial state takes it counted from 0, hence style
    // - 1 further down.
    int style = 2;
    bool shortAnswers = false;
    bool fullAnswers = false;
    std::vector<ctrsim::Fault> faults;
    bool modem = false;
    ctrsim::ModemFront::Options modemOptions;
    std::string identification = "CTRSIM";
    std::optional<std::filesystem::path> project;
    std::optional<std::filesystem::path> link;
    std::vector<std::pair<std::string, std::string>> values;
    std::optional<std::string> counted;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Acts as soon as the loop reaches it, so a wrong option behind it goes unnoticed while
        // one before it has already ended the program.
        if (option == "--help") {
            std::fputs(usageText, stdout);
            return 0;
        }
        // The nested conditional picks one of the variables themselves and not a copy of its
        // value, so the assignment sets the flag that belongs to the option.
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
        if (option == "--short-answers" || option == "--full-answers") {
            (option == "--short-answers" ? shortAnswers : fullAnswers) = true;
            continue;
        }
        // The options that take the next argument. The last else of the chain below treats what is
        // left over as --fault, so a name added here needs a branch of its own, or its value is
        // parsed as a fault.
        static constexpr std::array<std::string_view, 11> withValue{
            "--response", "--late", "--mf",    "--style", "--dial-answer", "--id",
            "--fault",    "--project", "--value", "--link", "--count"};
        if (std::find(withValue.begin(), withValue.end(), option) == withValue.end()) {
            return usageError("unknown option " + std::string(option));
        }
        if (i + 1 >= argc) {
            return usageError(std::string(option) + " needs a value");
        }
        // The next argument is taken as it stands, even when it looks like an option: "--id
        // --serial" sets the identification to "--serial".
        const std::string_view value = argv[++i];
        const std::string badValue = "bad value for " + std::string(option) + ": " + std::string(value);
        if (option == "--response") {
            const std::optional<int> ms = number(value, maxDelayMs);
            if (!ms) {
                return usageError(badValue);
            }
            responseMs = *ms;
        } else if (option == "--late") {
            const std::size_t colon = value.find(':');
            if (colon == std::string_view::npos) {
                return usageError(badValue);
            }
            // Both halves have to be numbers: "18:1500" delays command 18 by 1500 ms, while "18:"
            // is refused because its second half is empty.
            lateCommand = number(value.substr(0, colon), 255);
            const std::optional<int> ms = number(value.substr(colon + 1), maxDelayMs);
            if (!lateCommand || !ms) {
                return usageError(badValue);
            }
            lateMs = *ms;
        } else if (option == "--mf" || option == "--style") {
            // One parse serves both options with the wider limit of 2. The test below then cuts it
            // down to 0 or 1 for --mf and to 1 or 2 for --style.
            const std::optional<int> parsed = number(value, 2);
            if (!parsed || (option == "--style" && *parsed == 0) || (option == "--mf" && *parsed > 1)) {
                return usageError(badValue);
            }
            (option == "--mf" ? memoryFormat : style) = *parsed;
        } else if (option == "--dial-answer") {
            modemOptions.dialAnswer = std::string(value);
        } else if (option == "--id") {
            identification = std::string(value);
        } else if (option == "--link") {
            link = std::filesystem::path(std::string(value));
        } else if (option == "--project") {
            project = std::filesystem::path(std::string(value));
        } else if (option == "--count") {
            counted = std::string(value);
        } else if (option == "--value") {
            // Splits at the first equals sign, so a STRING's text may hold further ones: "A=b=c"
            // sets A to "b=c". An empty name is refused, an empty value is not.
            const std::size_t equals = value.find('=');
            if (equals == std::string_view::npos || equals == 0) {
                return usageError(badValue);
            }
            values.emplace_back(std::string(value.substr(0, equals)), std::string(value.substr(equals + 1)));
        } else {
            // Finds up to five colons, each search starting behind the one before. In
            // "late-answer:18:1000000:0:1500:5" they stand at 11, 14, 22, 24 and 29, which gives
            // command 18, count 1000000, after 0, 1500 ms and every fifth request.
            const std::size_t first = value.find(':');
            // When the first colon is missing, the search starts at npos and finds nothing, so one
            // test on the second colon covers both cases.
            const std::size_t second = value.find(':', first == std::string_view::npos ? first : first + 1);
            if (second == std::string_view::npos) {
                return usageError(badValue);
            }
            const std::optional<ctrsim::Fault::Kind> kind = ctrsim::faultKind(std::string(value.substr(0, first)));
            const std::optional<int> command = number(value.substr(first + 1, second - first - 1), 255);
            const std::size_t third = value.find(':', second + 1);
            const std::size_t fourth = third == std::string_view::npos ? third : value.find(':', third + 1);
            // Without a third colon the length computed here is huge, and substr cuts it to what
            // is left of the text. The same holds for the fields that follow.
            const std::optional<int> count = number(value.substr(second + 1, third - second - 1), 1000000);
            const std::optional<int> after = third == std::string_view::npos
                                                 ? std::optional<int>(0)
                                                 : number(value.substr(third + 1, fourth - third - 1), 1000000);
            // Decides how the field N is read: milliseconds for the late kinds, a number of bytes
            // for noise and forge.
            const bool late = kind && (*kind == ctrsim::Fault::Kind::LateAcknowledge ||
                                       *kind == ctrsim::Fault::Kind::LateAnswer ||
                                       *kind == ctrsim::Fault::Kind::LateRelayed);
            const bool noisy = kind && (*kind == ctrsim::Fault::Kind::Noise || *kind == ctrsim::Fault::Kind::Forge);
            const std::size_t fifth = fourth == std::string_view::npos ? fourth : value.find(':', fourth + 1);
            // Left out, N is 1000 for a late kind and 0 for the others. Given, it may reach 60000
            // for a late kind and 1000 otherwise.
            const std::optional<int> last =
                fourth == std::string_view::npos
                    ? std::optional<int>(late ? 1000 : 0)
                    : number(value.substr(fourth + 1, fifth - fourth - 1), late ? maxDelayMs : 1000);
            // Takes everything behind the fifth colon, so a sixth one makes the number invalid and
            // the whole option is refused.
            const std::optional<int> every =
                fifth == std::string_view::npos ? std::optional<int>(1) : number(value.substr(fifth + 1), 1000000);
            // A kind that neither delays nor adds bytes has no use for N, so "drop:18:1:0:5" is a
            // usage error although its numbers parse. EVERY has to be at least 1, which is also
            // its default.
            if (!kind || !command || !count || !after || !last || !every || *every < 1 ||
                (fourth != std::string_view::npos && !late && !noisy)) {
                return usageError(badValue);
            }
            ctrsim::Fault fault;
            fault.kind = *kind;
            fault.cmd1 = static_cast<uint8_t>(*command);
            fault.count = *count;
            fault.after = *after;
            fault.every = *every;
            (late ? fault.lateMs : fault.noiseBytes) = *last;
            // The order on the command line is kept, because several faults of one command take
            // its requests in turn.
            faults.push_back(fault);
        }
    }
    // The combinations are checked only after the whole command line is read, so the order of the
    // options makes no difference.
    if (serial && bus) {
        return usageError("--serial and --bus exclude each other");
    }
    if (modem && (serial || bus)) {
        return usageError("--modem goes with neither --serial nor --bus");
    }
    // --mf and --style are compared with their defaults here, so "--mf 0" or "--style 2" passes
    // without --serial too.
    if (!serial && (memoryFormat != 0 || style != 2 || project || shortAnswers || fullAnswers)) {
        return usageError("--mf, --style, --project, --short-answers and --full-answers need --serial");
    }
    if (shortAnswers && style != 2) {
        return usageError("--short-answers needs the second style");
    }
    // A forged answer is built from the serial state's flag offset and status image, which the
    // other modes do not answer from.
    const bool forged = std::any_of(faults.begin(), faults.end(),
                                    [](const ctrsim::Fault& fault) { return fault.kind == ctrsim::Fault::Kind::Forge; });
    if (forged && !serial) {
        return usageError("--fault forge needs --serial");
    }
    if (!project && !values.empty()) {
        return usageError("--value needs --project");
    }
    if (!project && counted) {
        return usageError("--count needs --project");
    }
    if (!serial && !bus && !faults.empty()) {
        return usageError("--fault needs --serial or --bus");
    }
    if ((plainDisplay || protocols) && !bus) {
        return usageError("--plain-display and --protocols need --bus");
    }

    // The project's list is read as the program reads it, through the basic functions' run.
    const FundelRun fundel;
    std::optional<ctrsim::ProjectImage> projectImage;
    // The counted element's value, as a whole number.
    long long count = 0;
    // Built in each mode, but answered from only with --serial, and replaced as a whole when a
    // project is given.
    ctrsim::SerialControllerState serialState = ctrsim::demoSerialState(memoryFormat, style - 1);
    if (project) {
        std::string error;
        std::vector<std::string> warnings;
        projectImage = ctrsim::ProjectImage::load(*project, error, warnings);
        // Printed before the result is looked at, so warnings appear both for a project that loads
        // and for one that does not.
        for (const std::string& warning : warnings) {
            std::fprintf(stderr, "ctrsim: %s\n", warning.c_str());
        }
        if (!projectImage) {
            std::fprintf(stderr, "ctrsim: %s\n", error.c_str());
            return 1;
        }
        serialState = projectImage->state(memoryFormat, style - 1);
        // Applied in the order given. A name or value that the image refuses ends the start with
        // code 1 and its reason.
        for (const auto& [name, value] : values) {
            if (!projectImage->set(serialState, name, value, error)) {
                std::fprintf(stderr, "ctrsim: --value %s=%s: %s\n", name.c_str(), value.c_str(), error.c_str());
                return 1;
            }
            // Without --count the optional is empty and equals no name. Of several values for the
            // counted element, the last one sets the start.
            if (name == counted) {
                // Reads the leading whole number only: "12.7" starts the count at 12, and a text
                // without digits at 0.
                count = std::strtoll(value.c_str(), nullptr, 10);
            }
        }
        // Writes the whole number back, so that the image and count agree from the start. It also
        // refuses an unsuitable NAME before a terminal exists, which matters because the ticks
        // later on do not look at the error.
        if (counted && !projectImage->set(serialState, *counted, std::to_string(count), error)) {
            std::fprintf(stderr, "ctrsim: --count %s: %s\n", counted->c_str(), error.c_str());
            return 1;
        }
    }

    // Set only now, because the project's state replaced the one built first and would have taken
    // these flags with it.
    serialState.shortAnswers = shortAnswers;
    serialState.fullAnswers = fullAnswers;
    // A made-up answer has the form of the short one: the controller's flag offset and three bytes
    // in front of its status image's length; in the first style the status image's length alone.
    for (ctrsim::Fault& fault : faults) {
        if (fault.kind == ctrsim::Fault::Kind::Forge) {
            const std::size_t status = serialState.status.size();
            fault.forgedHead = style == 2 ? ctrsim::Bytes{static_cast<uint8_t>(serialState.ioLength), 0, 0, 0}
                                          : ctrsim::Bytes{};
            // The length counts the head too. With a status image of 100 bytes the second style
            // gives 4 + 100 = 104 and the first style 100. Longer images are cut at 255 and 240.
            fault.forgedLength = std::min<std::size_t>(fault.forgedHead.size() + status, style == 2 ? 255 : 240);
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    // Threads started later inherit this mask, so the block has to come before the first
    // Controller is made. The signals then stay pending until the loop below fetches them, instead
    // of ending the process by their default action before PATH is removed.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ctrsim::Bytes memory(4096);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        // A pattern that is easy to recognise in a dump: 0, 7, 14 and so on, wrapping at 256, so
        // that byte 36 is 252 and byte 37 is 3.
        memory[i] = static_cast<uint8_t>(i * 7);
    }
    // serialState is moved from here on. Later code reads the state through serialController.
    ctrsim::SerialController serialController(std::move(serialState));
    std::optional<ValueReport> report;
    ctrsim::Handler serialHandler = serialController.handler();
    if (projectImage) {
        report.emplace(*projectImage);
    }
    // Wraps the controller's own handler. It captures a copy of that handler because the variable
    // is overwritten by this very assignment, and a reference to it would make the wrapper call
    // itself without end.
    serialHandler = [&, answer = serialHandler](const ctrsim::Request& request) {
        // The request is answered first, so the reports below show the state after it took effect.
        ctrsim::Bytes reply = answer(request);
        // A request whose check failed gets its reply but leaves no line in the output.
        if (!request.checkOk) {
            return reply;
        }
        printRequestReport(request, serialController.state().memoryFormat);
        // Only these commands trigger a value report, among them the parameter pieces (136) and
        // the flag writes (137). ValueReport then prints just what changed.
        if (report && (request.cmd1 == 136 || request.cmd1 == 137 || request.cmd1 == 138)) {
            report->print(serialController.state());
        }
        if (report && request.cmd1 == 136) {
            printParameterImage(serialController.state());
        } else if (report && request.cmd1 == 153 && request.cmd2 == 0) {
            std::printf("parameters read\n");
            std::fflush(stdout);
        }
        return reply;
    };
    ctrsim::LibraryBus libraryBus(ctrsim::demoBusState(!plainDisplay));
    ctrsim::ProtocolStore protocolStore(ctrsim::demoProtocols());
    // The first condition that holds wins. protocols has to stand before bus because --protocols
    // is accepted only together with --bus, and the bus handler alone would otherwise be picked.
    const ctrsim::Handler handler = serial      ? serialHandler
                                    : protocols ? protocolStore.wrap(libraryBus.handler())
                                    : bus       ? libraryBus.handler()
                                    : modem     ? ctrsim::modemController(identification)
                                                : ctrsim::standardController(memory);
    // A new terminal with everything the options put on the line; null when none could be made.
    auto plugIn = [&]() -> std::unique_ptr<ctrsim::Controller> {
        // Each plugging in makes a new Controller around the same handler, so the values stay as
        // they were. The faults, in contrast, are added again as the command line gave them.
        auto controller =
            std::make_unique<ctrsim::Controller>(handler, serial ? ctrsim::Framing::Serial : ctrsim::Framing::Library);
        if (controller->devicePath().empty()) {
            return nullptr;
        }
        if (bus) {
            controller->setAliveHandler(libraryBus.aliveHandler());
        }
        if (modem) {
            controller->setModemFront(std::make_shared<ctrsim::ModemFront>(modemOptions));
        }
        for (const ctrsim::Fault& fault : faults) {
            controller->addFault(fault);
        }
        // A late command brings the general delay along as an argument, so --late and --response
        // work together. Without either option no delay is set.
        if (lateCommand) {
            controller->setDelay(ctrsim::lateAcknowledge(static_cast<uint8_t>(*lateCommand), lateMs, responseMs));
        } else if (responseMs > 0) {
            controller->setDelay([responseMs](const ctrsim::Request&) { return responseMs; });
        }
        // Comes last, so that a program which opens PATH meets a terminal with its faults and
        // delays already in place.
        if (link && !pointLink(*link, controller->terminalName())) {
            return nullptr;
        }
        return controller;
    };
    std::unique_ptr<ctrsim::Controller> controller = plugIn();
    if (!controller) {
        std::fprintf(stderr, "ctrsim: no pseudo-terminal%s\n",
                     link ? (" behind " + link->string()).c_str() : "");
        return 1;
    }
    // The first line on stdout, which a caller reads to learn what to open. It is flushed at once
    // because that caller may be waiting on a pipe.
    std::printf("%s\n", link ? link->c_str() : controller->terminalName().c_str());
    std::fflush(stdout);
    if (report) {
        report->print(serialController.state());
        printParameterImage(serialController.state());
    }
    for (;;) {
        int received = 0;
        // --count is accepted only with --project, so projectImage and report are both set in this
        // branch.
        if (counted) {
            const timespec second{1, 0};
            received = sigtimedwait(&signals, nullptr, &second);
            // EAGAIN means that the second passed without a signal: the counter goes up by one and
            // the wait starts again.
            if (received < 0 && errno == EAGAIN) {
                std::string error;
                // Goes through the controller that answers the requests, so the program reads the
                // new count. This works while the cable is pulled too, when no terminal may exist.
                serialController.change([&](ctrsim::SerialControllerState& state) {
                    projectImage->set(state, *counted, std::to_string(++count), error);
                });
                report->print(serialController.state());
                continue;
            }
            if (received < 0) {
                // An interrupted wait delivered none of the four signals, so it is simply
                // repeated. Another error ends the loop, and PATH is still removed on the way out.
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
        } else if (sigwait(&signals, &received) != 0) {
            break;
        }
        if (received == SIGINT || received == SIGTERM) {
            break;
        }
        const bool down = received == SIGUSR1;
        // Without --link the terminal object stays for the whole run, so controller is never null
        // here.
        if (!link) {
            // Down holds for SIGUSR1 alone, so SIGUSR2 passes false and opens the line again.
            controller->setLineDown(down);
        } else if (down && controller) {
            std::error_code ignored;
            std::filesystem::remove(*link, ignored);
            controller.reset();
        } else if (!down && !controller) {
            controller = plugIn();
            if (!controller) {
                std::fprintf(stderr, "ctrsim: no pseudo-terminal behind %s\n", link->c_str());
                return 1;
            }
        }
        std::printf("line %s\n", down ? "down" : "up");
        std::fflush(stdout);
    }
    // Reached after SIGINT or SIGTERM and after a failed wait. With the cable pulled PATH is
    // already gone, so the result of the removal is ignored.
    if (link) {
        std::error_code ignored;
        std::filesystem::remove(*link, ignored);
    }
    return 0;
}
