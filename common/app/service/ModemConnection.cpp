/*
 * Drives a modem and the controller behind it from one thread that reads the port byte by byte,
 * reacts to the modem's words and steps a state machine. The words gather in rx_; "CONNECT" leads
 * into logIn, which exchanges checked frames with the controller and picks the next state. While
 * linked_ is set the thread leaves incoming bytes alone, as they belong to the controller's
 * answers. Other threads steer it through atomics and through the inputs, which are copied under a
 * mutex. The AT command strings have no lock, so they are to be set before start.
 */
#include "common/app/service/ModemConnection.h"

#include "platform/Codec.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Besides being the controller's one-byte reply, this is the total, modulo 256, that a message's
// bytes must reach together with their check byte.
constexpr uint8_t acknowledge = 0xAA;

// Commands of the controller over the modem link.
constexpr uint8_t probeCommand = 18;
constexpr uint8_t callbackCommand = 39;
constexpr uint8_t identificationCommand = 40;
constexpr uint8_t passwordCommand = 41;

// Run-time messages.
// Sending the password ended with -1, -2 or -3.
constexpr int32_t passwordPortClosedMessage = 10059;
constexpr int32_t passwordWriteMessage = 10060;
constexpr int32_t passwordReadMessage = 10061;
constexpr int32_t plainAnswerMessage = 10063;
constexpr int32_t callbackFailedMessage = 10064;
constexpr int32_t answerReadMessage = 10065;
constexpr int32_t callbackTooLongMessage = 10066;
constexpr int32_t atWriteMessage = 10067;

// Long enough for an AT command to leave the port at the lowest baud rate the modem runs.
constexpr uint64_t atSendTimeMs = 100;

// The call-back command with its zero byte must fit the controller's 29 bytes.
constexpr std::size_t callbackLimit = 29;

// Only the low eight bits count. A probe frame 0, 0, 0, 18, 0 sums to 18 and gets 170 - 18 = 152;
// a sum of 300 gives 126, since 300 + 126 = 426 = 256 + 170.
uint8_t checkByte(const std::vector<uint8_t>& bytes) {
    unsigned sum = 0;
    for (const uint8_t byte : bytes) {
        sum += byte;
    }
    return static_cast<uint8_t>(acknowledge - sum);
}

// The steady clock keeps the waits right when the system time is changed.
uint64_t nowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

bool holds(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The library's exports; the connection calls only those the library has.
class LibraryLine : public CclLine {
public:
    using Write = int (*)(const unsigned char*, unsigned char, int);
    using Read = int (*)(unsigned char*, unsigned char, int);
    using Clear = int (*)();
    LibraryLine(Write write, Read read, Clear clear) : write_(write), read_(read), clear_(clear) {}

    int write(const unsigned char* data, unsigned char count, int timeoutMs) override {
        return write_(data, count, timeoutMs);
    }
    int read(unsigned char* buffer, unsigned char count, int timeoutMs) override {
        return read_(buffer, count, timeoutMs);
    }
    // The pointer may be null; purge checks clears_ before it gets here.
    int clear() override { return clear_(); }

private:
    Write write_;
    Read read_;
    Clear clear_;
};

} // namespace

ModemConnection::ModemConnection(const std::string& libraryName, ModemUi& ui, ModemTiming timing)
    : ui_(ui), timing_(timing) {
    // On failure line_ stays null, which makes run return at once and the frame calls answer
    // portClosed or -1.
    if (!library_.load(libraryName)) {
        return;
    }
    auto* write = reinterpret_cast<LibraryLine::Write>(library_.symbol("cclWrite"));
    auto* read = reinterpret_cast<LibraryLine::Read>(library_.symbol("cclRead"));
    auto* clear = reinterpret_cast<LibraryLine::Clear>(library_.symbol("cclClear"));
    // Writing and reading are both required, the clear is optional.
    if (write && read) {
        libraryLine_ = std::make_unique<LibraryLine>(write, read, clear);
        line_ = libraryLine_.get();
        clears_ = clear != nullptr;
    }
}

ModemConnection::ModemConnection(CclLine& line, ModemUi& ui, ModemTiming timing)
    : ui_(ui), timing_(timing), line_(&line), clears_(true) {}

// The thread uses the line, the dialog interface and the members, so it has to be finished before
// they are destroyed.
ModemConnection::~ModemConnection() {
    stop();
}

void ModemConnection::setInputs(const ModemInputs& inputs) {
    std::lock_guard lock(inputsMutex_);
    inputs_ = inputs;
}

// Handing out a copy means the lock is not held while the thread converts the text or waits for
// the port.
ModemInputs ModemConnection::inputs() const {
    std::lock_guard lock(inputsMutex_);
    return inputs_;
}

