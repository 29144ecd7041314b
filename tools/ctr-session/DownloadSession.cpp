#include "DownloadSession.h"

#include "common/CDllConnection.h"
#include "common/PlugInCommAnswers.h"
#include "common/PlugInProtocolAnswers.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <mutex>

namespace {

constexpr int32_t questionDownload = 30002;

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* entryName(int16_t kind) {
    return kind == parValue::processKind ? "PROC_ELEM" : kind == parValue::systemKind ? "SYS_ELEM" : "ELEMENT";
}

std::string messageText(int32_t number) {
    std::u16string text;
    piGetMessageText(number, text, nullptr, nullptr);
    return platform::utf16ToUtf8(text);
}

// The project's version and device id from the switches where given, else from the model.
class SessionCommAnswers : public PlugInCommAnswers {
public:
    explicit SessionCommAnswers(const SessionOptions& options) : options_(options) {}
    void getParamCheck(int32_t& version, int32_t& deviceId) override {
        piGetParamCheck(&version, &deviceId);
        version = options_.paramVersion.value_or(version);
        deviceId = options_.deviceId.value_or(deviceId);
    }

private:
    const SessionOptions& options_;
};

class ScriptedProtocolChooser : public ProtocolChooser {
public:
    explicit ScriptedProtocolChooser(const SessionOptions& options) : options_(options) {}
    bool choose(ProtocolSelection& selection) override {
        for (const std::u16string& line : selection.lines()) {
            std::cout << "protocol " << platform::utf16ToUtf8(line) << '\n';
        }
        std::optional<std::pair<int32_t, int32_t>> range;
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

// The plug-in's protocol answers with the session's protocol rate, and a parameter list written
// as the parameter XML that the plug-in reads.
class SessionProtocolPlugIn : public PlugInProtocolAnswers {
public:
    explicit SessionProtocolPlugIn(const SessionOptions& options) : options_(options) {}
    int32_t protokollRate() override { return options_.protocolRate.value_or(PlugInProtocolAnswers::protokollRate()); }
    void exportParXml(const parHeader& header, const std::vector<parValue>& values) override {
        std::ofstream out(options_.saveParams, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SDL>\n  <PAR_HEADER PARAM_LEN=\"" << escaped(header.paramLength)
            << "\" GERAET_ID=\"" << escaped(header.deviceId) << "\" PARAM_VER=\"" << escaped(header.paramVersion)
            << "\"/>\n  <PARAMETERS>\n";
        for (const parValue& value : values) {
            out << "    <" << entryName(value.kind) << " Name=\"" << escaped(platform::windows1252ToUtf8(value.path))
                << "\" Wert=\"" << escaped(platform::utf16ToUtf8(value.value)) << "\"/>\n";
        }
        out << "  </PARAMETERS>\n</SDL>\n";
        written = static_cast<bool>(out);
    }
    bool written = false;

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
        std::lock_guard hold(mutex_);
        switch (message) {
        case 1025:
            std::cout << "download started\n";
            break;
        case 1030:
            std::cout << "download total " << value << '\n';
            break;
        case 1027:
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
    const std::string_view value = argv[++index];
    if (takesPath) {
        (arg == "--load-params" ? options.loadParams : options.saveParams) = std::string(value);
        return SwitchResult::Taken;
    }
    const std::optional<int32_t> number = platform::parseIntStrict(value);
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
        options.protocolRate = *number;
    }
    return SwitchResult::Taken;
}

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
           "  --load-params F   load a parameter file (.par or .xml) and send it, after --fetch-params\n"
           "  --save-params F   save the parameters as parameter XML into F\n"
           "  --device-id N --param-version N --protocol-rate MS\n"
           "                    what the model would give: the project's device id and parameter version,\n"
           "                    the milliseconds between records of equal stamps\n";
}

SessionProtocolServices::SessionProtocolServices(const SessionOptions& options)
    : options_(options), window_(std::make_shared<SessionProtocolWindow>()),
      plugIn_(std::make_shared<SessionProtocolPlugIn>(options)),
      chooser_(std::make_unique<ScriptedProtocolChooser>(options)) {}

SessionProtocolServices::~SessionProtocolServices() = default;

void SessionProtocolServices::apply(CommInterfaceOptions& commOptions) {
    commOptions.plugIn = std::make_shared<SessionCommAnswers>(options_);
    commOptions.protocolPlugIn = plugIn_;
    commOptions.window = window_;
}

void SessionProtocolServices::attach(CConnection& connection) {
    // The set-up's total parameter length, which parameter files must fit.
    if (connection.getStoredParamLength() == 0) {
        struct_header header;
        const struct_list list("struct.lst", &header);
        int total = 0;
        for (int k = 0; k < std::max(header.targetCount(), 1); ++k) {
            total += header.paramLen(k);
        }
        connection.setStoredParamLength(static_cast<int16_t>(total));
    }
    if (auto* library = dynamic_cast<CDllConnection*>(&connection)) {
        library->setProtocolServices(plugIn_.get(), chooser_.get());
    }
}

int SessionProtocolServices::runParameterSteps(CCommInterface& comm) {
    int failures = 0;
    CConnection* connection = comm.connection();
    const int length = connection ? connection->getStoredParamLength() : 0;
    if (!options_.loadParams.empty()) {
        const std::string path = platform::utf8ToWindows1252(options_.loadParams.string());
        comm.loadParameterFile(path.c_str(), length);
    }
    if (!options_.saveParams.empty()) {
        comm.saveParameters(length);
        if (!plugIn_->written) {
            std::cerr << "ctr-session: --save-params: " << options_.saveParams.string() << " not written\n";
            ++failures;
        }
    }
    return failures;
}

int SessionProtocolServices::runDownload(CCommInterface& comm, ctr_engine_handle* handle) {
    // The engine keeps a download's records only while it records.
    const bool recordForDownload = handle && !handle->isRecording();
    if (recordForDownload) {
        handle->startRecording();
    }
    comm.startProtocolDownload();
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
