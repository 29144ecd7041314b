/*
 * Carries a session's parameter files and protocol download from the command line to the value
 * interface. The switches are parsed into SessionOptions, which the answers, the chooser and the
 * steps read by reference, so the options must outlive them. SessionProtocolServices ties these
 * together: apply hands the answers and the window to the value interface's options, then runSteps
 * attaches the connection, loads, saves and downloads in that order. Progress returns through the
 * window, whose count is printed after the download has been waited for. Failed steps are counted,
 * and the later steps still run.
 */
#include "DownloadSession.h"

#include "common/link/CDllConnection.h"
#include "common/setup/PlugInAnswers.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace {

// askQuestion compares against this number alone; a question with another number is answered no.
constexpr int32_t questionDownload = 30002;

// The library hands out UTF-16; the console output of this file is UTF-8, hence the conversion.
std::string messageText(int32_t number) {
    std::u16string text;
    piGetMessageText(number, text, nullptr, nullptr);
    return platform::utf16ToUtf8(text);
}

// Takes the operator's place at the protocol list: prints each line on offer, then lets
// chooseInSelection take the protocol that --select numbers. Answers false, with the reason on
// standard error, when that choice is refused.
class ScriptedProtocolChooser : public ProtocolChooser {
public:
    explicit ScriptedProtocolChooser(const SessionOptions& options) : options_(options) {}
    bool choose(ProtocolSelection& selection) override {
        for (const std::u16string& line : selection.lines()) {
            std::cout << "protocol " << platform::utf16ToUtf8(line) << '\n';
        }
        std::optional<std::pair<int32_t, int32_t>> range;
        // A range exists only when both ends were given: --from 10 --to 20 makes the pair (10,
        // 20), and without them the range stays empty.
        if (options_.from && options_.to) {
            range = std::make_pair(*options_.from, *options_.to);
        }
        const bool chosen = chooseInSelection(selection, options_.select, range);
        if (!chosen) {
            std::cerr << "ctr-session: protocol " << options_.select << " with that range cannot be chosen\n";
        }
        return chosen;
    }

private:
    const SessionOptions& options_;
};

} // namespace

// The plug-in's answers, of which the switches replace the model's device id, parameter version,
// protocol rate and kind of connection where they are given.
class SessionPlugInAnswers : public PlugInAnswers {
public:
    explicit SessionPlugInAnswers(const SessionOptions& options) : options_(options) {}
    void getParamCheck(int32_t& version, int32_t& deviceId) override {
        // The plug-in answers first, so a switch that is absent leaves its value standing: with
        // only --device-id 7 the id becomes 7 and the version stays the plug-in's.
        PlugInAnswers::getParamCheck(version, deviceId);
        version = options_.paramVersion.value_or(version);
        deviceId = options_.deviceId.value_or(deviceId);
    }
    // value_or evaluates its argument either way, so the plug-in is asked even when
    // --protocol-rate replaces its answer.
    int32_t protokollRate() override { return options_.protocolRate.value_or(PlugInAnswers::protokollRate()); }
    // The controller the switches name is the one the set-up talks to, whatever kind of connection
    // the project's own setting names: a recording of a connection that never comes online holds
    // nothing of the controller the user asked for.
    int16_t isCommunikationsDllUsed() override {
        // --library is tested first and so wins over --device. Only with neither switch does the
        // project's own setting decide.
        if (options_.library) {
            return 1;
        }
        return options_.device.empty() ? PlugInAnswers::isCommunikationsDllUsed() : int16_t{0};
    }

private:
    const SessionOptions& options_;
};

