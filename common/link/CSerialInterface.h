#pragma once

// One COM port as the serial connection uses it: opened blocking by its number, 8N1 at the stored
// baud rate, with the Windows-style time-outs the connection's reads count on. The number becomes
// a device through the same "[Devices]" map as the connection library's.

#include "interfaces/PlugInHost.h"
#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The device of a COM port number (1 to 6) for a program whose tool folder is `toolFolder`: key
// "COMn" of section "Devices" in the per-user "cclSerial.ini", else in the tool folder's, else
// the system default.
std::string serialDeviceOfPort(int number, const std::filesystem::path& toolFolder);

// The line under a COM port, with the device port's calls and answers: the serial device itself,
// or a line in memory for a driver that must not wait on the clock (the fuzz targets).
class SerialLine {
public:
    virtual ~SerialLine() = default;
    virtual bool open(const std::string& devicePath) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int handle() const = 0;
    virtual const std::string& error() const = 0;
    virtual bool setFormat(const platform::SerialFormat& format) = 0;
    virtual bool setFlowControl(bool hardware, bool software) = 0;
    virtual void setTimeouts(const platform::SerialTimeouts& timeouts) = 0;
    virtual platform::SerialPort::Result read(uint8_t* buffer, int count) = 0;
    virtual platform::SerialPort::Result write(const uint8_t* data, int count) = 0;
    virtual void purge(bool input, bool output) = 0;
    virtual void stop() = 0;
};

// The serial device that a path names.
std::unique_ptr<SerialLine> makeDeviceLine();

class CSerialInterface {
public:
    static constexpr int lowestPort = 1;
    static constexpr int highestPort = 6;
    // What open answers when the port's device cannot be opened (it may not be there yet).
    static constexpr int deviceNotOpened = -2;

    // `devicePath` turns a port number into the device to open; `messages` gets the numbered
    // run-time messages and may be null. Messages go to it only on the thread that made the
    // interface: those of another thread wait for deliverPendingMessages there, because the sink
    // reaches the plug-in, which a worker must not call.
    // `line` is the line under the port; null: the serial device.
    CSerialInterface(std::function<std::string(int)> devicePath, RuntimeMessageSink* messages,
                     std::unique_ptr<SerialLine> line = nullptr);
    ~CSerialInterface();
    CSerialInterface(const CSerialInterface&) = delete;
    CSerialInterface& operator=(const CSerialInterface&) = delete;

    // Remembers the number and opens the port blocking.
    int openPort(int port);
    // 0 success; -1 with 10011 when the port is already open, -1 with 10010 for a number outside
    // 1 to 6; -2 when the device cannot be opened.
    int open(int port, int overlapped);
    // Stores the line settings and applies them to the open port.
    void setLineSettings(int baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits);
    void close();
    // The bytes moved; -1 with 10012 (read) or 10015 (write) on a closed port, -2 with 10013 or
    // 10016 when the device fails. A read that is stopped moves nothing. A device that failed
    // fails on every try until it is back: its message is raised once, and again only after a
    // read has brought bytes since, so that a lost line does not bury the operator in messages.
    int read(void* buffer, int n);
    int write(const void* buffer, int n);
    // True after the device failed, until the port is opened again.
    bool deviceFailed() const { return deviceFailed_.load(); }
    // Drops what is pending in both directions.
    void purge();
    // Drops what was received and not read; what is still being sent goes on.
    void purgeInput();
    void setTimeouts(const platform::SerialTimeouts& timeouts);
    // On the thread that made the interface: raises what other threads raised meanwhile (at most
    // the last maxPendingMessages, so that a line that fails every cycle cannot pile them up).
    void deliverPendingMessages();
    static constexpr std::size_t maxPendingMessages = 16;
    bool isPortOpen() const { return port_->isOpen(); }
    int portNumber() const { return portNumber_; }
    // Why the device could not be opened: its path and the system's reason.
    const std::string& openError() const { return port_->error(); }
    int baudRate() const { return baudRate_; }

protected:
    // A numbered message of the connection, raised as the port's own are.
    void raiseConnectionMessage(int32_t number) { raiseOrQueue(number); }
    // Ends the reads and writes that wait, now and later, so that a closing owner is not held up
    // by a silent line.
    void stopWaits() { port_->stop(); }
    intptr_t portHandle() const { return port_->handle(); }

private:
    void raiseOrQueue(int32_t number);
    // The bytes a read or write moved, or its failure with the message for it.
    int moved(const platform::SerialPort::Result& result, int32_t closedMessage, int32_t failedMessage);

    std::function<std::string(int)> devicePath_;
    RuntimeMessageSink* messages_;
    const std::thread::id owner_;
    std::mutex pendingLock_;
    std::deque<int32_t> pending_;
    std::unique_ptr<SerialLine> port_;
    int portNumber_ = 0;
    int baudRate_ = 38400;
    uint8_t dataBits_ = 8;
    uint8_t parity_ = 0;
    uint8_t stopBits_ = 0;
    // 0 blocking reads and writes; nothing switches it.
    int overlapped_ = 0;
    std::atomic<bool> deviceFailed_{false};
    // The loss has been reported; cleared by a read that brings bytes.
    std::atomic<bool> lossReported_{false};
};
