/*
 * Runs the command-line steps against a controller and prints what it holds. The parser collects
 * the switches into the options, a connection is made from them, and the session waits for it to
 * come online, does the steps in a fixed order, stays for the rest of the time and prints the
 * values last. A failing step is reported and counted but does not stop the ones after it; the
 * count decides the exit code. The reports on a missing controller also serve the recording
 * session.
 */
#include "SerialSession.h"

#include "common/link/CSerialConnection.h"
#include "common/record/ctr_engine.h"
#include "common/values/ElementAddress.h"
#include "common/values/ElementCodes.h"
#include "interfaces/ElementValueCodec.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/struct_list.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <string_view>
#include <thread>

namespace {

// One day, 86400 s, the longest stay that --seconds accepts.
constexpr double maxSeconds = 24.0 * 3600.0;

// Both limits are allowed values. A text that is no number and a number out of range give the same
// empty result, so callers have one case to refuse.
std::optional<int32_t> intArgument(std::string_view text, int32_t lowest, int32_t highest) {
    const std::optional<int32_t> value = platform::parseIntStrict(text);
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return value;
}

// The seconds since `start`.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts from `start`, not from the call: with 10 s asked and 4 s already spent on the steps it
// sleeps 6, and when the time is up it returns at once.
void waitUntil(std::chrono::steady_clock::time_point start, double seconds) {
    const double left = seconds - secondsSince(start);
    if (left > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

// Two digits a byte, the high half first and with leading zeros: the bytes 5 and 63 give "053f".
std::string hexText(const uint8_t* bytes, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Records are read for protocol kind 2 only; for another kind its number is printed and nothing is
// read.
void printProtocol(CConnection& connection, CCommInterface& comm) {
    const int32_t kind = connection.getProtocolKind();
    if (kind != 2) {
        std::cout << "protocol " << kind << '\n';
        return;
    }
    // Eight bytes of head and then the elements of the io list: sizes 2, 4 and 1 give 15 bytes. A
    // negative size counts as 0, as it would wrap in the unsigned sum.
    std::size_t size = 8;
    for (const comm_element& element : comm.ioList()) {
        size += static_cast<std::size_t>(std::max(element.size, 0));
    }
    std::vector<char> record(size);
    // Polling pauses for the download, as it does for the program's.
    connection.lock();
    // The one buffer is filled anew for each record until the connection has no more to give. It
    // has to be as long as the same io list asks for, which is why the size is summed from that
    // list.
    while (connection.readProtocolRecordPlain(comm.ioList(), record.data())) {
        // The head is two little-endian 32-bit numbers, loaded byte by byte order and not by the
        // host's own; the rest goes out as hex, 14 digits for a record of 15 bytes.
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
        std::cout << "record " << platform::loadLittleEndian<int32_t>(bytes) << ' '
                  << platform::loadLittleEndian<int32_t>(bytes + 4) << ' ' << hexText(bytes + 8, size - 8) << '\n';
    }
    connection.unlock();
}

// The text `--read` prints of the number the connection read of the element: "novalue" where the
// connection has none and where the number, in the element's own bytes, is their no-value marker;
// else the number in digits that read back as it, a float's as the float.
std::string readText(const comm_element& element, double number) {
    const ValueLayout layout = elementValueLayout(element, parseElementAddress(element));
    // The marker is a pattern of stored bytes, so the number is put back into the element's own
    // form before it is compared. A number that cannot be encoded is not compared and is printed
    // as it is.
    const EncodedValue bytes = encodeStoredNumber(layout, number);
    if (number == elementNoValue || (bytes && holdsNoValueMarker(layout, bytes.span()))) {
        return "novalue";
    }
    // A float widened to double would show digits it never had: 0.1 stored as a float is
    // 0.10000000149011612 as a double.
    return layout.form() == valueFormFloat ? platform::roundTripFloatText(static_cast<float>(number))
                                           : platform::roundTripText(number);
}

// The list file gives the order and the paths, the value table of `comm` the type of each element.
// An entry without a value still gets its line, so the output has one line per entry.
void printValues(CCommInterface& comm, const SessionOptions& options) {
    const struct_list list("struct.lst", nullptr);
    // As a record: the polled values are no value once the poll they answer is older than the
    // period and the allowance of one poll.
    CConnection* connection = comm.connection();
    // Without a connection the age is -1, which is below the limit, so nothing is held to be
    // outlived.
    const int64_t age = connection ? connection->valuesAgeMs() : -1;
    // With the default periods of 1000 and 999 ms the limit is 1000 ms plus the allowance; an age
    // of exactly the limit still counts as current.
    const bool outlived =
        age > std::max<int64_t>(options.acquisitionMs, options.storeMs) + ctr_engine::answerAllowanceMs;
    for (const struct_entry& entry : list.entries()) {
        // As the engine reads a forced float: its four bytes as a float, not as an integer.
        const auto descriptor = comm.valueTable().find(entry.id);
        const bool forcedFloat =
            descriptor != comm.valueTable().end() && descriptor->second.forcedType == elementcode::forcedFloat;
        // Only these two area classes are subject to the age limit; an element of another class
        // keeps its value however old the last poll is.
        const bool polled = descriptor != comm.valueTable().end() &&
                            (descriptor->second.areaClass == 0 || descriptor->second.areaClass == 1);
        // The number handed in tells the read which way to go, 1.0 for a forced float and 0.0
        // otherwise, and is then replaced by the value read.
        double value = forcedFloat ? 1.0 : 0.0;
        const int32_t result = comm.readDouble(entry.id, value);
        // An id missing from the value table has to end up here, because the line below
        // dereferences `descriptor` whenever `none` is false.
        const bool none = result != 0 || descriptor == comm.valueTable().end() || (polled && outlived);
        std::cout << entry.id << '\t' << entry.path << '\t'
                  << (none ? std::string("novalue") : readText(descriptor->second, value)) << '\n';
    }
}

// As the value dialog refuses a value out of range: its message, and what the element holds.
void reportRefusedWrite(CCommInterface& comm, int32_t id, double value) {
    constexpr int32_t valueOutOfRange = 30025;
    std::u16string text;
    piGetMessageText(valueOutOfRange, text, nullptr, nullptr);
    std::string holds;
    if (const auto descriptor = comm.valueTable().find(id); descriptor != comm.valueTable().end()) {
        const ValueLayout layout = elementValueLayout(descriptor->second, parseElementAddress(descriptor->second));
        // The range is added only where the element is known and its layout has bounds; otherwise
        // the message stands alone.
        if (const std::optional<StoredBounds> bounds = storedBounds(layout)) {
            holds = " (the element holds " + boundsText(layout, *bounds) + ")";
        }
    }
    std::cerr << "ctr-session: --write " << id << '=' << platform::roundTripText(value) << " refused: message "
              << valueOutOfRange << ": " << platform::utf16ToUtf8(text) << holds << '\n';
}

} // namespace

// Switches without a value are tried first, then those that take the next argument. `index` moves
// only for the latter, so an argument that is NotMine is left for another parser.
SwitchResult parseSerialSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    // Sets its target only when the name fits; the chain of `||` below stops at the first that
    // does.
    auto flag = [&](std::string_view name, bool& target) {
        if (arg != name) {
            return false;
        }
        target = true;
        return true;
    };
    if (flag("--fetch-params", options.fetchParams) || flag("--send-params", options.sendParams) ||
        flag("--protocol", options.protocol) || flag("--read", options.read)) {
        return SwitchResult::Taken;
    }
    // A new switch with a value has to be named here as well as handled below; without this it is
    // NotMine.
    const bool withValue = arg == "--device" || arg == "--seconds" || arg == "--style" || arg == "--mf" ||
                           arg == "--baud" || arg == "--write" || arg == "--key" || arg == "--cfunc";
    if (!withValue) {
        return SwitchResult::NotMine;
    }
    if (index + 1 >= argc) {
        return SwitchResult::Error;
    }
    const std::string_view value = argv[++index];
    if (arg == "--device") {
        options.device = value;
        return value.empty() ? SwitchResult::Error : SwitchResult::Taken;
    }
    if (arg == "--seconds") {
        const std::optional<double> seconds = platform::parseDoubleStrict(value);
        // Written as a negated range so that NaN is refused too: both comparisons are false for
        // it.
        if (!seconds || !(*seconds >= 0.0 && *seconds <= maxSeconds)) {
            return SwitchResult::Error;
        }
        options.seconds = *seconds;
        return SwitchResult::Taken;
    }
    if (arg == "--write") {
        // For "12=3.5" the id is 12 and the number 3.5. A missing equals sign or a bad id leaves
        // `number` empty as well, so the one check below covers all three mistakes.
        const std::size_t equals = value.find('=');
        const std::optional<int32_t> id =
            equals == std::string_view::npos ? std::nullopt : intArgument(value.substr(0, equals), 1, maxElementId);
        const std::optional<double> number =
            id ? platform::parseDoubleStrict(value.substr(equals + 1)) : std::optional<double>();
        if (!number) {
            return SwitchResult::Error;
        }
        options.writes.emplace_back(*id, *number);
        return SwitchResult::Taken;
    }
    struct Number {
        std::string_view name;
        int32_t lowest;
        int32_t highest;
    };
    // The lowest and highest values are both allowed. A name added here needs its own branch in
    // the chain below, or its number lands in the list of C functions.
    const Number numbers[] = {
        {"--style", 1, 2}, {"--mf", 0, 1}, {"--baud", 1, 4000000}, {"--key", 0, 383}, {"--cfunc", 0, 255}};
    for (const Number& number : numbers) {
        if (arg != number.name) {
            continue;
        }
        const std::optional<int32_t> parsed = intArgument(value, number.lowest, number.highest);
        if (!parsed) {
            return SwitchResult::Error;
        }
        if (arg == "--style") {
            // Given as 1 or 2 but kept from zero: --style 2 is stored as 1.
            options.comStyle = *parsed - 1;
        } else if (arg == "--mf") {
            options.memoryFormat = *parsed;
        } else if (arg == "--baud") {
            options.baudRate = *parsed;
        } else if (arg == "--key") {
            // Keys and C functions add up in the order given, whereas a repeated --style, --mf or
            // --baud replaces the earlier one.
            options.keys.push_back(*parsed);
        } else {
            options.cFunctions.push_back(*parsed);
        }
    }
    return SwitchResult::Taken;
}

const char* serialUsage() {
    return "  --device PATH     talk to the controller on that serial device, as a receiving record panel\n"
           "  --seconds S       stay on the line S seconds (default 0): the steps below run once online\n"
           "  --style 1|2       the communication style (default 2)\n"
           "  --mf 0|1          the controller's memory format: 1 most significant byte first (default 0)\n"
           "  --baud N          9600, anything else runs the line at 38400 (default 38400)\n"
           "  --fetch-params    read the parameters from the controller\n"
           "  --write ID=VALUE  write an element's value (repeatable)\n"
           "  --key N           send a key of the display (repeatable)\n"
           "  --cfunc N         run the controller's C function N (repeatable)\n"
           "  --send-params     send the parameter image\n"
           "  --protocol        read the plain protocol: \"record <packed date> <ms> <hex>\" per record\n"
           "  --read            last: \"<id>\\t<path>\\t<value>\" per struct.lst line (the number in the\n"
           "                    digits that read back as it, or \"novalue\": the type's no-value marker,\n"
           "                    a polled value older than the longer of --acq and --store plus half a\n"
           "                    second), then \"online <state>\"\n";
}

// The connection is given the address of `messages`, so the sink has to live as long as the
// connection does.
std::unique_ptr<CConnection> makeConnection(const SessionOptions& options, RuntimeMessageSink& messages) {
    if (options.device.empty()) {
        // The connection of a run without controller: never online.
        return std::make_unique<CConnection>();
    }
    SerialConnectionOptions serial;
    serial.comStyle = options.comStyle;
    serial.memoryFormat = options.memoryFormat;
    serial.baudRate = options.baudRate;
    serial.timing = readSerialTiming(
        [](const char* key, const char* defaultText) { return piGetProjectIniString("General", key, defaultText); });
    // Answers with the given device whatever port it is asked for, so the port passed to the
    // connection below does not choose the line. The path is copied in and does not depend on
    // `options` staying alive.
    serial.devicePath = [device = options.device](int) { return device; };
    serial.messages = &messages;
    serial.messageText = [](int32_t number) {
        std::u16string text;
        piGetMessageText(number, text, nullptr, nullptr);
        return text;
    };
    struct_header header;
    // Read for its header: the constructor fills in the lengths that the three lines below take,
    // so it must come before them.
    const struct_list list("struct.lst", &header);
    serial.ioLength = header.ioLen(0);
    serial.flagLength = header.flagLen(0);
    serial.paramLength = header.paramLen(0);
    return std::make_unique<CSerialConnection>(CSerialInterface::lowestPort, std::move(serial));
}

// Tells a run that should reach a controller from one meant to work without; only for the former
// is staying offline a failure in itself.
bool expectsController(const SessionOptions& options) {
    return !options.device.empty() || options.library;
}

void reportNoController(const SessionOptions& options, double seconds, std::string_view consequence,
                        CConnection* connection) {
    const std::string place = !options.device.empty() ? "on " + options.device
                              : options.library       ? "behind the connection library"
                                                      : "of the session";
    // A controller that answers in lengths the project's list does not give did answer: the
    // operator needs to know what does not fit, not to look for a cable.
    const auto* serial = dynamic_cast<CSerialConnection*>(connection);
    // A null connection and one that is not serial both give an empty misfit and so come to the
    // general message below.
    if (const std::string misfit = serial ? serial->answerMisfit() : std::string(); !misfit.empty()) {
        std::cerr << "ctr-session: the controller " << place << " did not come online within " << seconds
                  << " s: " << misfit << consequence << '\n';
        return;
    }
    std::cerr << "ctr-session: the controller " << place << " did not answer within " << seconds << " s" << consequence
              << '\n';
}

// Prints the connection's error as a side effect; true means the caller should give up.
bool connectionFailed(CConnection& connection) {
    std::u16string error;
    if (!connection.getErrorText(error)) {
        return false;
    }
    std::cerr << "ctr-session: " << platform::utf16ToUtf8(error) << '\n';
    return true;
}

// The steps run in a fixed order, not in that of the command line: fetch, `afterFetch`, writes,
// keys, C functions, sending, protocol. `afterFetch` may be empty; otherwise it returns its number
// of failures. The result is 0 only when nothing failed.
int runSerialSession(const SessionOptions& options, CConnection& connection, CCommInterface& comm,
                     const std::function<int()>& afterFetch) {
    const auto start = std::chrono::steady_clock::now();
    if (connectionFailed(connection)) {
        return 1;
    }
    // Looks every 20 ms and gives up after --seconds. With the default of 0 it does not wait at
    // all, so the steps are done only if the connection is online already.
    while (connection.getOnlineState() == 0 && secondsSince(start) < options.seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int failures = 0;
    // A serial link says why a request failed.
    const auto* serial = dynamic_cast<const CSerialConnection*>(&connection);
    // Zero is success. Any other answer is reported, with the link's reason where it is serial and
    // has one, and the session goes on.
    auto step = [&](const char* name, int32_t result) {
        if (result != 0) {
            const std::string reason = serial ? serial->lastFailure() : std::string();
            std::cerr << "ctr-session: " << name << " answered " << result << (reason.empty() ? "" : ": ") << reason
                      << '\n';
            ++failures;
        }
    };
    // Taken once for all the steps: a link lost in the middle shows up as failing steps, not as a
    // controller that never came.
    const bool online = connection.getOnlineState() != 0;
    if (online) {
        if (options.fetchParams) {
            step("--fetch-params", comm.readParametersFromCtr());
        }
        // Comes after the fetch, so it finds the fetched parameters, and before the writes, so
        // that single values are written on top of what it did.
        if (afterFetch) {
            failures += afterFetch();
        }
        for (const auto& [id, value] : options.writes) {
            const int32_t written = comm.writeDouble(id, value);
            // A value the element's type cannot hold gets the message with the range instead of a
            // bare answer number, and counts as one failure like the others.
            if (written == CCommInterface::valueOutsideType) {
                reportRefusedWrite(comm, id, value);
                ++failures;
            } else {
                step("--write", written);
            }
        }
        for (const int32_t key : options.keys) {
            connection.sendKey(key);
        }
        for (const int32_t number : options.cFunctions) {
            connection.execCFunc(number);
        }
        if (options.sendParams) {
            const int32_t sent = comm.writeParametersToCtr();
            if (sent == CCommInterface::nothingToSend) {
                std::cerr << "ctr-session: --send-params: there are no parameters to send; fetch them "
                             "(--fetch-params) or load a file (--load-params) first\n";
                ++failures;
            } else {
                step("--send-params", sent);
            }
        }
        if (options.protocol) {
            printProtocol(connection, comm);
        }
    } else {
        // With no steps asked and neither device nor library, staying offline is no failure: such
        // a run may just print the values and end with 0.
        const bool stepsAsked = options.fetchParams || !options.writes.empty() || !options.keys.empty() ||
                                !options.cFunctions.empty() || options.sendParams || options.protocol ||
                                !options.modelSteps.empty();
        // What was asked of the controller did not happen, or there was no controller to read:
        // either is no success.
        if (stepsAsked || expectsController(options)) {
            reportNoController(options, options.seconds, stepsAsked ? "; the steps asked of it were not done" : "",
                               &connection);
            ++failures;
        }
    }
    // The stay is used up before the values are read, so they are as they stand at the end of it,
    // not right after the steps.
    waitUntil(start, options.seconds);
    if (options.read) {
        printValues(comm, options);
    }
    // Asked anew, so it may differ from the state the steps were started on.
    std::cout << "online " << connection.getOnlineState() << '\n';
    return failures == 0 ? 0 : 1;
}
