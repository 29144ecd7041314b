#pragma once

// The USB-to-serial bridge's calls as the connection library makes them: numbered devices, small
// integer handles, return codes instead of errors, and a receive queue that is polled. The system
// implementation drives the serial devices whose USB vendor is the bridge's; tests put a fake or
// their own device list behind the same interface.

#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Return codes of every bridge call.
enum BridgeCode : int {
    bridgeSuccess = 0,
    bridgeInvalidHandle = 1,
    bridgeReadError = 2,
    bridgeRxQueueEmpty = 3,
    bridgeWriteError = 4,
    bridgeInvalidParameter = 6,
    bridgeInvalidLength = 7,
    bridgeDeviceFailed = 8,
};

// Receive-queue states of checkRxQueue.
enum BridgeQueueStatus : uint32_t {
    bridgeQueueEmpty = 0,
    bridgeQueueOverrun = 1,
    bridgeQueueReady = 2,
};

class UsbSerialBridge {
public:
    virtual ~UsbSerialBridge() = default;

    // Counts the connected bridges; the numbering of the other calls follows this count.
    virtual int deviceCount(int& count) = 0;
    // The serial number of bridge `index`.
    virtual int serialNumber(int index, std::string& text) = 0;
    virtual int open(int index, int& handle) = 0;
    virtual int close(int handle) = 0;
    // Reads up to `count` bytes, waiting at most the read time-out for the first ones.
    virtual int read(int handle, uint8_t* buffer, int count, int& got) = 0;
    // Writes `count` bytes, waiting at most the write time-out for them to go.
    virtual int write(int handle, const uint8_t* data, int count, int& written) = 0;
    virtual int flush(int handle, bool transmit, bool receive) = 0;
    // Time-outs of all reads and writes, in ms. A read time-out of 0 returns what is waiting at
    // once; a write time-out of 0 waits until everything is written.
    virtual int setTimeouts(uint32_t readMs, uint32_t writeMs) = 0;
    virtual int getTimeouts(uint32_t& readMs, uint32_t& writeMs) = 0;
    virtual int checkRxQueue(int handle, uint32_t& bytesInQueue, uint32_t& status) = 0;
    virtual int setBaudRate(int handle, int baudRate) = 0;
    // data bits × 256 + parity × 16 + stop bits, with the codes of SerialFormat.
    virtual int setLineControl(int handle, int lineControl) = 0;
    // Masks 0 to 3 for the CTS, RTS, DTR, DSR and DCD lines. A CTS mask other than 0 turns on
    // hardware handshaking; the output masks leave the lines as the driver drives them.
    virtual int setFlowControl(int handle, int ctsMask, int rtsMask, int dtrMask, int dsrMask, int dcdMask,
                               bool xonXoff) = 0;
};

struct BridgeDevice {
    std::string path;         // the serial device, e.g. /dev/ttyUSB0
    std::string serialNumber; // as the USB device reports it
};

// The serial devices whose USB vendor is the bridge's, ordered by device name.
std::vector<BridgeDevice> listBridgeDevices();

// The bridge over serial devices. `lister` gives the devices; tests hand pseudo-terminals in.
class SerialDeviceBridge : public UsbSerialBridge {
public:
    using Lister = std::function<std::vector<BridgeDevice>()>;
    explicit SerialDeviceBridge(Lister lister = listBridgeDevices);
    ~SerialDeviceBridge() override;

    int deviceCount(int& count) override;
    int serialNumber(int index, std::string& text) override;
    int open(int index, int& handle) override;
    int close(int handle) override;
    int read(int handle, uint8_t* buffer, int count, int& got) override;
    int write(int handle, const uint8_t* data, int count, int& written) override;
    int flush(int handle, bool transmit, bool receive) override;
    int setTimeouts(uint32_t readMs, uint32_t writeMs) override;
    int getTimeouts(uint32_t& readMs, uint32_t& writeMs) override;
    int checkRxQueue(int handle, uint32_t& bytesInQueue, uint32_t& status) override;
    int setBaudRate(int handle, int baudRate) override;
    int setLineControl(int handle, int lineControl) override;
    int setFlowControl(int handle, int ctsMask, int rtsMask, int dtrMask, int dsrMask, int dcdMask,
                       bool xonXoff) override;

private:
    std::shared_ptr<SerialPort> port(int handle);
    // Gives the port both time-outs together, so that a read and a write in two threads never
    // leave each other's limit off.
    void applyTimeouts(SerialPort& serialPort);

    Lister lister_;
    std::mutex mutex_;
    std::vector<BridgeDevice> devices_;
    std::atomic<bool> listed_{false};
    std::map<int, std::shared_ptr<SerialPort>> ports_;
    std::map<int, SerialFormat> formats_;
    int nextHandle_ = 1;
    uint32_t readTimeout_ = 0;
    uint32_t writeTimeout_ = 0;
};

} // namespace platform
