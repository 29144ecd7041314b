#include "serilo/ConnectionLibrary.h"

#include "fundel/Fundel.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Environment.h"
#include "platform/Numbers.h"
#include "serilo/WindowUi.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace serilo {

namespace {

constexpr uint8_t burstSyncByte = 0x80;
constexpr int defaultDelayPerByte = 80;
// A request is sent at most five times, so at most four of its answers can be left over.
constexpr int maxStaleAnswers = 4;
// How many earlier requests still to be answered are kept; beyond them the oldest is forgotten.
constexpr std::size_t maxUnsettledRequests = 16;
// The command that reads a controller's display memory.
constexpr uint8_t displayMemoryRead = 139;

uint8_t byteSum(const uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<uint8_t>(sum);
}

} // namespace

LibraryOptions defaultLibraryOptions() {
    LibraryOptions options;
    options.userSettingsFile = defaultUserSettingsFile();
    options.toolSettingsFile = defaultToolSettingsFile();
    options.textFile = std::filesystem::path(platform::windows1252ToUtf8(FDgetenv("KSML_SYS"))) / "cclSerial.txt";
    options.bridge = std::make_shared<platform::SerialDeviceBridge>();
    options.ui = std::make_shared<WindowUi>();
    options.traceToStandardError = platform::environmentVariable("SERILO_TRACE").has_value();
    return options;
}

ConnectionLibrary::ConnectionLibrary(LibraryOptions options)
    : timing_(options.timing), trace_(std::move(options.traceSink), options.traceToStandardError),
      file_(options.userSettingsFile, options.toolSettingsFile, trace_),
      ui_(options.ui ? options.ui : std::make_shared<HeadlessUi>()), texts_(options.textFile),
      link_(timing_, options.bridge, *ui_, texts_, trace_, [this](int number) { return file_.comPortDevice(number); }) {
}

ConnectionLibrary::~ConnectionLibrary() {
    link_.close();
}

// ---- Port and settings ------------------------------------------------------------------------

int ConnectionLibrary::openConnection(const char* portText) {
    int number = platform::atoiC(portText ? portText : "");
    if (number == 0) {
        number = file_.readInt("Port", -1);
        if (number == -1) {
            configureConnection();
        }
    }
    if (number > 0) {
        settings_.port = number;
    }
    readSerialSettings();
    settings_.delayPerByte = file_.readInt("DelayPerByte", defaultDelayPerByte);
    if (settings_.delayPerByte == -1) {
        ui_->showMessage("Es tut!", "Es tut!");
    }
    // As a time-out a negative value would wait for ever.
    if (settings_.delayPerByte < 0) {
        settings_.delayPerByte = defaultDelayPerByte;
    }
    if (settings_.port > usbPortNumber) {
        trace_("Anwendung l\xE4uft ohne Kommunikation");
        return 0;
    }
    if (settings_.port == usbPortNumber) {
        settings_.usbDeviceCount = link_.listUsbDevices(settings_.usbDevices);
        if (settings_.usbDeviceCount > 1) {
            texts_.setLanguage(language_);
            const ConfigDialogContent content = openConfigDialog(ConfigDialogKind::UsbOnly, settings_, texts_);
            ConfigDialogChoice choice;
            if (ui_->showConfigDialog(content, choice) == dialogOk) {
                acceptConfigDialog(ConfigDialogKind::UsbOnly, choice, settings_);
            }
        }
    }
    if (link_.open(settings_.port, settings_.usbDeviceIndex, settings_.baudRate, settings_.dataBits, settings_.parity,
                   settings_.stopBits) != 0) {
        trace_("Konnte ComPort nicht \xF6"
               "ffnen!\n");
        return -1;
    }
    return 0;
}

int ConnectionLibrary::closeConnection() {
    return link_.close();
}

void ConnectionLibrary::readSerialSettings() {
    settings_.baudRate = file_.readInt("Baudrate", 38400);
    settings_.dataBits = file_.readInt("Databits", 8, minDataBits, maxDataBits);
    settings_.parity = file_.readInt("Parity", 0, 0, maxParity);
    settings_.stopBits = file_.readInt("Stopbits", 0, 0, maxStopBits);
}

