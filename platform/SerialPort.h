#pragma once

// Serial devices (and the pseudo-terminals that stand in for them in tests) driven through
// termios, with the time-out rules and the cancellable waits of Windows COM ports that callers
// were written against.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace platform {

// Windows COM time-outs, in milliseconds. A read ends when all bytes arrived, when the total
// (multiplier × count + constant) has passed, or when `readInterval` passed after a byte without
// the next one; zero turns a limit off. `readInterval` = `readReturnAtOnce` with no total limit
// returns what is waiting without waiting at all. A write ends when all bytes are written or its
// total has passed.
struct SerialTimeouts {
    uint32_t readInterval = 0;
    uint32_t readMultiplier = 0;
    uint32_t readConstant = 0;
    uint32_t writeMultiplier = 0;
    uint32_t writeConstant = 0;
};
constexpr uint32_t readReturnAtOnce = 0xFFFFFFFF;

// The character format with the codes of the Windows device-control block: parity 0 none, 1 odd,
// 2 even; stop bits 0 one, 1 one and a half, 2 two.
struct SerialFormat {
    int baudRate = 38400;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
};

class SerialPort {
public:
    enum class Status {
        Done,    // `count` bytes moved; fewer than asked when a time-out ended the call
        Stopped, // stop() was called while the call waited
        NotOpen,
        Failed, // the device reported an error or went away
    };
    struct Result {
        Status status = Status::NotOpen;
        int count = 0;
    };

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing, not shared with other processes that lock it, in
    // raw binary mode, and clears the stop. An open port is closed first. Anything but a terminal
    // (a character device that takes line settings) is refused. False on failure, error() says
    // why.
    bool open(const std::string& devicePath);
    // Stops calls waiting in other threads, waits until they have returned and closes the device.
    // The stop stays set until the next open.
    void close();
    bool isOpen() const;
    // The file descriptor, or -1 when closed.
    int handle() const;
    const std::string& error() const { return error_; }

    // Sets what the device supports and leaves the rest as it was; false when some part could not
    // be set (a baud rate without a termios speed, one and a half stop bits, ...).
    bool setFormat(const SerialFormat& format);
    // Hardware (RTS/CTS) and software (XON/XOFF) flow control.
    bool setFlowControl(bool hardware, bool software);
    void setTimeouts(const SerialTimeouts& timeouts);
    SerialTimeouts timeouts() const;

    Result read(uint8_t* buffer, int count);
    Result write(const uint8_t* data, int count);
    // Drops what was received and not read, and what was written and not yet sent.
    void purge(bool input, bool output);

    // Bytes received and not yet read; -1 when the device cannot tell.
    int bytesWaiting() const;
    // True when the driver counted a lost byte (hardware or buffer overrun) since the last call.
    bool overrunSinceLastCheck();

    // Ends the waits of calls in progress and of later calls with Status::Stopped.
    void stop();
    void clearStop();

private:
    class Use;
    enum class WaitResult { Ready, Stopped, TimedOut, Failed };
    WaitResult waitFor(int fd, short events, int timeoutMs) const;

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int fd_ = -1;
    int stopFd_ = -1;
    int callsInProgress_ = 0;
    SerialTimeouts timeouts_;
    uint32_t overrunsSeen_ = 0;
    std::string error_;
};

// The device that stands for a Windows COM port number ("COM1" is /dev/ttyS0) unless a setting
// names another one.
std::string defaultComPortDevice(int number);

// The settings file whose section "Devices" maps COM port numbers to devices (key "COMn").
constexpr const char* comPortMapFileName = "cclSerial.ini";
// The device of a COM port number: key "COMn" of section "Devices" in `userFile`, else in
// `toolFile` (either may be empty), else the system default. The connection library and the
// serial connection both go through it, so that a port means one device to both.
std::string mappedComPortDevice(int number, const std::filesystem::path& userFile,
                                const std::filesystem::path& toolFile);

} // namespace platform
