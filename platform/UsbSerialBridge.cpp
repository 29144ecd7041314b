/*
 * Finds the USB serial ports of one vendor through libserialport and drives them behind integer
 * handles and return codes. deviceCount takes a snapshot of the devices, and open turns an index
 * into that snapshot into a handle; the calls on a handle then look up its port and work on it.
 * One mutex guards the snapshot, the handle maps and the time-outs. It is not held while a port is
 * opened, read, written or closed, so a waiting read does not block calls on other handles.
 */
#include "platform/UsbSerialBridge.h"

#include <algorithm>
#include <libserialport.h>

namespace platform {

namespace {

// The USB vendor id under which the bridges report themselves.
constexpr int bridgeVendorId = 0x10C4;

} // namespace

// A failed enumeration gives an empty list, just as when no device is connected. The order is that
// of text, so "/dev/ttyUSB10" comes before "/dev/ttyUSB2".
std::vector<BridgeDevice> listBridgeDevices() {
    std::vector<BridgeDevice> devices;
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK || !ports) {
        return devices;
    }
    // The library ends the list with a null pointer.
    for (sp_port** port = ports; *port; ++port) {
        if (sp_get_port_transport(*port) != SP_TRANSPORT_USB) {
            continue;
        }
        int vendor = 0;
        int product = 0;
        // Only the vendor decides; any product id is accepted.
        if (sp_get_port_usb_vid_pid(*port, &vendor, &product) != SP_OK || vendor != bridgeVendorId) {
            continue;
        }
        // Both texts belong to the port list, so they are copied into the device before the list
        // is freed. A missing one becomes an empty string.
        const char* name = sp_get_port_name(*port);
        const char* serial = sp_get_port_usb_serial(*port);
        devices.push_back({name ? name : "", serial ? serial : ""});
    }
    sp_free_port_list(ports);
    // The bus gives no stable order; device names do, so a device keeps its number between lists.
    std::sort(devices.begin(), devices.end(),
              [](const BridgeDevice& a, const BridgeDevice& b) { return a.path < b.path; });
    return devices;
}

// Nothing is listed yet; the first deviceCount or open calls the lister.
SerialDeviceBridge::SerialDeviceBridge(Lister lister) : lister_(std::move(lister)) {}

// Takes the ports out under the lock and closes them with the mutex free.
SerialDeviceBridge::~SerialDeviceBridge() {
    std::map<int, std::shared_ptr<SerialPort>> ports;
    {
        std::lock_guard lock(mutex_);
        ports.swap(ports_);
    }
    for (auto& [handle, port] : ports) {
        port->close();
    }
}

// Returns null for an unknown handle. The shared pointer keeps the port object alive for the
// caller even if another thread closes the handle meanwhile. Callers must not hold mutex_, which
// cannot be locked twice by one thread.
std::shared_ptr<SerialPort> SerialDeviceBridge::port(int handle) {
    std::lock_guard lock(mutex_);
    const auto found = ports_.find(handle);
    return found == ports_.end() ? nullptr : found->second;
}

// Runs before each read and write, so changed time-outs also reach ports that are already open. A
// read time-out of 500 becomes readConstant = 500, while 0 selects readReturnAtOnce instead. It
// locks mutex_ itself, so the caller must not hold it.
void SerialDeviceBridge::applyTimeouts(SerialPort& serialPort) {
    std::lock_guard lock(mutex_);
    SerialTimeouts timeouts;
    if (readTimeout_ == 0) {
        timeouts.readInterval = readReturnAtOnce;
    } else {
        timeouts.readConstant = readTimeout_;
    }
    timeouts.writeConstant = writeTimeout_;
    serialPort.setTimeouts(timeouts);
}

int SerialDeviceBridge::deviceCount(int& count) {
    // The lister runs before the lock is taken, so a slow listing holds up no other call. An empty
    // lister counts as no devices.
    std::vector<BridgeDevice> devices = lister_ ? lister_() : std::vector<BridgeDevice>{};
    std::lock_guard lock(mutex_);
    // Indexes now refer to the new list; open handles are unaffected, as they do not depend on it.
    devices_ = std::move(devices);
    listed_ = true;
    count = static_cast<int>(devices_.size());
    return bridgeSuccess;
}

// Reads the last snapshot and never lists by itself, so before the first listing every index is
// invalid.
int SerialDeviceBridge::serialNumber(int index, std::string& text) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(devices_.size())) {
        return bridgeInvalidParameter;
    }
    text = devices_[static_cast<size_t>(index)].serialNumber;
    return bridgeSuccess;
}

int SerialDeviceBridge::open(int index, int& handle) {
    // An existing snapshot is kept, so that the index means the device the caller saw when
    // counting.
    if (!listed_) {
        int count = 0;
        deviceCount(count);
    }
    std::string path;
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || index >= static_cast<int>(devices_.size())) {
            return bridgeInvalidParameter;
        }
        path = devices_[static_cast<size_t>(index)].path;
    }
    auto serialPort = std::make_shared<SerialPort>();
    if (!serialPort->open(path)) {
        return bridgeDeviceFailed;
    }
    std::lock_guard lock(mutex_);
    // Handles start at 1 and count up without reuse, so a closed handle does not come to mean a
    // newer port.
    handle = nextHandle_++;
    ports_[handle] = std::move(serialPort);
    // setBaudRate and setLineControl each change part of this record and hand the port the whole
    // of it.
    formats_[handle] = SerialFormat{};
    return bridgeSuccess;
}