int ConnectionLibrary::configureConnection() {
    texts_.setLanguage(language_);
    settings_.port = file_.readInt("Port", 1);
    settings_.light = file_.readInt("Light", 0);
    const ConfigDialogKind kind = settings_.light ? ConfigDialogKind::UsbOnly : ConfigDialogKind::Full;
    if (kind == ConfigDialogKind::Full) {
        readSerialSettings();
    }
    if (settings_.port == usbPortNumber) {
        settings_.usbDeviceCount = link_.listUsbDevices(settings_.usbDevices);
    }
    const ConfigDialogContent content = openConfigDialog(kind, settings_, texts_);
    ConfigDialogChoice choice;
    const int result = ui_->showConfigDialog(content, choice);
    if (result != dialogOk && result != dialogCancel) {
        // Nobody chose anything: the file stays as it was, and the caller learns that the dialog
        // did not come rather than to restart for settings that are not new.
        ui_->showMessage(texts_.getText("NoDialog").substr(0, 199), texts_.getText("Title").substr(0, 199));
        return -1;
    }
    if (result == dialogOk) {
        acceptConfigDialog(kind, choice, settings_);
    }
    if (kind == ConfigDialogKind::Full) {
        file_.writeInt("Baudrate", settings_.baudRate);
        file_.writeInt("Databits", settings_.dataBits);
        file_.writeInt("Parity", settings_.parity);
        file_.writeInt("Stopbits", settings_.stopBits);
    }
    file_.writeInt("Port", settings_.port);
    if (result == dialogOk) {
        ui_->showMessage(texts_.getText("RestartApp").substr(0, 199), texts_.getText("Title").substr(0, 199));
    }
    return 0;
}

void ConnectionLibrary::setVersion(const char* text) {
    applyVersionText(text, settings_);
    file_.writeInt("Light", settings_.light);
}

int ConnectionLibrary::setLanguage(int language) {
    language_ = language;
    return language_;
}

// ---- Frames -----------------------------------------------------------------------------------

int ConnectionLibrary::sendCommand(int src, int dst, int cmd1, int cmd2, const uint8_t* data, unsigned char length) {
    if (length > maxFrameData || (length > 0 && !data)) {
        return -1;
    }
    std::array<uint8_t, maxFrameData + 6> frame{};
    frame[0] = length;
    frame[1] = static_cast<uint8_t>(dst);
    frame[2] = static_cast<uint8_t>(src);
    frame[3] = static_cast<uint8_t>(cmd1);
    frame[4] = static_cast<uint8_t>(cmd2);
    if (length > 0) {
        std::copy(data, data + length, frame.begin() + 5);
    }
    frame[5 + length] = static_cast<uint8_t>(acknowledgeByte - byteSum(frame.data(), 5u + length));
    keepUnsettledRequest();
    const CommandBytes bytes{frame[3], frame[4], frame[1]};
    request_ = bytes;
    requestUnsettled_ = isUnsettled(bytes);
    const int frameLength = length + 6;

    int attemptsLeft = 5;
    bool firstAttempt = true;
    uint8_t answer = 0;
    int copies = 0;
    do {
        purge();
        link_.write(frame.data(), frameLength, timing_.requestWrite);
        ++copies;
        answer = 0;
        const int got = link_.read(&answer, 1, timing_.acknowledge);
        if (got < 0) {
            trace_("SendCommand 0x%x-Lesefehler: %d\n", cmd1 & 0xFF, got);
            platform::sleepMs(timing_.pauseAfterAcknowledgeReadError);
        } else if (got == 0) {
            trace_("SendCommand: Keine Antwort auf dst: 0x%x, cmd1: 0x%x, cmd2: 0x%x\n", dst & 0xFF, cmd1 & 0xFF,
                   cmd2 & 0xFF);
            platform::sleepMs(timing_.pauseAfterNoAcknowledge);
            // A controller that is not there at all is given one try less.
            if (firstAttempt) {
                --attemptsLeft;
            }
        } else if (answer != acknowledgeByte) {
            trace_("SendCommand: Antwort 0x%x != 0xaa, dst: 0x%x, cmd1: 0x%x, cmd2: 0x%x\n", answer, dst & 0xFF,
                   cmd1 & 0xFF, cmd2 & 0xFF);
            platform::sleepMs(timing_.pauseAfterNoAcknowledge);
            purge();
        }
        --attemptsLeft;
        firstAttempt = false;
    } while (answer != acknowledgeByte && attemptsLeft > 0);

    // Each copy that went out may still be answered, and the acknowledge taken may have been an
    // earlier copy's.
    if (answer != acknowledgeByte || copies > 1) {
        requestUnsettled_ = true;
    }
    if (answer == acknowledgeByte) {
        trace_("SendCommand: Erfolgreiche Uebertragung. Empfangene Checksumme = 0x%x\n", answer);
        return 0;
    }
    trace_("SendCommand: Abbruch wegen Fehler bei Uebertragung. Checksumme = 0x%x\n", answer);
    return -1;
}

