/*
 * Puts a numbered COM port on top of a replaceable byte line and turns the line's results into
 * byte counts, negative codes and numbered messages. Opening maps the number to a device path,
 * then applies the stored format, the time-outs and a purge. Reads and writes both end in one
 * function that decides what to return and whether to report a loss. Messages raised on a foreign
 * thread wait in a locked queue until the constructing thread raises a message or asks for
 * delivery.
 */
#include "common/link/CSerialInterface.h"

#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"

namespace {

constexpr int32_t portAlreadyOpen = 10011;
constexpr int32_t portOutOfRange = 10010;
constexpr int32_t readOnClosedPort = 10012;
constexpr int32_t readFailed = 10013;
constexpr int32_t writeOnClosedPort = 10015;
constexpr int32_t writeFailed = 10016;

} // namespace

std::string serialDeviceOfPort(int number, const std::filesystem::path& toolFolder) {
    return platform::mappedComPortDevice(number, platform::userConfigFolder() / platform::comPortMapFileName,
                                         toolFolder / platform::comPortMapFileName);
}

namespace {

class DeviceLine : public SerialLine {
public:
    bool open(const std::string& devicePath) override { return device_.open(devicePath); }
    void close() override { device_.close(); }
    bool isOpen() const override { return device_.isOpen(); }
    int handle() const override { return device_.handle(); }
    const std::string& error() const override { return device_.error(); }
    bool setFormat(const platform::SerialFormat& format) override { return device_.setFormat(format); }
    bool setFlowControl(bool hardware, bool software) override { return device_.setFlowControl(hardware, software); }
    void setTimeouts(const platform::SerialTimeouts& timeouts) override { device_.setTimeouts(timeouts); }
    platform::SerialPort::Result read(uint8_t* buffer, int count) override { return device_.read(buffer, count); }
    platform::SerialPort::Result write(const uint8_t* data, int count) override { return device_.write(data, count); }
    void purge(bool input, bool output) override { device_.purge(input, output); }
    void stop() override { device_.stop(); }

private:
    platform::SerialPort device_;
};

} // namespace

std::unique_ptr<SerialLine> makeDeviceLine() {
    return std::make_unique<DeviceLine>();
}

CSerialInterface::CSerialInterface(std::function<std::string(int)> devicePath, RuntimeMessageSink* messages,
                                   std::unique_ptr<SerialLine> line)
    : devicePath_(std::move(devicePath)), messages_(messages), owner_(std::this_thread::get_id()),
      port_(line ? std::move(line) : makeDeviceLine()) {}

CSerialInterface::~CSerialInterface() {
    close();
}

void CSerialInterface::raiseOrQueue(int32_t number) {
    if (!messages_) {
        return;
    }
    if (std::this_thread::get_id() != owner_) {
        std::lock_guard lock(pendingLock_);
        // The new number goes in before the oldest is dropped: with a limit of 16, a seventeenth
        // message pushes out the first and leaves the second to the seventeenth.
        pending_.push_back(number);
        if (pending_.size() > maxPendingMessages) {
            pending_.pop_front();
        }
        return;
    }
    // What other threads queued earlier goes out first, so the sink gets it ahead of this message.
    deliverPendingMessages();
    messages_->raiseMessage(number);
}

void CSerialInterface::deliverPendingMessages() {
    if (!messages_ || std::this_thread::get_id() != owner_) {
        return;
    }
    // The queue is swapped out under the lock and raised after its release. A worker can then
    // queue while the sink runs, and a sink that calls back in here does not lock the mutex twice.
    std::deque<int32_t> numbers;
    {
        std::lock_guard lock(pendingLock_);
        numbers.swap(pending_);
    }
    for (const int32_t queuedNumber : numbers) {
        messages_->raiseMessage(queuedNumber);
    }
}

int CSerialInterface::openPort(int port) {
    // Stored before the attempt, so portNumber() tells which port was tried even when opening
    // fails.
    portNumber_ = port;
    return open(port, 0);
}

int CSerialInterface::open(int port, int overlapped) {
    if (port_->isOpen()) {
        raiseOrQueue(portAlreadyOpen);
        return -1;
    }
    if (port < lowestPort || port > highestPort) {
        raiseOrQueue(portOutOfRange);
        return -1;
    }
    overlapped_ = overlapped;
    const std::string device = devicePath_ ? devicePath_(port) : platform::defaultComPortDevice(port);
    if (!port_->open(device)) {
        return deviceNotOpened;
    }
    // Only the failure flag is reset. lossReported_ stays set, so a reopened port that fails again
    // before any bytes arrive raises no second message.
    deviceFailed_ = false;
    port_->setFormat({baudRate_, dataBits_, parity_, stopBits_});
    port_->setFlowControl(false, false);
    // Replaces time-outs set earlier; a caller that needs its own must set them after opening.
    setTimeouts({50, 20, 300, 20, 300});
    purge();
    return 0;
}

void CSerialInterface::setLineSettings(int baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits) {
    baudRate_ = baud;
    dataBits_ = dataBits;
    parity_ = parity;
    stopBits_ = stopBits;
    if (port_->isOpen()) {
        port_->setFormat({baudRate_, dataBits_, parity_, stopBits_});
    }
}

void CSerialInterface::close() {
    port_->close();
}

int CSerialInterface::moved(const platform::SerialPort::Result& result, int32_t closedMessage, int32_t failedMessage) {
    switch (result.status) {
    case platform::SerialPort::Status::Done:
        // The closed-port message also marks the direction: only read passes this one. A
        // successful write or a read of zero bytes does not count as the line being back.
        if (result.count > 0 && closedMessage == readOnClosedPort) {
            lossReported_ = false;
        }
        return result.count;
    case platform::SerialPort::Status::Stopped:
        return 0;
    case platform::SerialPort::Status::NotOpen:
        if (!lossReported_) {
            raiseOrQueue(closedMessage);
        }
        return -1;
    case platform::SerialPort::Status::Failed:
        break;
    }
    deviceFailed_ = true;
    // The exchange tests and sets in one step, so two threads failing together raise one message.
    // After a failed read raised 10013, a failing write still returns -2 but stays silent.
    if (!lossReported_.exchange(true)) {
        raiseOrQueue(failedMessage);
    }
    return -2;
}

int CSerialInterface::read(void* buffer, int n) {
    return moved(port_->read(static_cast<uint8_t*>(buffer), n), readOnClosedPort, readFailed);
}

int CSerialInterface::write(const void* buffer, int n) {
    return moved(port_->write(static_cast<const uint8_t*>(buffer), n), writeOnClosedPort, writeFailed);
}

void CSerialInterface::purge() {
    port_->purge(true, true);
}

void CSerialInterface::purgeInput() {
    port_->purge(true, false);
}

void CSerialInterface::setTimeouts(const platform::SerialTimeouts& timeouts) {
    port_->setTimeouts(timeouts);
}
