/*
 * Drives a serial terminal through termios, building reads and writes with time limits from
 * non-blocking calls and poll(), and turns COM port numbers into device paths. A transfer holds a
 * Use object, which copies the descriptor and time-outs under the mutex and counts the call, and
 * then waits without the mutex. close() raises the stop, waits for that count to reach zero and
 * only then closes the descriptor. The stop is an eventfd polled beside the device; it stays
 * raised until open() or clearStop() drains it, so until then later waits end at once too.
 */
#include "platform/SerialPort.h"

#include "platform/ProfileFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Rounds down to whole milliseconds, so a limit never ends early, and uses a clock that a change
// of the system time does not move.
int64_t msSince(SteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

struct SpeedEntry {
    int rate;
    speed_t speed;
};

// A termios speed is a code and not the rate itself, so only rates listed here can be set;
// setFormat() reports any other as not set.
constexpr SpeedEntry speeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},        {200, B200},
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},      {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},  {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000}};

bool speedFor(int rate, speed_t& speed) {
    for (const SpeedEntry& entry : speeds) {
        if (entry.rate == rate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

} // namespace

// Counts a read or write as in progress, so that close() can wait for it before the descriptor
// goes away: a descriptor closed under a waiting poll() could be reused for another file.
class SerialPort::Use {
public:
    // Both values are copied under one lock, so setTimeouts() during a call takes effect from the
    // next call on. A closed port is not counted, and the destructor tests the same copy of the
    // descriptor, so the count goes up and down in pairs.
    explicit Use(SerialPort& port) : port_(port) {
        std::lock_guard lock(port_.mutex_);
        fd_ = port_.fd_;
        timeouts_ = port_.timeouts_;
        if (fd_ >= 0) {
            ++port_.callsInProgress_;
        }
    }
    ~Use() {
        if (fd_ >= 0) {
            std::lock_guard lock(port_.mutex_);
            // Notified with the mutex held, so close(), and a destructor behind it, cannot go on
            // while idle_ is still in use here.
            if (--port_.callsInProgress_ == 0) {
                port_.idle_.notify_all();
            }
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    int fd() const { return fd_; }
    const SerialTimeouts& timeouts() const { return timeouts_; }

private:
    SerialPort& port_;
    int fd_ = -1;
    SerialTimeouts timeouts_;
};

SerialPort::SerialPort() {
    // Non-blocking, so that clearStop() returns at once when no stop is raised.
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SerialPort::~SerialPort() {
    // Must come before stopFd_ is closed, because close() uses it to wake the calls that still
    // wait.
    close();
    if (stopFd_ >= 0) {
        ::close(stopFd_);
    }
}

bool SerialPort::open(const std::string& devicePath) {
    close();
    // O_NONBLOCK keeps the open from waiting for a carrier and lets transfers return to poll()
    // instead of blocking; O_NOCTTY keeps the device from becoming the controlling terminal of the
    // process.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = devicePath + ": " + std::strerror(errno);
        return false;
    }
    // A setting may name any path; only a terminal takes the line settings, and a file written
    // to as a port would be overwritten with frames.
    struct stat status {};
    termios settings{};
    // tcgetattr() both proves that this is a terminal and fills the settings that the raw mode
    // below starts from.
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) || ::tcgetattr(fd, &settings) != 0) {
        error_ = devicePath + ": not a serial terminal";
        ::close(fd);
        return false;
    }
    // Windows opens a COM port for one user only; another program holding the lock keeps it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = devicePath + ": in use by another program";
        ::close(fd);
        return false;
    }
    // Binary transfer: no line editing, echo, character translation or signals.
    ::cfmakeraw(&settings);
    // CLOCAL ignores the modem status lines, so a cable without carrier detect still works; CREAD
    // turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD;
    // With both at zero the driver adds no waiting of its own; the time limits come from read()
    // alone.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &settings);
    // The descriptor is published only now, so after any failure above the port stays closed.
    std::lock_guard lock(mutex_);
    fd_ = fd;
    overrunsSeen_ = 0;
    error_.clear();
    serial_icounter_struct counts{};
    if (::ioctl(fd, TIOCGICOUNT, &counts) == 0) {
        // Takes the driver's present count as the starting point, so losses from before this open
        // are not reported.
        overrunsSeen_ = static_cast<uint32_t>(counts.overrun + counts.buf_overrun);
    }
    // The close() at the top raised the stop; left set, it would end the first wait with Stopped.
    clearStop();
    return true;
}

void SerialPort::close() {
    // Must come before the wait below: a read without time limits would otherwise never return,
    // and the count would never reach zero.
    stop();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return callsInProgress_ == 0; });
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool SerialPort::isOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