int ConnectionLibrary::receiveAnswer(uint8_t* buffer) {
    if (!buffer) {
        return -1;
    }
    int result = readAnswerFrame(buffer);
    // A request repeated after a late acknowledge is answered twice. The second answer can
    // arrive after the next request went out, together with its acknowledge, which sendCommand
    // then took for that request's own: the request's acknowledge and answer are still to come.
    for (int stale = 0; result >= 0 && answersEarlierRequest(); ++stale) {
        trace_("ReceiveAnswer: Antwort von 0x%x auf Cmd1 0x%x, Cmd2 0x%x verworfen, erwartet von 0x%x auf Cmd1 0x%x, "
               "Cmd2 0x%x\n",
               answerSrc_, cmd1_, cmd2_, request_->address, request_->cmd1, request_->cmd2);
        uint8_t acknowledge = 0;
        if (stale == maxStaleAnswers || link_.read(&acknowledge, 1, timing_.acknowledge) < 1 ||
            acknowledge != acknowledgeByte) {
            trace_("ReceiveAnswer: Keine Antwort auf Cmd1 0x%x, Cmd2 0x%x\n", request_->cmd1, request_->cmd2);
            result = -1;
        } else {
            result = readAnswerFrame(buffer);
        }
    }
    if (request_) {
        if (result < 0) {
            requestUnsettled_ = true;
        } else if (!requestUnsettled_) {
            unsettled_.clear();
        }
    }
    return result;
}

bool ConnectionLibrary::answersEarlierRequest() const {
    if (!request_) {
        return false;
    }
    const CommandBytes answer{cmd1_, cmd2_, answerSrc_};
    if (answer.cmd1 != request_->cmd1) {
        return true;
    }
    // The display memory's answers count in cmd2 their frames or the blocks still to come, so there
    // another cmd2 tells nothing; the other commands' answers repeat the request's cmd2.
    if (!answer.sameAs(*request_)) {
        return answer.cmd1 != displayMemoryRead && isUnsettled(answer);
    }
    // The same command to each controller of the bus in turn: the source tells whose answer it
    // is, where the controller gives its address.
    return answer.address != request_->address && isUnsettled(answer, true);
}

bool ConnectionLibrary::isUnsettled(CommandBytes bytes, bool atAddress) const {
    return std::any_of(unsettled_.begin(), unsettled_.end(), [&](const CommandBytes& earlier) {
        return atAddress ? earlier.sameAtAddress(bytes) : earlier.sameAs(bytes);
    });
}

void ConnectionLibrary::keepUnsettledRequest() {
    if (!request_ || !requestUnsettled_) {
        return;
    }
    const CommandBytes bytes = *request_;
    std::erase_if(unsettled_, [&](const CommandBytes& earlier) { return earlier.sameAtAddress(bytes); });
    unsettled_.push_back(bytes);
    if (unsettled_.size() > maxUnsettledRequests) {
        unsettled_.erase(unsettled_.begin());
    }
}