// Questions on standard error with their answers; the download's messages as the main frame takes
// them: its start, total and end printed, its progress counted.
class SessionProtocolWindow : public ProtocolWindow {
public:
    bool askQuestion(int32_t number) override {
        const bool yes = number == questionDownload;
        std::cerr << "question " << number << ": " << messageText(number) << ": " << (yes ? "yes" : "no") << '\n';
        return yes;
    }
    void raiseMessage(int32_t number, const std::string& text) override {
        std::cerr << "message " << number << ": " << messageText(number) << ' ' << text << '\n';
    }
    void openTemporaryRecording() override {
        // The session records into its temporary recording already; the save question is answered no.
        std::cerr << "question save: no\n";
    }
    void notify(int32_t message, int32_t value) override {
        // records() takes the same lock, so the count may be read on another thread than the one
        // that notifies.
        std::lock_guard hold(mutex_);
        switch (message) {
        case 1025:
            std::cout << "download started\n";
            break;
        case 1030:
            std::cout << "download total " << value << '\n';
            break;
        case 1027:
            // The count is overwritten, not summed: a progress of 10 and then 25 leaves 25.
            // Without a progress message it stays 0.
            records_ = value;
            break;
        case 1026:
            std::cout << "download ended\n";
            break;
        default:
            break;
        }
    }
    std::string openDocument(const std::filesystem::path& document) override {
        std::cerr << "document " << document.string() << '\n';
        return {};
    }
    int32_t records() {
        std::lock_guard hold(mutex_);
        return records_;
    }

private:
    std::mutex mutex_;
    int32_t records_ = 0;
};

// Tries argv[index] as one of the download switches. A switch with a value moves index onto that
// value, so that the caller's next increment lands behind it; NotMine leaves index untouched for
// the other parsers. Error means a missing value, or a number that is malformed or out of range.
SwitchResult parseDownloadSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    if (arg == "--download") {
        options.download = true;
        return SwitchResult::Taken;
    }
    const bool takesNumber = arg == "--select" || arg == "--from" || arg == "--to" || arg == "--device-id" ||
                             arg == "--param-version" || arg == "--protocol-rate";
    const bool takesPath = arg == "--load-params" || arg == "--save-params";
    if (!takesNumber && !takesPath) {
        return SwitchResult::NotMine;
    }
    if (index + 1 >= argc) {
        return SwitchResult::Error;
    }
    // arg still views the switch itself after the increment, so the comparisons below go on
    // working.
    const std::string_view value = argv[++index];
    if (takesPath) {
        (arg == "--load-params" ? options.loadParams : options.saveParams) = std::string(value);
        return SwitchResult::Taken;
    }
    const std::optional<int32_t> number = platform::parseIntStrict(value);
    // The number switches share one range, 0 to 65535: --device-id 65535 passes, while 65536 and
    // -1 are errors.
    if (!number || *number < 0 || *number > 65535) {
        return SwitchResult::Error;
    }
    if (arg == "--select") {
        options.select = *number;
    } else if (arg == "--from") {
        options.from = *number;
    } else if (arg == "--to") {
        options.to = *number;
    } else if (arg == "--device-id") {
        options.deviceId = *number;
    } else if (arg == "--param-version") {
        options.paramVersion = *number;
    } else {
        // Only --protocol-rate can arrive here, because takesNumber admits six names and five are
        // tested above. A new number switch needs its own branch before this one, or its value
        // would land in the rate.
        options.protocolRate = *number;
    }
    return SwitchResult::Taken;
}

// Has to run after the last switch is parsed: --from and --to may come in either order, so a lone
// one shows only at the end.
bool checkDownloadSwitches(const SessionOptions& options) {
    if (options.from.has_value() != options.to.has_value()) {
        std::cerr << "ctr-session: --from and --to go together\n";
        return false;
    }
    return true;
}

const char* downloadUsage() {
    return "  --download        fetch a protocol of the controller into the recording (question 30002 answered\n"
           "                    yes, the save question no); prints the protocols, \"download total <n>\" and\n"
           "                    \"download <records>\"\n"
           "  --select N        the protocol N of the directory (default 0)\n"
           "  --from A --to B   only its records A to B (default all)\n"
           "  --load-params F   load a parameter file (.par or .xml) into the parameter image and the recording,\n"
           "                    after --fetch-params; with --sim it goes to the simulation library, to a\n"
           "                    controller only with --send-params\n"
           "  --save-params F   save the parameters as parameter XML into F, written by the plug-in library\n"
           "  --device-id N --param-version N --protocol-rate MS\n"
           "                    in place of what the model gives: the project's device id (DEVICE_ID) and\n"
           "                    parameter version (VERS_PARAM), the milliseconds between records of equal stamps\n";
}