void ModemConnection::setCommands(const ModemCommands& commands) {
    initString_ = platform::utf16ToWindows1252(commands.init) + "\r";
    dial1_ = platform::utf16ToWindows1252(commands.dial1);
    dial2_ = platform::utf16ToWindows1252(commands.dial2);
}

void ModemConnection::purge() {
    if (!line_ || !clears_ || portHandle_ == -1) {
        return;
    }
    // Emptying the port also drops what is written but not yet sent: an AT command written just
    // before (the second "ATH" right before the probe of the idle state) is given time to leave.
    const uint64_t sinceWrite = nowMs() - lastAtWrite_;
    // A command written 30 ms ago leaves 70 ms to wait.
    if (sinceWrite < atSendTimeMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(atSendTimeMs - sinceWrite));
    }
    line_->clear();
}

void ModemConnection::start() {
    thread_.start([this](const platform::StopToken& stop) { run(stop); });
}

void ModemConnection::stop() {
    thread_.requestStop();
    thread_.join();
}

bool ModemConnection::pause(const platform::StopToken& stop, uint32_t ms) {
    return !stop.stopEvent().wait(ms);
}

// Each try sends the whole frame again. The first write or read failure is kept as the result if
// no try succeeds: a failed write followed by three silent tries gives writeFailed, not
// notAcknowledged. The purge between tries is there so that a late reply to one try is not taken
// for the reply to the next.
int ModemConnection::sendBytes(const std::vector<uint8_t>& frame, int tries, int ackTimeout) {
    int failure = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        bool written = true;
        for (const uint8_t byte : frame) {
            if (line_->write(&byte, 1, 70) != 1) {
                written = false;
                break;
            }
        }
        if (!written) {
            failure = failure ? failure : writeFailed;
            purge();
            continue;
        }
        uint8_t answer = 0;
        const int got = line_->read(&answer, 1, ackTimeout);
        if (got == 1 && answer == acknowledge) {
            return 0;
        }
        // A timeout or a wrong byte is not recorded, so with nothing else it ends as
        // notAcknowledged.
        if (got < 0) {
            failure = failure ? failure : readFailed;
        }
        purge();
    }
    return failure ? failure : notAcknowledged;
}

// The frame is the length, two zero bytes, both commands, the data and the check byte. The purge
// comes first because an old byte in the port would be read as the acknowledge.
int ModemConnection::sendFrame(uint8_t command1, uint8_t command2, const uint8_t* data, uint8_t length) {
    if (!libraryLoaded() || portHandle_ == -1) {
        return portClosed;
    }
    purge();
    std::vector<uint8_t> frame{length, 0, 0, command1, command2};
    frame.insert(frame.end(), data, data + length);
    frame.push_back(checkByte(frame));
    return sendBytes(frame, 4, 200);
}

// The shorter form leaves out the two zero bytes, does not purge first and reports every failure
// of sending as -1.
int ModemConnection::sendPlainFrame(uint8_t command1, uint8_t command2, const uint8_t* data, uint8_t length) {
    if (!libraryLoaded() || portHandle_ == -1) {
        return portClosed;
    }
    std::vector<uint8_t> frame{length, command1, command2};
    frame.insert(frame.end(), data, data + length);
    frame.push_back(checkByte(frame));
    return sendBytes(frame, 3, 50) == 0 ? 0 : -1;
}

// Expects the length, four header bytes, the data and the check byte. The header's content is not
// looked at; it only enters the sum. An answer without data is valid and gives 0, so callers must
// test for a negative result.
int ModemConnection::readAnswer(AnswerBuffer& buffer) {
    if (!libraryLoaded() || portHandle_ == -1) {
        return -1;
    }
    // A byte that does not come in time stays 0, and the check then fails.
    auto next = [this](uint8_t& byte) {
        byte = 0;
        if (line_->read(&byte, 1, 50) < 0) {
            ui_.runtimeMessage(answerReadMessage);
            return false;
        }
        return true;
    };
    unsigned sum = 0;
    uint8_t length = 0;
    if (!next(length)) {
        return -1;
    }
    sum += length;
    for (int i = 0; i < 4; ++i) {
        uint8_t header = 0;
        if (!next(header)) {
            return -1;
        }
        sum += header;
    }
    for (int i = 0; i < length; ++i) {
        if (!next(buffer[i])) {
            return -1;
        }
        sum += buffer[i];
    }
    // The length is at most 255, so the zero byte still fits the 256 bytes of the buffer.
    buffer[length] = 0;
    uint8_t check = 0;
    if (!next(check)) {
        return -1;
    }
    sum += check;
    // A silent port yields only zeros, whose sum 0 is not 170, so the result is -1.
    return static_cast<uint8_t>(sum) == acknowledge ? length : -1;
}

