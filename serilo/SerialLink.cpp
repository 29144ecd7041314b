/*
 * Drives either a COM port or the USB bridge through one handle, where -1 means closed, and a flag
 * that picks the path for reads, writes, purging and closing. A COM port gets its time-outs once,
 * at opening; the bridge is polled for reads and gets a write time-out with each write. After some
 * bridge errors the link closes itself. A read on a closed link fails, while a bridge write first
 * reopens the device with the values of the last bridge opening. Closing may come from another
 * thread, so the handle is atomic.
 */
#include "serilo/SerialLink.h"

#include "platform/Clock.h"
#include "serilo/ConfigDialog.h"
#include "serilo/ConnTextTable.h"
#include "serilo/PortSettings.h"

#include <algorithm>

using namespace platform;
using namespace serilo;

// The link keeps references to the timing, the windows, the texts and the tracer, so these must
// outlive it. ConnectionLibrary declares `link_` after its own members of these kinds, which are
// therefore destroyed later.
SerialLink::SerialLink(const Timing& timing, std::shared_ptr<UsbSerialBridge> bridge, SeriloUi& ui,
                       const ConnTextTable& texts, const Tracer& trace, DeviceOfComPort deviceOfComPort)
    : timing_(timing), bridge_(std::move(bridge)), ui_(ui), texts_(texts), trace_(trace),
      deviceOfComPort_(std::move(deviceOfComPort)) {}

SerialLink::~SerialLink() {
    close();
}

// A port number out of range is refused before anything is closed, so a connection already open
// survives it. Any other call gives up the old connection first, even if the new one then fails.
int SerialLink::open(int port, int usbIndex, int baudRate, int dataBits, int parity, int stopBits) {
    if (port < 1 || port > usbPortNumber) {
        ui_.showMessage("Ungueltige Portnummer", "Open");
        return -1;
    }
    if (handle_.load() != -1) {
        close();
    }
    if (port == usbPortNumber) {
        // Kept before the device is tried, so that writeUsb can repeat the opening with the same
        // values even after a failed attempt.
        usbBaudRate_ = baudRate;
        usbDataBits_ = dataBits;
        usbParity_ = parity;
        usbStopBits_ = stopBits;
        usbIndex_ = usbIndex;
        usb_ = true;
        int handle = -1;
        if (!bridge_ || bridge_->open(usbIndex, handle) != bridgeSuccess || handle == -1) {
            handle_ = -1;
            return -1;
        }
        handle_ = handle;
        // A set-up step that fails is reported and the bridge is used with what it then has.
        if (bridge_->setBaudRate(handle, baudRate) != bridgeSuccess) {
            ui_.showMessage(texts_.getText("Baudrate_falsch"), "Open.SI_Baudrate");
        }
        // Packed, a value outside its field would overflow the word or change its neighbour: such
        // a format is reported as one the bridge did not take.
        if (!isLineFormat(dataBits, parity, stopBits)) {
            trace_("Open: Datenformat %d, %d, %d ung\xFCltig\n", dataBits, parity, stopBits);
            ui_.showMessage(texts_.getText("Datenformat_falsch"), "Open.SI_SetLineControl");
        } else if (bridge_->setLineControl(handle, dataBits * 256 + parity * 16 + stopBits) != bridgeSuccess) {
            ui_.showMessage(texts_.getText("Datenformat_falsch"), "Open.SI_SetLineControl");
        }
        // Like the two steps before it, a failure here only shows a message: open still answers 0.
        if (bridge_->setFlowControl(handle, 0, 3, 0, 0, 0, false) != bridgeSuccess) {
            ui_.showMessage(texts_.getText("Flusskontrolle_falsch"), "Open.SI_SetFlowControl");
        }
        bridge_->flush(handle, true, true);
        bridge_->setTimeouts(0, 0);
        // close() raises the COM port's stop signal even when the bridge was the open port, so it
        // is taken back here.
        com_.clearStop();
        return 0;
    }

    if (!com_.open(deviceOfComPort_(port))) {
        trace_("Open: %s\n", com_.error().c_str());
        return -1;
    }
    // These are the only time-outs a COM port gets, which is why read and write do not pass their
    // time-out argument on to it.
    SerialTimeouts timeouts;
    timeouts.readInterval = timing_.comReadInterval;
    timeouts.readMultiplier = timing_.comPerByte;
    timeouts.readConstant = timing_.comConstant;
    timeouts.writeMultiplier = timing_.comPerByte;
    timeouts.writeConstant = timing_.comConstant;
    com_.setTimeouts(timeouts);
    // Like the Windows state calls, a format the device cannot take does not stop the opening.
    if (!com_.setFormat({baudRate, dataBits, parity, stopBits})) {
        trace_("Open: Format %d, %d, %d, %d nicht vollst\xE4ndig eingestellt\n", baudRate, dataBits, parity, stopBits);
    }
    // The pause comes before the purge so that bytes arriving while the port settles are dropped
    // too and not taken for the start of an answer.
    sleepMs(timing_.comSettleAfterOpen);
    com_.purge(true, true);
    // The flag is set before the handle is published, so a thread that sees the new handle also
    // finds the path that belongs to it.
    usb_ = false;
    handle_ = com_.handle();
    return 0;
}