int ConnectionLibrary::readAnswerFrame(uint8_t* buffer) {
    const unsigned perByte = static_cast<unsigned>(settings_.delayPerByte);
    unsigned sum = 0;
    uint8_t byte = 0;
    auto readByte = [&](unsigned timeoutMs) {
        if (link_.read(&byte, 1, timeoutMs) < 1) {
            return false;
        }
        sum += byte;
        return true;
    };

    if (!readByte(timing_.firstAnswerByte)) {
        trace_("ReceiveAnswer: Nichts empfangen.\n");
        return -1;
    }
    const int anz = byte;
    if (!readByte(perByte)) {
        trace_("ReceiveAnswer: Keine Dst empfangen\n");
        return -1;
    }
    if (!readByte(perByte)) {
        trace_("ReceiveAnswer: Keine Src empfangen\n");
        return -1;
    }
    answerSrc_ = byte;
    if (!readByte(perByte)) {
        trace_("ReceiveAnswer: Kein Cmd1 empfangen\n");
        return -1;
    }
    cmd1_ = byte;
    if (!readByte(perByte)) {
        trace_("ReceiveAnswer: Kein Cmd2 empfangen\n");
        return -1;
    }
    cmd2_ = byte;
    if (cmd2_ & 0x80) {
        if (!readByte(perByte)) {
            trace_("ReceiveAnswer: Kein ext_info_types empfangen\n");
            return -1;
        }
        extInfoTypes_ = byte;
        if (extInfoTypes_ & 0x01) {
            if (!readByte(perByte)) {
                trace_("ReceiveAnswer: Kein eit_burst_block_id empfangen\n");
                return -1;
            }
            burstBlockId_ = byte;
        }
    } else {
        extInfoTypes_ = 0;
    }
    int readBytes = 0;
    if (anz != 0) {
        if (anz > maxFrameData) {
            trace_("ReceiveAnswer: Blockl\xE4nge im Protokoll-Header zu gro\xDF: anz = %i\n", anz);
            return answerTooLong;
        }
        readBytes = link_.read(buffer, anz, timing_.answerData);
        if (readBytes < anz) {
            trace_("ReceiveAnswer: Zu wenig Nutzdaten empfangen\n");
            trace_("anz = %i, read_bytes = %i\n", anz, readBytes);
            return -1;
        }
        sum += byteSum(buffer, static_cast<std::size_t>(anz));
    }
    uint8_t check = 0;
    const int gotCheck = link_.read(&check, 1, perByte);
    if (gotCheck < 1) {
        trace_("ReceiveAnswer: Keine Checksumme empfangen. ");
        trace_("R\xFC"
               "ckgabe: %i\n",
               gotCheck);
        return -1;
    }
    if (static_cast<uint8_t>(sum + check) == acknowledgeByte) {
        return anz;
    }
    trace_("ReceiveAnswer: Falsche Checksumme empfangen. ");
    trace_("Summe = 0x%x, anz = %i, read_bytes = %i, Checksummenbyte = 0x%x\n", sum & 0xFF, anz, readBytes, check);
    uint8_t last[6] = {};
    for (int i = 0; i < 6 && i < anz; ++i) {
        last[5 - i] = buffer[anz - 1 - i];
    }
    trace_("letzte Daten: 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x\n", last[0], last[1], last[2], last[3], last[4], last[5]);
    return -1;
}

void ConnectionLibrary::getCmdBytes(uint8_t* cmd1, uint8_t* cmd2) const {
    if (cmd1) {
        *cmd1 = cmd1_;
    }
    if (cmd2) {
        *cmd2 = cmd2_;
    }
}

int ConnectionLibrary::getExtInfo(int kind, uint8_t* out) const {
    if (kind != 1 || !out) {
        return -1;
    }
    *out = burstBlockId_;
    return 0;
}

void ConnectionLibrary::purge() {
    link_.purge();
    burstSyncAhead_ = 0;
    burstByteAhead_.reset();
}

int ConnectionLibrary::readBurstByte(uint8_t& byte, uint32_t timeoutMs) {
    if (burstByteAhead_) {
        byte = *burstByteAhead_;
        burstByteAhead_.reset();
        return 1;
    }
    return link_.read(&byte, 1, timeoutMs);
}