int SerialPort::handle() const {
    std::lock_guard lock(mutex_);
    return fd_;
}

bool SerialPort::setFormat(const SerialFormat& format) {
    Use use(*this);
    if (use.fd() < 0) {
        return false;
    }
    termios settings{};
    if (::tcgetattr(use.fd(), &settings) != 0) {
        return false;
    }
    // An unsupported part only clears this flag and the others are still applied: 7 data bits with
    // stop bits 1 sets the data bits, keeps the old stop bits and returns false.
    bool complete = true;
    speed_t speed{};
    if (speedFor(format.baudRate, speed)) {
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
    } else {
        complete = false;
    }
    switch (format.dataBits) {
    case 5:
        // CSIZE is a field of several bits, so the old size is cleared first or the two codes
        // would mix.
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS5;
        break;
    case 6:
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS6;
        break;
    case 7:
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7;
        break;
    case 8:
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS8;
        break;
    default:
        complete = false;
    }
    switch (format.parity) {
    case 0:
        settings.c_cflag &= ~(PARENB | PARODD);
        settings.c_iflag &= ~INPCK;
        break;
    case 1:
        settings.c_cflag |= PARENB | PARODD;
        settings.c_iflag |= INPCK;
        break;
    case 2:
        settings.c_cflag = (settings.c_cflag | PARENB) & ~PARODD;
        settings.c_iflag |= INPCK;
        break;
    default:
        complete = false;
    }
    switch (format.stopBits) {
    case 0:
        settings.c_cflag &= ~CSTOPB;
        break;
    case 2:
        settings.c_cflag |= CSTOPB;
        break;
    default: // termios has no one and a half stop bits
        complete = false;
    }
    // XON and XOFF must pass as plain data bytes. This also undoes software flow control, so
    // setFlowControl() has to be called after setFormat().
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (::tcsetattr(use.fd(), TCSANOW, &settings) != 0) {
        return false;
    }
    return complete;
}

bool SerialPort::setFlowControl(bool hardware, bool software) {
    Use use(*this);
    termios settings{};
    if (use.fd() < 0 || ::tcgetattr(use.fd(), &settings) != 0) {
        return false;
    }
    if (hardware) {
        settings.c_cflag |= CRTSCTS;
    } else {
        settings.c_cflag &= ~CRTSCTS;
    }
    if (software) {
        settings.c_iflag |= IXON | IXOFF;
    } else {
        settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    }
    return ::tcsetattr(use.fd(), TCSANOW, &settings) == 0;
}

void SerialPort::setTimeouts(const SerialTimeouts& timeouts) {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
}

SerialTimeouts SerialPort::timeouts() const {
    std::lock_guard lock(mutex_);
    return timeouts_;
}

SerialPort::WaitResult SerialPort::waitFor(int fd, short events, int timeoutMs) const {
    // The stop is watched but not read here, so one stop() wakes all waiting threads.
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return WaitResult::Failed;
        }
        // Checked before the device, so a stop wins even when data is ready.
        if (fds[0].revents & POLLIN) {
            return WaitResult::Stopped;
        }
        if (ready == 0) {
            return WaitResult::TimedOut;
        }
        // Tested before the failure below, so bytes that arrived before a hang-up are still read.
        if (fds[1].revents & events) {
            return WaitResult::Ready;
        }
        // Hang-up or error without data: the device went away.
        return WaitResult::Failed;
    }
}