int ModemConnection::sendAT(std::string_view text) {
    if (!libraryLoaded()) {
        return 0;
    }
    if (portHandle_ == -1) {
        return -1;
    }
    // The count goes over as one byte: a longer command is not sent at all rather than cut.
    lastAtWrite_ = nowMs();
    if (text.size() > 255 ||
        line_->write(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned char>(text.size()),
                     100) != static_cast<int>(text.size())) {
        ui_.runtimeMessage(atWriteMessage);
        return -1;
    }
    return 0;
}

// The acknowledge alone decides the online display. The answer is read to take it off the port,
// and its content is not used.
void ModemConnection::probeController() {
    if (sendFrame(probeCommand, 0, nullptr, 0) == 0) {
        AnswerBuffer answer{};
        readAnswer(answer);
        ui_.showOnline(true);
    } else {
        ui_.showOnline(false);
    }
}

// False means only that the thread is to stop. A failed login also returns true, with linked_
// cleared so that run reads the modem's text again.
bool ModemConnection::logIn(const platform::StopToken& stop) {
    AnswerBuffer answer{};
    int length = -1;
    // Up to six answers are tried, and for each one the request is sent up to six times until it
    // is acknowledged.
    for (int reads = 0; reads <= 5; ++reads) {
        if (reads > 0 && !pause(stop, timing_.answerRetry)) {
            return false;
        }
        int sent = sendFrame(identificationCommand, 0, nullptr, 0);
        for (int repeats = 0; sent != 0 && repeats < 5; ++repeats) {
            sent = sendFrame(identificationCommand, 0, nullptr, 0);
        }
        if (sent != 0) {
            linked_ = false;
            return true;
        }
        length = readAnswer(answer);
        if (length >= 0) {
            break;
        }
    }
    if (length < 0) {
        linked_ = false;
        return true;
    }
    // Eight blanks are sent when the controller gives no identification, in which case the user is
    // not asked, and when the user cancels or enters nothing.
    std::string password(8, ' ');
    if (length > 0) {
        const std::string identification(reinterpret_cast<const char*>(answer.data()),
                                         static_cast<std::size_t>(length));
        const std::optional<std::u16string> entered = ui_.askPassword(identification, stop);
        // A stop also ends the question without an answer; without this check the blanks would go
        // out as the password.
        if (stop.stopRequested()) {
            return false;
        }
        if (entered && !entered->empty()) {
            // Longer input is cut to eight characters, shorter input is not padded: "abc" goes out
            // as three bytes and the zero byte.
            password = platform::utf16ToWindows1252(std::u16string_view(*entered).substr(0, 8));
        }
    }
    std::vector<uint8_t> data(password.begin(), password.end());
    data.push_back(0);
    const int result = sendFrame(passwordCommand, 0, data.data(), static_cast<uint8_t>(data.size()));
    switch (result) {
    case portClosed:
        ui_.runtimeMessage(passwordPortClosedMessage);
        break;
    case writeFailed:
        ui_.runtimeMessage(passwordWriteMessage);
        break;
    case readFailed:
        ui_.runtimeMessage(passwordReadMessage);
        break;
    // A missing acknowledge gets no message here; the probe below decides whether the login
    // worked.
    default:
        break;
    }
    if (!pause(stop, timing_.afterPassword)) {
        return false;
    }
    purge();
    if (sendFrame(probeCommand, 0, nullptr, 0) == 0) {
        AnswerBuffer probe{};
        readAnswer(probe);
        linked_ = true;
        ui_.showOnline(true);
    } else {
        // The controller answering the shorter frame is reported to the user, but the connection
        // still counts as offline.
        if (sendPlainFrame(probeCommand, 0, nullptr, 0) == 0) {
            ui_.runtimeMessage(plainAnswerMessage);
        }
        linked_ = false;
        ui_.showOnline(false);
    }
    const ModemInputs wanted = inputs();
    // After an incoming call was answered no call-back is requested, or the controller's own call
    // would lead to yet another one.
    if (wanted.callback && !ringAnswered_) {
        const std::string command = "ATXD" + platform::utf16ToWindows1252(wanted.callbackNumber) + "\r";
        log_ += u'\n';
        // "ATXD", the carriage return and the zero byte take 6 of the 29 bytes, so the number,
        // with its dialling method, may have 23 characters.
        if (command.size() + 1 > callbackLimit) {
            ui_.runtimeMessage(callbackTooLongMessage);
        } else {
            std::vector<uint8_t> callback(command.begin(), command.end());
            callback.push_back(0);
            if (sendFrame(callbackCommand, 0, callback.data(), static_cast<uint8_t>(callback.size())) != 0) {
                ui_.runtimeMessage(callbackFailedMessage);
            }
        }
        // Hanging up frees the line for the controller's call, which run answers on "RING".
        state_ = 30;
    } else {
        state_ = 0;
    }
    return true;
}