int ConnectionLibrary::getBurstBlock(uint8_t* buffer) {
    if (!buffer) {
        return -1;
    }
    int syncBytes = std::exchange(burstSyncAhead_, 0);
    int syncErrors = 0;
    int emptyReads = 0;
    while (syncBytes < 4) {
        uint8_t byte = 0;
        const int got = readBurstByte(byte, timing_.burstSyncByte);
        if (got == 1 && byte == burstSyncByte) {
            ++syncBytes;
            syncErrors = 0;
            emptyReads = 0;
        } else if (got != 0) {
            trace_("SyncErr ");
            ++syncErrors;
            emptyReads = 0;
            syncBytes = 0;
        } else {
            platform::sleepMs(timing_.pauseAfterEmptySyncRead);
            purge();
            ++emptyReads;
            syncBytes = 0;
        }
        if (syncErrors > 8 || emptyReads > 10) {
            return burstSyncFailed - 100 * emptyReads;
        }
    }

    uint8_t sizeBytes[2] = {0, 0};
    readBurstByte(sizeBytes[0], timing_.burstSize);
    readBurstByte(sizeBytes[1], timing_.burstSize);
    const int size = sizeBytes[0] | (sizeBytes[1] << 8);
    if (size > maxBurstBlock) {
        trace_("Illegal Size\n");
        return burstSizeTooBig;
    }
    if (size == 0) {
        return 0;
    }
    const int got = link_.read(buffer, size, timing_.burstData);
    if (got < 0 || (got > 0 && got < size)) {
        trace_("BurstBlock Read error\n");
        purge();
        return burstReadError;
    }
    uint8_t check = 0;
    const int gotCheck = link_.read(&check, 1, timing_.burstCheck);
    const uint8_t sum = got > 0 ? byteSum(buffer, static_cast<std::size_t>(size)) : 0;
    // A block whose data never came is no block, whatever byte arrives as its check.
    if (got != size || gotCheck != 1) {
        trace_("Checksummen-Fehler: %x\n", sum);
        return -1;
    }
    // A block that lost bytes on the line takes its check byte and the next block's sync bytes
    // as its data, and 0x80 + 0x80 adds nothing to the sum: only where the next block's sync
    // follows right behind the check byte do its length and the line agree. What is read of that
    // sync serves the next block; after a block that lost bytes the sync found among them does.
    int syncBehind = 0;
    while (syncBehind < 4) {
        uint8_t byte = 0;
        if (link_.read(&byte, 1, timing_.burstSyncByte) != 1) {
            // Nothing behind the block yet: nothing disagrees with its length.
            break;
        }
        if (byte != burstSyncByte) {
            burstByteAhead_ = byte;
            break;
        }
        ++syncBehind;
    }
    const bool agrees = syncBehind == 4 || !burstByteAhead_;
    if (agrees) {
        burstSyncAhead_ = syncBehind;
    } else {
        int run = syncBehind;
        for (int i = -1; i < size && run < 4; ++i) {
            const uint8_t byte = i < 0 ? check : buffer[size - 1 - i];
            if (byte != burstSyncByte) {
                break;
            }
            ++run;
        }
        burstSyncAhead_ = std::min(run, 4);
    }
    if (agrees && static_cast<uint8_t>(sum + check) == acknowledgeByte) {
        return size;
    }
    if (agrees) {
        trace_("Checksummen-Fehler: %x\n", sum);
    } else {
        trace_("BurstBlock: L\xE4nge passt nicht zum n\xE4"
               "chsten Block\n");
    }
    return -1;
}

int ConnectionLibrary::receiveBigAnswer(int src, int dst, int cmd1, uint8_t* buffer, int total) {
    if (!buffer && total > 0) {
        return -1;
    }
    uint8_t block = 0;
    int received = 0;
    std::array<uint8_t, maxFrameData> answer{};
    while (total > 0) {
        uint8_t length = static_cast<uint8_t>(std::min(total, maxFrameData));
        int got = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            sendCommand(src, dst, cmd1, block, &length, 1);
            got = receiveAnswer(answer.data());
            platform::sleepMs(timing_.pauseAfterBigAnswerBlock);
            // The caller's buffer holds `total` bytes: an answer longer than the block asked for
            // would run past it, an empty one would ask for the same block for ever, and a shorter
            // one would put every later byte of the answer out of place.
            if (got >= 0 && got != length) {
                trace_("ReceiveBigAnswer: Block %d: %d Bytes statt %d\n", block, got, length);
                got = -1;
            }
            if (got >= 0) {
                break;
            }
        }
        if (got < 0) {
            return -1;
        }
        std::copy(answer.begin(), answer.begin() + got, buffer + received);
        ++block;
        received += got;
        total -= got;
    }
    return received;
}

// ---- Raw access -------------------------------------------------------------------------------

int ConnectionLibrary::write(const uint8_t* data, unsigned char count, int timeoutMs) {
    if (!data && count > 0) {
        return -1;
    }
    // What a raw request asks is the caller's business: its answer is not checked against the
    // last framed request.
    keepUnsettledRequest();
    request_.reset();
    return link_.write(data, count, static_cast<unsigned>(timeoutMs));
}

int ConnectionLibrary::read(uint8_t* buffer, unsigned char count, int timeoutMs) {
    if (!buffer && count > 0) {
        return -1;
    }
    return link_.read(buffer, count, static_cast<unsigned>(timeoutMs));
}

int ConnectionLibrary::clear() {
    purge();
    return 0;
}

} // namespace serilo
