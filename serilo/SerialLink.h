#pragma once

// The one port of the connection library: a COM port (numbers 1 to 6) or the USB-serial bridge
// (number 7) behind the same reads and writes. Results are counts, or the library's negative codes.

#include "platform/SerialPort.h"
#include "platform/UsbSerialBridge.h"
#include "serilo/Timing.h"
#include "serilo/Trace.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ConnTextTable;

namespace serilo {

class SeriloUi;

// Result codes of reads and writes.
constexpr int linkFailed = -1;
constexpr int linkDriverError = -3;
constexpr int linkTimeout = -4;
constexpr int linkStopped = -10;

} // namespace serilo

class SerialLink {
public:
    using DeviceOfComPort = std::function<std::string(int number)>;

    SerialLink(const serilo::Timing& timing, std::shared_ptr<platform::UsbSerialBridge> bridge, serilo::SeriloUi& ui,
               const ConnTextTable& texts, const serilo::Tracer& trace, DeviceOfComPort deviceOfComPort);
    virtual ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // 0 open, -1 failed.
    int open(int port, int usbIndex, int baudRate, int dataBits, int parity, int stopBits);
    // The count read, which on a COM port may fall short of `count` when the port's own time-outs
    // ran out (the time-out argument is for the bridge); or -1, -3, -4, -10.
    int read(uint8_t* buffer, int count, unsigned timeoutMs);
    int write(const uint8_t* data, int count, unsigned timeoutMs);
    // Ends a read or write waiting in another thread with -10, then closes.
    int close();
    void purge();
    // Serial numbers of at most four bridges; answers how many were listed.
    int listUsbDevices(std::array<std::string, 4>& list);
    int handle() const { return handle_.load(); }
    bool isUsb() const { return usb_; }

private:
    int readUsb(uint8_t* buffer, int count, unsigned timeoutMs);
    int writeUsb(const uint8_t* data, int count, unsigned timeoutMs);
    int readCom(uint8_t* buffer, int count);
    int writeCom(const uint8_t* data, int count);

    const serilo::Timing& timing_;
    std::shared_ptr<platform::UsbSerialBridge> bridge_;
    serilo::SeriloUi& ui_;
    const ConnTextTable& texts_;
    const serilo::Tracer& trace_;
    DeviceOfComPort deviceOfComPort_;
    platform::SerialPort com_;

    bool usb_ = false;
    int usbBaudRate_ = 0;
    int usbDataBits_ = 0;
    int usbParity_ = 0;
    int usbStopBits_ = 0;
    int usbIndex_ = 0;
    // Read by a thread that closes the port while another one uses it.
    std::atomic<int> handle_{-1};
};