// The header merely declares the window and answers classes, and make_shared needs their full
// definitions, so the constructor has to stand below them in this file.
SessionProtocolServices::SessionProtocolServices(const SessionOptions& options)
    : options_(options), window_(std::make_shared<SessionProtocolWindow>()),
      plugIn_(std::make_shared<SessionPlugInAnswers>(options)),
      chooser_(std::make_unique<ScriptedProtocolChooser>(options)) {}

SessionProtocolServices::~SessionProtocolServices() = default;

// One answers object fills both plug-in roles, so the switches' replacements hold in both. The
// options share ownership of it and of the window.
void SessionProtocolServices::apply(CommInterfaceOptions& commOptions) {
    commOptions.plugIn = plugIn_;
    commOptions.protocolPlugIn = plugIn_;
    commOptions.window = window_;
}

void SessionProtocolServices::attach(CConnection& connection) {
    // The set-up's total parameter length, which parameter files must fit.
    if (connection.getStoredParamLength() == 0) {
        struct_header header;
        // Constructing the list is what fills the header, so it must come before the lengths are
        // read, although the list itself is not used again.
        const struct_list list("struct.lst", &header);
        int total = 0;
        // At least one target is counted, so a header with a target count of 0 still adds
        // paramLen(0). Two targets of 100 and 60 give 160.
        for (int k = 0; k < std::max(header.targetCount(), 1); ++k) {
            total += header.paramLen(k);
        }
        connection.setStoredParamLength(static_cast<int16_t>(total));
    }
    // Another kind of connection fails the cast and is left as it is. The library connection
    // receives bare pointers and no ownership.
    if (auto* library = dynamic_cast<CDllConnection*>(&connection)) {
        library->setProtocolServices(plugIn_.get(), chooser_.get());
    }
}

// Loads before it saves, so the file is written after the loaded values went in. Each step adds
// one failure at most: three refused values count 1, not 3.
int SessionProtocolServices::runParameterSteps(CCommInterface& comm) {
    int failures = 0;
    CConnection* connection = comm.connection();
    // attach fills in this length when the connection has none yet, which is why runSteps calls it
    // first.
    const int length = connection ? connection->getStoredParamLength() : 0;
    if (!options_.loadParams.empty()) {
        const std::string path = platform::utf8ToWindows1252(options_.loadParams.string());
        // A value out of its element's range or type went as the standard value, with its message:
        // the file did not load as it stands.
        if (const int refused = comm.loadParameterFile(path.c_str(), length); refused > 0) {
            std::cerr << "ctr-session: --load-params: " << refused << " value(s) of " << options_.loadParams.string()
                      << " refused; their standard values were taken\n";
            ++failures;
        }
    }
    if (!options_.saveParams.empty()) {
        // The library writes the file that the session's host names; a file it did not write keeps
        // its time, whether it was there before or not.
        std::error_code error;
        // The overload with an error code does not throw for a missing file; an error here simply
        // means that there was no file before.
        const auto before = std::filesystem::last_write_time(options_.saveParams, error);
        const bool existed = !error;
        comm.saveParameters(length);
        const auto after = std::filesystem::last_write_time(options_.saveParams, error);
        // The second call sets the error anew. The save failed when there is still no file, or
        // when an existing one kept its time; a file that is new now counts as written whatever
        // its time.
        if (error || (existed && after == before)) {
            std::cerr << "ctr-session: --save-params: " << options_.saveParams.string() << " not written\n";
            ++failures;
        }
    }
    return failures;
}

// Puts a recording around the download only when none is running; one already under way is neither
// restarted nor stopped.
int SessionProtocolServices::runDownload(CCommInterface& comm, ctr_engine_handle* handle) {
    // The engine keeps a download's records only while it records.
    const bool recordForDownload = handle && !handle->isRecording();
    if (recordForDownload) {
        handle->startRecording();
    }
    comm.startProtocolDownload();
    // The wait must precede both the stop and the count: stopping earlier would lose records still
    // to come, and the printed number would be an intermediate one.
    comm.waitForProtocolDownload();
    if (recordForDownload) {
        handle->stopRecording();
    }
    std::cout << "download " << window_->records() << '\n';
    return 0;
}

int SessionProtocolServices::runSteps(CConnection& connection, CCommInterface& comm, ctr_engine_handle* handle) {
    attach(connection);
    int failures = runParameterSteps(comm);
    if (options_.download) {
        failures += runDownload(comm, handle);
    }
    return failures;
}