// The entry goes first, under the lock, so of two threads closing one handle the second gets
// bridgeInvalidHandle. The port itself is closed after the lock is released.
int SerialDeviceBridge::close(int handle) {
    std::shared_ptr<SerialPort> closing;
    {
        std::lock_guard lock(mutex_);
        const auto found = ports_.find(handle);
        if (found == ports_.end()) {
            return bridgeInvalidHandle;
        }
        closing = std::move(found->second);
        ports_.erase(found);
        formats_.erase(handle);
    }
    closing->close();
    return bridgeSuccess;
}

// The count is zeroed before any check, so it is defined on every return. A null buffer is
// accepted only with a count of 0.
int SerialDeviceBridge::read(int handle, uint8_t* buffer, int count, int& got) {
    got = 0;
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    if (count < 0 || (count > 0 && !buffer)) {
        return bridgeInvalidParameter;
    }
    applyTimeouts(*serialPort);
    const SerialPort::Result result = serialPort->read(buffer, count);
    // Set whatever the status, so bytes that came before a failure are still reported.
    got = result.count;
    switch (result.status) {
    case SerialPort::Status::Done:
        return bridgeSuccess;
    case SerialPort::Status::NotOpen:
        return bridgeInvalidHandle;
    default:
        return bridgeReadError;
    }
}

// Follows the same steps as read, with bridgeWriteError for a failed transfer; `written` tells how
// much went out even then.
int SerialDeviceBridge::write(int handle, const uint8_t* data, int count, int& written) {
    written = 0;
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    if (count < 0 || (count > 0 && !data)) {
        return bridgeInvalidParameter;
    }
    applyTimeouts(*serialPort);
    const SerialPort::Result result = serialPort->write(data, count);
    written = result.count;
    switch (result.status) {
    case SerialPort::Status::Done:
        return bridgeSuccess;
    case SerialPort::Status::NotOpen:
        return bridgeInvalidHandle;
    default:
        return bridgeWriteError;
    }
}

int SerialDeviceBridge::flush(int handle, bool transmit, bool receive) {
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    // purge takes the receive flag first, the reverse of this call's order.
    serialPort->purge(receive, transmit);
    return bridgeSuccess;
}

// Applies to all handles, each from its next read or write on.
int SerialDeviceBridge::setTimeouts(uint32_t readMs, uint32_t writeMs) {
    std::lock_guard lock(mutex_);
    readTimeout_ = readMs;
    writeTimeout_ = writeMs;
    return bridgeSuccess;
}

int SerialDeviceBridge::getTimeouts(uint32_t& readMs, uint32_t& writeMs) {
    std::lock_guard lock(mutex_);
    readMs = readTimeout_;
    writeMs = writeTimeout_;
    return bridgeSuccess;
}

int SerialDeviceBridge::checkRxQueue(int handle, uint32_t& bytesInQueue, uint32_t& status) {
    bytesInQueue = 0;
    status = bridgeQueueEmpty;
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    const int waiting = serialPort->bytesWaiting();
    if (waiting < 0) {
        return bridgeDeviceFailed;
    }
    bytesInQueue = static_cast<uint32_t>(waiting);
    // An overrun takes precedence over waiting bytes, which bytesInQueue still counts. Without
    // one, 12 waiting bytes give 12 and bridgeQueueReady.
    if (serialPort->overrunSinceLastCheck()) {
        status = bridgeQueueOverrun;
    } else if (waiting > 0) {
        status = bridgeQueueReady;
    }
    return bridgeSuccess;
}

// Changes a copy of the handle's format and stores it only once the port has accepted it, so a
// refused rate does not slip into a later setLineControl.
int SerialDeviceBridge::setBaudRate(int handle, int baudRate) {
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    SerialFormat format;
    {
        std::lock_guard lock(mutex_);
        format = formats_[handle];
    }
    format.baudRate = baudRate;
    if (!serialPort->setFormat(format)) {
        return bridgeInvalidParameter;
    }
    std::lock_guard lock(mutex_);
    formats_[handle] = format;
    return bridgeSuccess;
}

int SerialDeviceBridge::setLineControl(int handle, int lineControl) {
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    SerialFormat format;
    {
        std::lock_guard lock(mutex_);
        format = formats_[handle];
    }
    // For example 0x0712 (1810) gives 7 data bits, parity code 1 and stop-bit code 2.
    format.dataBits = (lineControl >> 8) & 0xFF;
    format.parity = (lineControl >> 4) & 0x0F;
    format.stopBits = lineControl & 0x0F;
    if (!serialPort->setFormat(format)) {
        return bridgeInvalidParameter;
    }
    std::lock_guard lock(mutex_);
    formats_[handle] = format;
    return bridgeSuccess;
}

int SerialDeviceBridge::setFlowControl(int handle, int ctsMask, int rtsMask, int dtrMask, int dsrMask, int dcdMask,
                                       bool xonXoff) {
    const std::shared_ptr<SerialPort> serialPort = port(handle);
    if (!serialPort) {
        return bridgeInvalidHandle;
    }
    // All five masks are checked before the port is touched, so a bad one changes nothing. Of them
    // only ctsMask is passed on.
    for (const int mask : {ctsMask, rtsMask, dtrMask, dsrMask, dcdMask}) {
        if (mask < 0 || mask > 3) {
            return bridgeInvalidParameter;
        }
    }
    // A pseudo-terminal has no modem lines to hand-shake with; its settings still take.
    return serialPort->setFlowControl(ctsMask != 0, xonXoff) ? bridgeSuccess : bridgeDeviceFailed;
}

} // namespace platform
