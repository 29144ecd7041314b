#pragma once

// The modem dialog's work without the dialog: it loads the connection library itself (the same
// library, so the same port as the library connection's), talks to the modem and the controller
// behind it only through the library's raw reads and writes, and runs the AT-command thread that
// resets, initialises and dials the modem, logs in to the controller, asks it to call back and
// hangs up. The thread works on copies of the dialog's inputs, hands the modem's text and the
// online state to the dialog through ModemUi, and stops when asked: every pause of it also waits
// for the stop.

#include "common/app/service/ModemDirectory.h"
#include "platform/DynamicLibrary.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The pauses of the thread, in milliseconds; tests shorten them.
struct ModemTiming {
    uint32_t afterPassword = 5000;
    uint32_t guard = 1000;
    uint32_t hangUpAfter = 2000;
    uint32_t answerRetry = 300;
    // Between rounds while the controller link is up and the port is left to it.
    uint32_t linkedRound = 50;
};

// What the thread tells the dialog; called on the thread, so an implementation hands each over
// to the UI thread.
class ModemUi {
public:
    virtual ~ModemUi() = default;
    // The whole log so far.
    virtual void showLog(const std::u16string& log) = 0;
    // "ONLINE" or "OFFLINE" in 1018.
    virtual void showOnline(bool online) = 0;
    virtual void runtimeMessage(int32_t number) = 0;
    // Asks the user for the controller's password, showing its identification, and waits for the
    // answer or the stop; nothing on cancel or stop.
    virtual std::optional<std::u16string> askPassword(const std::string& identification,
                                                      const platform::StopToken& stop) = 0;
};

// What the dialog's fields hold for the thread: the number to dial and the call-back number, each
// with its dialling method first, and the call-back check box.
struct ModemInputs {
    std::u16string number;
    std::u16string callbackNumber;
    bool callback = false;
};

// The port as the connection library lets the dialog use it: raw writes and reads and the emptying
// of its buffers, with the library's results.
class CclLine {
public:
    virtual ~CclLine() = default;
    virtual int write(const unsigned char* data, unsigned char count, int timeoutMs) = 0;
    virtual int read(unsigned char* buffer, unsigned char count, int timeoutMs) = 0;
    virtual int clear() = 0;
};

class ModemConnection {
public:
    // Requests the dialog leaves for the thread.
    enum Request : int8_t { none = 0, dial = 1, hangUp = 2 };
    // Results of a frame.
    static constexpr int portClosed = -1;
    static constexpr int writeFailed = -2;
    static constexpr int readFailed = -3;
    static constexpr int notAcknowledged = -4;
    // The identification and answers fit here with a terminating zero byte.
    using AnswerBuffer = std::array<uint8_t, 256>;

    // Loads the library by name; without it, or without its calls, nothing is sent.
    ModemConnection(const std::string& libraryName, ModemUi& ui, ModemTiming timing = {});
    // Over a line given directly, which outlives the connection.
    ModemConnection(CclLine& line, ModemUi& ui, ModemTiming timing = {});
    // Stops the thread and waits for it.
    ~ModemConnection();
    ModemConnection(const ModemConnection&) = delete;
    ModemConnection& operator=(const ModemConnection&) = delete;

    bool libraryLoaded() const { return line_ != nullptr; }
    // The port as the library connection reports it; -1 while it is closed.
    void setPortHandle(int handle) { portHandle_ = handle; }
    void setInputs(const ModemInputs& inputs);
    // The AT commands of the program's profile; the init command gets its carriage return here.
    void setCommands(const ModemCommands& commands);
    void setRequest(Request request) { request_ = request; }
    int8_t request() const { return request_; }
    // The thread's state: 0 idle, 1 to 4 reset, echo, initialise, dial, 30 to 32 hang-up.
    int state() const { return state_; }
    bool linked() const { return linked_; }

    // Empties the port's buffers in both directions.
    void purge();
    void start();
    void stop();
    // The thread's end: 0, or -123 for a port handle of 0.
    int result() const { return result_; }

    int sendFrame(uint8_t command1, uint8_t command2, const uint8_t* data, uint8_t length);
    int sendPlainFrame(uint8_t command1, uint8_t command2, const uint8_t* data, uint8_t length);
    // The number of data bytes read into `buffer`, -1 when the answer failed its check.
    int readAnswer(AnswerBuffer& buffer);
    // Writes an AT command (at most 255 bytes); -1 when the port is closed or the write failed.
    int sendAT(std::string_view text);

private:
    void run(const platform::StopToken& stop);
    // False when the thread is to stop.
    bool pause(const platform::StopToken& stop, uint32_t ms);
    bool logIn(const platform::StopToken& stop);
    void probeController();
    // Up to `tries` tries, each byte written with `byteTimeout`, the acknowledge read with
    // `ackTimeout`.
    int sendBytes(const std::vector<uint8_t>& frame, int tries, int ackTimeout);
    ModemInputs inputs() const;

    ModemUi& ui_;
    ModemTiming timing_;
    platform::DynamicLibrary library_;
    // The loaded library's line, when the library writes and reads; without one nothing is sent.
    std::unique_ptr<CclLine> libraryLine_;
    CclLine* line_ = nullptr;
    // A library without the clear empties nothing.
    bool clears_ = false;

    std::atomic<int> portHandle_{-1};
    std::atomic<int8_t> request_{none};
    std::atomic<int> state_{0};
    std::atomic<bool> linked_{false};
    std::atomic<int> result_{0};
    mutable std::mutex inputsMutex_;
    ModemInputs inputs_;
    std::string initString_ = "AT &D0 S0=0 V1\r";
    std::string dial1_ = "ATXD";
    std::string dial2_;
    // The thread's own.
    std::string rx_;
    std::u16string log_;
    bool ringAnswered_ = false;
    std::atomic<uint64_t> lastAtWrite_{0};
    platform::Thread thread_;
};