void ModemConnection::run(const platform::StopToken& stop) {
    if (!libraryLoaded()) {
        return;
    }
    int previous = -1;
    std::size_t shownLog = 0;
    uint64_t hangUpStart = 0;
    while (!stop.stopRequested()) {
        const int state = state_;
        // True in the first round of a state, when its command is sent. A state set further down
        // in this round counts as entered in the next one; the start value -1 makes the idle state
        // probe at the beginning.
        const bool entered = state != previous;
        previous = state;

        if (!linked_ && portHandle_ != -1) {
            uint8_t byte = 0;
            // Zero bytes are dropped. The read's timeout also paces the rounds while the link is
            // down.
            if (line_->read(&byte, 1, 50) == 1 && byte != 0) {
                rx_ += static_cast<char>(byte);
                log_ += platform::windows1252ToUtf16(std::string(1, static_cast<char>(byte)));
            }
        }
        if (holds(rx_, "CONNECT")) {
            // Text that was acted on has to be cleared, or the same word would trigger again in
            // the next round.
            rx_.clear();
            linked_ = true;
            if (!logIn(stop)) {
                return;
            }
        }
        if (holds(rx_, "ERROR") || holds(rx_, "NO CARRIER") || holds(rx_, "NO DIALTONE")) {
            rx_.clear();
            // Dropping the request keeps a failed call from being followed at once by a waiting
            // dial.
            request_ = none;
            state_ = 0;
        }
        if (holds(rx_, "RING")) {
            rx_.clear();
            sendAT("ATA\r");
            state_ = 0;
            // Stays set until the next dial resets it, so that logIn, reached by a later
            // "CONNECT", knows the call came in.
            ringAnswered_ = true;
        }
        if (portHandle_ == 0) {
            result_ = -123;
            return;
        }

        // Loaded afresh because the words handled above may have changed the state.
        switch (state_.load()) {
        case 0:
            if (entered) {
                probeController();
            }
            // The dial request is left standing here; state 1 clears it on entry.
            if (request_ == dial) {
                state_ = 1;
            } else if (request_ == hangUp) {
                state_ = 30;
            }
            break;
        case 1:
        case 2:
        case 3:
            if (entered) {
                if (state_ == 1) {
                    request_ = none;
                    ringAnswered_ = false;
                }
                sendAT(state_ == 1 ? "ATZ\r" : state_ == 2 ? "ATE1\r" : initString_);
            }
            if (request_ == hangUp) {
                // Each "OK" confirms one command and moves on by one, from reset over echo and
                // initialise to dial. It is cleared so that it cannot confirm the next command
                // too.
                state_ = 30;
            } else if (holds(rx_, "OK")) {
                rx_.clear();
                state_ = state_ + 1;
            }
            break;
        case 4:
            if (entered) {
                const std::string number = platform::utf16ToWindows1252(inputs().number);
                // The first character, the dialling method, goes between the two parts of the dial
                // command. With the default parts "T123" becomes "ATXDT123" and a carriage return;
                // an empty number leaves "ATXD".
                sendAT(dial1_ + number.substr(0, 1) + dial2_ + (number.empty() ? "" : number.substr(1)) + "\r");
            }
            // Dialling has no time limit here: it ends by a hang-up request or by the modem's
            // words handled above.
            if (request_ == hangUp) {
                state_ = 30;
            }
            break;
        case 30:
            request_ = none;
            if (!pause(stop, timing_.guard)) {
                return;
            }
            // The modem takes "+++" as its escape to command mode only with silence before and
            // after it, hence the two pauses and no carriage return.
            sendAT("+++");
            if (!pause(stop, timing_.guard)) {
                return;
            }
            hangUpStart = nowMs();
            state_ = 31;
            break;
        case 31:
            // While linked nothing is read into rx_, so there the time limit moves this on; an
            // "OK" can arrive only when the link is down.
            if (holds(rx_, "OK") || nowMs() - hangUpStart > timing_.hangUpAfter) {
                sendAT("ATH\r");
                // Clearing this lets run read the port again, which state 32 needs to see the
                // modem's "OK".
                linked_ = false;
                state_ = 32;
            }
            break;
        case 32:
            if (holds(rx_, "OK")) {
                // With echo on, the modem repeats "ATH" before confirming it. An "OK" without that
                // echo can be the late reply to "+++", so the command is sent once more.
                if (!holds(rx_, "ATH")) {
                    sendAT("ATH\r");
                }
                rx_.clear();
                state_ = 0;
            }
            break;
        default:
            break;
        }

        // The log is only ever appended to, so its size tells whether there is something new to
        // show.
        if (log_.size() != shownLog) {
            shownLog = log_.size();
            ui_.showLog(log_);
        }
        // While linked nothing is read, so nothing paces the rounds but this.
        if ((linked_ || portHandle_ == -1) && !pause(stop, timing_.linkedRound)) {
            return;
        }
    }
}