int SerialLink::read(uint8_t* buffer, int count, unsigned timeoutMs) {
    if (handle_.load() == -1) {
        return -1;
    }
    return usb_ ? readUsb(buffer, count, timeoutMs) : readCom(buffer, count);
}

// A closed link is not refused here as in read, because writeUsb may reopen it; writeCom makes the
// check itself.
int SerialLink::write(const uint8_t* data, int count, unsigned timeoutMs) {
    return usb_ ? writeUsb(data, count, timeoutMs) : writeCom(data, count);
}

// A short count is returned as it is, unlike on the bridge, where it becomes linkTimeout. The
// caller has to compare it with `count`.
int SerialLink::readCom(uint8_t* buffer, int count) {
    if (count < 0) {
        return -1;
    }
    const SerialPort::Result result = com_.read(buffer, count);
    switch (result.status) {
    case SerialPort::Status::Done:
        return result.count;
    case SerialPort::Status::Stopped:
        trace_("Read: WAIT_OBJECT_0 + 1: Ende-Signal erhalten\n");
        return linkStopped;
    case SerialPort::Status::NotOpen:
        return -1;
    case SerialPort::Status::Failed:
        break;
    }
    trace_("Read: Last Error NOT ERROR_IO_PENDING\n");
    return -1;
}

int SerialLink::writeCom(const uint8_t* data, int count) {
    if (handle_.load() == -1 || count < 0) {
        return -1;
    }
    const SerialPort::Result result = com_.write(data, count);
    switch (result.status) {
    case SerialPort::Status::Done:
        return result.count;
    case SerialPort::Status::Stopped:
        return linkStopped;
    case SerialPort::Status::NotOpen:
    case SerialPort::Status::Failed:
        break;
    }
    return -1;
}

// Gathers bytes over several polls until `count` are there, an error ends the loop or the polls
// run out. On a time-out the bytes already gathered are in the buffer, but the result is
// linkTimeout and does not tell how many.
int SerialLink::readUsb(uint8_t* buffer, int count, unsigned timeoutMs) {
    if (count < 0) {
        return -1;
    }
    const int handle = handle_.load();
    // At least 1, as the time-out is divided by it. With an interval of 10, a time-out of 100
    // gives ten looks at the queue, each followed by a sleep; a time-out of 5 gives one look and
    // no sleep.
    const uint32_t pollInterval = std::max<uint32_t>(timing_.bridgePollInterval, 1);
    uint32_t polls = timeoutMs / pollInterval;
    int got = 0;
    int result = 0;
    for (;;) {
        uint32_t queued = 0;
        uint32_t status = bridgeQueueEmpty;
        const int checked = bridge_->checkRxQueue(handle, queued, status);
        if (checked == bridgeInvalidHandle || checked == bridgeInvalidParameter || checked == bridgeDeviceFailed) {
            close();
            trace_("Read.SI_Read.SI_CheckRXQueue.Treiberfehler: SI_INVALID_PARAMETER oder SI_INVALID_HANDLE oder "
                   "SI_DEVICE_FAILED\n");
            result = linkDriverError;
            break;
        }
        bool done = false;
        if (checked == bridgeSuccess && status == bridgeQueueReady) {
            // Limited to the room left, so the buffer cannot overflow and later bytes stay queued:
            // with `count` 10, 4 already read and 20 queued, 6 are asked for.
            const int wanted = static_cast<int>(std::min<uint32_t>(queued, static_cast<uint32_t>(count - got)));
            int read = 0;
            switch (bridge_->read(handle, buffer + got, wanted, read)) {
            case bridgeSuccess:
                got += read;
                if (got >= count) {
                    result = count;
                    done = true;
                } else {
                    result = got;
                }
                break;
            case bridgeInvalidHandle:
            case bridgeInvalidParameter:
                trace_("SI_Read.Treiberfehler: SI_INVALIED_PARAMETER oder SI_INVALID_HANDLE\n");
                result = linkDriverError;
                done = true;
                break;
            case bridgeReadError:
                close();
                trace_("SI_Read.Emfangsfehler: Gew\xFCnscht %d, gelesen %d -> Schnittstelle schliessen", count, read);
                result = linkDriverError;
                done = true;
                break;
            case bridgeRxQueueEmpty:
                trace_("SI_Read.Keine Empfangsdaten vorhanden: Gew\xFCnscht %d, gelesen %d", count, read);
                result = linkDriverError;
                done = true;
                break;
            case bridgeInvalidLength:
                trace_("SI_Read.Ung\xFCltige L\xE4nge: Gew\xFCnscht %d, gelesen %d", count, read);
                result = linkDriverError;
                done = true;
                break;
            default:
                trace_("SI_Read.Default\n");
                break;
            }
        } else if (checked == bridgeSuccess && status == bridgeQueueOverrun) {
            // After an overrun bytes are missing, so what is still queued cannot complete the
            // answer. Only the receive side is emptied, and the port stays open.
            bridge_->flush(handle, false, true);
            trace_("SI_Read.\xDC"
                   "berlauf: SI_RX_OVERRUN\n");
            result = linkDriverError;
            done = true;
        } else if (checked == bridgeSuccess && status == bridgeQueueEmpty) {
            // Only the result is reset; `got` keeps its value, so the next bytes are placed behind
            // those already read.
            result = 0;
        }
        if (done) {
            break;
        }
        if (polls > 0) {
            --polls;
            sleepMs(pollInterval);
        }
        if (polls == 0) {
            break;
        }
    }
    // Error codes are negative and pass unchanged; only an incomplete count turns into a time-out.
    if (result >= 0 && result < count) {
        result = linkTimeout;
    }
    return result;
}