SerialPort::Result SerialPort::read(uint8_t* buffer, int count) {
    Use use(*this);
    if (use.fd() < 0) {
        return {Status::NotOpen, 0};
    }
    if (count <= 0) {
        return {Status::Done, 0};
    }
    const SerialTimeouts& limits = use.timeouts();
    // Multiplier 2, constant 50 and count 10 give 70 ms for the whole call. The product is made in
    // 64 bits because 32 bits could overflow.
    const int64_t total = int64_t{limits.readMultiplier} * count + limits.readConstant;
    const bool atOnce = limits.readInterval == readReturnAtOnce && total == 0;
    const auto start = SteadyClock::now();
    auto lastByte = start;
    int got = 0;
    while (got < count) {
        // A negative time makes poll() wait without limit, which is the case when neither limit
        // applies.
        int64_t waitMs = -1;
        if (total > 0) {
            waitMs = total - msSince(start);
            if (waitMs <= 0) {
                break;
            }
        }
        // The interval counts only after a first byte, so with no total limit the wait for that
        // byte is endless. With a total of 70 and an interval of 20, a first byte at 60 ms leaves
        // min(10, 20) = 10 ms.
        if (got > 0 && limits.readInterval > 0 && limits.readInterval != readReturnAtOnce) {
            const int64_t intervalLeft = int64_t{limits.readInterval} - msSince(lastByte);
            if (intervalLeft <= 0) {
                break;
            }
            waitMs = waitMs < 0 ? intervalLeft : std::min(waitMs, intervalLeft);
        }
        if (atOnce) {
            waitMs = 0;
        }
        const WaitResult waited = waitFor(use.fd(), POLLIN, static_cast<int>(waitMs));
        if (waited == WaitResult::Stopped) {
            return {Status::Stopped, got};
        }
        if (waited == WaitResult::Failed) {
            return {Status::Failed, got};
        }
        if (waited == WaitResult::TimedOut) {
            if (atOnce) {
                break;
            }
            continue; // the loop head decides which limit ran out
        }
        const ssize_t n = ::read(use.fd(), buffer + got, static_cast<size_t>(count - got));
        // Zero bytes, EAGAIN and EINTR mean that nothing was read this time; the loop goes back to
        // the limits.
        if (n > 0) {
            got += static_cast<int>(n);
            lastByte = SteadyClock::now();
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return {Status::Failed, got};
        }
        // One read is enough in this mode, even when it brought fewer bytes than asked.
        if (atOnce) {
            break;
        }
    }
    return {Status::Done, got};
}

SerialPort::Result SerialPort::write(const uint8_t* data, int count) {
    Use use(*this);
    if (use.fd() < 0) {
        return {Status::NotOpen, 0};
    }
    const SerialTimeouts& limits = use.timeouts();
    const int64_t total = int64_t{limits.writeMultiplier} * count + limits.writeConstant;
    const auto start = SteadyClock::now();
    int done = 0;
    while (done < count) {
        // Tries first and waits only when the driver takes no more, so a raised stop ends a write
        // only once it has to wait.
        const ssize_t n = ::write(use.fd(), data + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return {Status::Failed, done};
        }
        int64_t waitMs = -1;
        if (total > 0) {
            waitMs = total - msSince(start);
            if (waitMs <= 0) {
                break;
            }
        }
        // A time-out needs no branch: the loop tries one more write, and the check of the total
        // then ends the call as Done with the bytes written so far.
        const WaitResult waited = waitFor(use.fd(), POLLOUT, static_cast<int>(waitMs));
        if (waited == WaitResult::Stopped) {
            return {Status::Stopped, done};
        }
        if (waited == WaitResult::Failed) {
            return {Status::Failed, done};
        }
    }
    return {Status::Done, done};
}

void SerialPort::purge(bool input, bool output) {
    Use use(*this);
    if (use.fd() < 0 || (!input && !output)) {
        return;
    }
    ::tcflush(use.fd(), input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH));
}

int SerialPort::bytesWaiting() const {
    std::lock_guard lock(mutex_);
    int waiting = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &waiting) != 0) {
        return -1;
    }
    return waiting;
}

bool SerialPort::overrunSinceLastCheck() {
    std::lock_guard lock(mutex_);
    serial_icounter_struct counts{};
    // Pseudo-terminals and some adapters keep no counters; they never report an overrun.
    if (fd_ < 0 || ::ioctl(fd_, TIOCGICOUNT, &counts) != 0) {
        return false;
    }
    const auto overruns = static_cast<uint32_t>(counts.overrun + counts.buf_overrun);
    // Unequal rather than greater, so a counter that wrapped round still shows as a change.
    const bool grew = overruns != overrunsSeen_;
    overrunsSeen_ = overruns;
    return grew;
}

void SerialPort::stop() {
    if (stopFd_ >= 0) {
        // An eventfd takes an 8-byte number and adds it to its counter; several stops add up, and
        // the single read in clearStop() sets it back to zero.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    }
}

void SerialPort::clearStop() {
    if (stopFd_ >= 0) {
        uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = ::read(stopFd_, &value, sizeof value);
    }
}

std::string defaultComPortDevice(int number) {
    // COM ports count from 1 and the devices from 0, so 3 gives /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string mappedComPortDevice(int number, const std::filesystem::path& userFile,
                                const std::filesystem::path& toolFile) {
    const std::string key = "COM" + std::to_string(number);
    std::string device = defaultComPortDevice(number);
    // Each answer is the default for the next file, so the user's file, read last, wins. If only
    // the tool file maps COM3, to /dev/ttyUSB0, the user file's lookup returns that same device.
    for (const std::filesystem::path* file : {&toolFile, &userFile}) {
        if (!file->empty()) {
            device = readProfileString(*file, "Devices", key, device);
        }
    }
    return device;
}

} // namespace platform