// Returns what the bridge reports as written, which the caller must compare with `count`, or -1.
// After bridgeWriteError the link is closed, so the next write starts with a new opening; the
// other errors leave it open.
int SerialLink::writeUsb(const uint8_t* data, int count, unsigned timeoutMs) {
    if (handle_.load() == -1) {
        open(usbPortNumber, usbIndex_, usbBaudRate_, usbDataBits_, usbParity_, usbStopBits_);
        if (handle_.load() == -1) {
            return -1;
        }
    }
    const int handle = handle_.load();
    uint32_t readTimeout = 0;
    uint32_t writeTimeout = 0;
    // Both time-outs are set in one call, so the read value is fetched first and handed back
    // unchanged.
    bridge_->getTimeouts(readTimeout, writeTimeout);
    bridge_->setTimeouts(readTimeout, timeoutMs);
    int written = 0;
    switch (bridge_->write(handle, data, count, written)) {
    case bridgeInvalidHandle:
    case bridgeInvalidParameter:
        trace_("Write.SI_Write.Treiberfehler: SI_INVALID_PARAMETER oder SI_INVALID_HANDLE\n");
        return -1;
    case bridgeWriteError:
        close();
        trace_("Write.SI_Write.Sendefehler: Gew\xFCnscht: %d, gesendet: %d -> Schnittstelle schliessen\n", count,
               written);
        return -1;
    case bridgeInvalidLength:
        trace_("Write.SI_Write.Ung\xFCltige L\xE4nge: Gew\xFCnscht: %d, gesendet: %d\n", count, written);
        return -1;
    default:
        return written;
    }
}

int SerialLink::close() {
    // Set first, so that a read or write waiting in another thread ends before the port goes.
    com_.stop();
    // The exchange hands the handle to one caller only: when two threads close at once, the second
    // gets -1 and leaves the port alone.
    const int handle = handle_.exchange(-1);
    if (handle != -1) {
        if (usb_) {
            bridge_->flush(handle, true, true);
            bridge_->close(handle);
        } else {
            com_.purge(true, true);
            com_.close();
        }
    }
    return 0;
}

void SerialLink::purge() {
    const int handle = handle_.load();
    if (handle == -1) {
        return;
    }
    if (usb_) {
        bridge_->flush(handle, true, true);
    } else {
        com_.purge(true, true);
    }
}

// Needs no open port. The count is cut to the four places of the list. A device whose serial
// number cannot be read is still counted, and its entry keeps what the caller had there, so that
// positions go on matching the bridge's device indexes.
int SerialLink::listUsbDevices(std::array<std::string, 4>& list) {
    int count = 0;
    if (!bridge_ || bridge_->deviceCount(count) != bridgeSuccess) {
        return 0;
    }
    count = std::min(count, 4);
    for (int i = 0; i < count; ++i) {
        std::string serial;
        if (bridge_->serialNumber(i, serial) == bridgeSuccess) {
            list[static_cast<std::size_t>(i)] = serial.substr(0, 255);
        }
    }
    return count;
}
