/*
 * Plays a controller at the far end of a pseudo-terminal, on a thread of its own. run() reads what
 * the program wrote, passes it through a modem if one is set, and gathers it until takeFrames()
 * can cut whole requests from it. Each request is recorded, then answered by a queued reply or
 * else by the handler, and the configured faults may lose it or change, delay or reorder its reply
 * before writeAll() sends the bytes. mutex_ guards the script and the recorded requests, while
 * writeMutex_ keeps the bytes of one write together.
 */
#include "tools/ctrsim/ControllerSim.h"

#include "tools/ctrsim/ModemFront.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace ctrsim {

namespace {

// Adds the bytes in [from, to) modulo 256; `to` is clamped to the size, so the defaults cover the
// whole vector.
uint8_t sum(const Bytes& bytes, std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1)) {
    unsigned total = 0;
    for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
        total += bytes[i];
    }
    return static_cast<uint8_t>(total);
}

// A frame whose rest does not follow within this time is dropped, so that garbage cannot keep
// the simulator waiting for bytes that never come.
constexpr int partialFrameMs = 500;

} // namespace

Bytes encode(const Answer& answer) {
    Bytes frame;
    // The length byte counts the data alone, not the extension bytes below, and holds at most 255.
    frame.push_back(answer.lengthByte ? *answer.lengthByte : static_cast<uint8_t>(answer.data.size()));
    frame.push_back(answer.dst);
    frame.push_back(answer.src);
    frame.push_back(answer.cmd1);
    frame.push_back(answer.cmd2);
    if (answer.cmd2 & 0x80) {
        const uint8_t ext = answer.extInfoTypes.value_or(0);
        frame.push_back(ext);
        if (ext & 0x01) {
            frame.push_back(answer.burstBlockId.value_or(0));
        }
    }
    frame.insert(frame.end(), answer.data.begin(), answer.data.end());
    // Makes the whole frame add up to 0xAA modulo 256. For length 1, cmd1 0xA5, one data byte 0x01
    // and zeros elsewhere the sum is 0xA7, so the check byte is 0x03. A nonzero checkError moves
    // it off by that amount.
    frame.push_back(static_cast<uint8_t>(acknowledge - sum(frame) + answer.checkError));
    // Cut only after the check byte is in place, so a shortened frame looks like a right one that
    // broke off. 0 leaves nothing; a value at or past the end changes nothing.
    if (answer.cutAfter && *answer.cutAfter < frame.size()) {
        frame.resize(*answer.cutAfter);
    }
    return frame;
}

Bytes burstHead(uint16_t size) {
    // Low byte first: a size of 300 (0x012C) goes out as 2C 01.
    return {0x80, 0x80, 0x80, 0x80, static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8)};
}

Bytes burstBlock(const Bytes& data, uint8_t checkError) {
    Bytes block = burstHead(static_cast<uint16_t>(data.size()));
    block.insert(block.end(), data.begin(), data.end());
    // The check byte covers the data only, not the head, unlike in encode(). Data 01 02 gives 0xAA
    // - 3 = 0xA7.
    block.push_back(static_cast<uint8_t>(acknowledge - sum(data) + checkError));
    return block;
}

Bytes burstEnd() {
    return burstHead(0);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Handler standardController(Bytes memory, uint8_t bigAnswerCommand, std::vector<ShortBlock> shortBlocks) {
    // Shared, so that copies of the handler count the short answers together.
    auto shortAnswers = std::make_shared<std::vector<ShortBlock>>(std::move(shortBlocks));
    return [memory = std::move(memory), bigAnswerCommand, shortAnswers](const Request& request) -> Bytes {
        if (!request.checkOk) {
            return {refusal};
        }
        Bytes reply{acknowledge};
        // A length of exactly 1 guarantees that data[0], the number of bytes asked for, exists.
        if (request.cmd1 == bigAnswerCommand && request.length == 1) {
            // With 500 bytes of memory, a request for 100 bytes of block 2 starts at 480 and stops
            // at 500, so it gets 20 bytes.
            const std::size_t from = std::size_t{request.cmd2} * 240;
            std::size_t to = std::min(memory.size(), from + request.data[0]);
            for (ShortBlock& cut : *shortAnswers) {
                if (cut.block == request.cmd2 && cut.times > 0) {
                    --cut.times;
                    // The inner min keeps the unsigned subtraction from wrapping, and the max
                    // keeps the end from falling before the start: from 240, to 250 and 20 missing
                    // give 240, an empty answer.
                    to = std::max(from, to - std::min(to, cut.missing));
                    break;
                }
            }
            Answer answer;
            answer.dst = request.src;
            answer.src = request.dst;
            answer.cmd1 = request.cmd1;
            answer.cmd2 = request.cmd2;
            // A block past the end of memory has from above to; it is still answered, with a frame
            // that carries no data.
            if (from < to) {
                answer.data.assign(memory.begin() + static_cast<std::ptrdiff_t>(from),
                                   memory.begin() + static_cast<std::ptrdiff_t>(to));
            }
            const Bytes frame = encode(answer);
            reply.insert(reply.end(), frame.begin(), frame.end());
        }
        return reply;
    };
}

Delay lateAcknowledge(uint8_t cmd1, int lateMs, int responseMs) {
    auto previous = std::make_shared<Bytes>();
    return [cmd1, lateMs, responseMs, previous](const Request& request) {
        // Only the request directly before counts, whatever its command, and the whole frame must
        // match. In the sequence A, A the second A is quick; in A, B, A both are late.
        const bool repeat = request.frame == *previous;
        *previous = request.frame;
        return request.cmd1 == cmd1 && !repeat ? lateMs : responseMs;
    };
}

std::optional<Fault::Kind> faultKind(const std::string& name) {
    if (name == "drop") {
        return Fault::Kind::Drop;
    }
    if (name == "garble") {
        return Fault::Kind::Garble;
    }
    if (name == "late-ack") {
        return Fault::Kind::LateAcknowledge;
    }
    if (name == "late-answer") {
        return Fault::Kind::LateAnswer;
    }
    if (name == "late-relay") {
        return Fault::Kind::LateRelayed;
    }
    if (name == "noise") {
        return Fault::Kind::Noise;
    }
    if (name == "forge") {
        return Fault::Kind::Forge;
    }
    if (name == "ignore") {
        return Fault::Kind::Ignore;
    }
    return std::nullopt;
}

Controller::Controller(Handler handler, Framing framing) : handler_(std::move(handler)), framing_(framing) {
    // Both sides are made close-on-exec as they are opened: a program started by another thread
    // in between would otherwise keep the line open.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[256] = {};
    // If any step fails, the names stay empty and no thread starts, which is how a caller sees the
    // failure through devicePath().
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        closeTerminal();
        return;
    }
    // The simulator keeps the terminal's side open itself, so that the library may close and
    // open it again without the line going down in between.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode stops the terminal from echoing, translating line ends or acting on control
    // characters, all of which would alter binary frames.
    termios raw{};
    if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0) {
        closeTerminal();
        return;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    terminalName_ = name;
    devicePath_ = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(slave_);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because run() uses the descriptors set up above from its first pass.
    thread_ = std::thread([this] { run(); });
}

// Resetting each descriptor to -1 keeps the destructor from closing it a second time after a
// failed construction.
void Controller::closeTerminal() {
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

Controller::~Controller() {
    if (thread_.joinable()) {
        // The event is never read back, so it stays readable: it ends a wait in waitBusy() and
        // then the next poll in run() too.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    // Closed only after the join, since the thread uses these descriptors until it ends.
    for (const int fd : {master_, slave_, stopFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void Controller::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void Controller::setAliveHandler(std::function<Bytes()> handler) {
    std::lock_guard lock(mutex_);
    aliveHandler_ = std::move(handler);
}

void Controller::setDelay(Delay delay) {
    std::lock_guard lock(mutex_);
    delay_ = std::move(delay);
}

// An empty reply is used up like the others and makes the controller silent for one request.
// Queued replies also go to requests with a wrong check byte.
void Controller::queueReply(Bytes reply) {
    std::lock_guard lock(mutex_);
    queuedReplies_.push_back(std::move(reply));
}

void Controller::addFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

// Walks the faults in the order they were added and stops at the first hit, so later ones do not
// count that request. With after 2, every 3 and count 1, two matching requests pass, the next two
// only raise `passed`, and the fifth is lost.
bool Controller::lostOnTheWay(const Request& request) {
    for (Fault& fault : faults_) {
        if (fault.kind != Fault::Kind::Ignore || fault.cmd1 != request.cmd1 || fault.count <= 0 || !request.checkOk) {
            continue;
        }
        if (fault.after > 0) {
            --fault.after;
            continue;
        }
        // The max avoids a division by zero when every is 0.
        if (++fault.passed % std::max(fault.every, 1) != 0) {
            continue;
        }
        --fault.count;
        return true;
    }
    return false;
}

Bytes Controller::applyFaults(const Request& request, Bytes reply, int& lateMs, std::size_t& splitAt,
                              bool& relayed) {
    for (Fault& fault : faults_) {
        // An empty reply, such as that of a lost request, uses up neither `after` nor `count`, and
        // the cases below can rely on at least one byte.
        if (fault.kind == Fault::Kind::Ignore || fault.cmd1 != request.cmd1 || fault.count <= 0 || reply.empty()) {
            continue;
        }
        if (fault.after > 0) {
            --fault.after;
            continue;
        }
        if (++fault.passed % std::max(fault.every, 1) != 0) {
            continue;
        }
        --fault.count;
        // The byte that a fault hits: inside the answer behind the acknowledge when there is one.
        const std::size_t middle = reply.size() > 1 ? 1 + (reply.size() - 1) / 2 : 0;
        switch (fault.kind) {
        case Fault::Kind::Drop:
            // In a reply of 8 bytes middle is 1 + 7 / 2 = 4, the fifth byte. A lone acknowledge
            // has middle 0 and vanishes altogether.
            reply.erase(reply.begin() + static_cast<std::ptrdiff_t>(middle));
            break;
        case Fault::Kind::Garble:
            // Flipping two bits shifts the byte sum by 28 or 36 up or down, so a frame whose check
            // byte was right no longer adds up.
            reply[middle] ^= 0x24;
            break;
        case Fault::Kind::LateAcknowledge:
            lateMs = fault.lateMs;
            splitAt = 0;
            break;
        case Fault::Kind::LateAnswer:
            lateMs = fault.lateMs;
            // The first byte, normally the acknowledge, goes out at once and the rest waits.
            splitAt = 1;
            break;
        case Fault::Kind::LateRelayed:
            lateMs = fault.lateMs;
            splitAt = 0;
            relayed = true;
            break;
        case Fault::Kind::Ignore:
            break;
        case Fault::Kind::Noise:
        case Fault::Kind::Forge: {
            Bytes noise(static_cast<std::size_t>(fault.noiseBytes));
            for (uint8_t& byte : noise) {
                byte = static_cast<uint8_t>(noise_());
            }
            if (fault.kind == Fault::Kind::Forge) {
                // The length byte, then zeros for command and sub-command. The head counts as
                // data: with forgedLength 4 and a head of 2 bytes, two random bytes follow before
                // the check byte.
                Bytes forged{static_cast<uint8_t>(fault.forgedLength), 0, 0};
                forged.insert(forged.end(), fault.forgedHead.begin(), fault.forgedHead.end());
                while (forged.size() < fault.forgedLength + 3) {
                    forged.push_back(static_cast<uint8_t>(noise_()));
                }
                // Cuts off a head that is longer than forgedLength.
                forged.resize(fault.forgedLength + 3);
                forged.push_back(static_cast<uint8_t>(acknowledge - sum(forged)));
                noise.insert(noise.end(), forged.begin(), forged.end());
            } else if (noise.empty()) {
                reply.insert(reply.begin(), {0x13, 0x55, 0x00, 0xFE});
                break;
            }
            // Goes behind the acknowledge if the reply starts with one, otherwise in front of
            // everything.
            reply.insert(reply.begin() + (reply.front() == acknowledge ? 1 : 0), noise.begin(), noise.end());
            break;
        }
        }
        // At most one fault hits a reply; those after it in the list do not count this request.
        break;
    }
    return reply;
}

void Controller::send(const Bytes& bytes) {
    writeAll(bytes);
}

void Controller::setModemFront(std::shared_ptr<ModemFront> modem) {
    // The writer holds a bare pointer to this controller, so a modem that outlives it must not
    // write any more.
    modem->setWriter([this](const Bytes& bytes) { writeAll(bytes); });
    std::lock_guard lock(mutex_);
    modem_ = std::move(modem);
}

std::vector<Request> Controller::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t Controller::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Counts from the last clearRequests(), including requests that are already there. The handler has
// run by the time this returns true, but the reply may not have been sent yet.
bool Controller::waitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return requestArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return requests_.size() >= count; });
}

void Controller::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void Controller::writeAll(const Bytes& bytes) {
    if (lineDown_) {
        return;
    }
    // Held for the whole buffer, because send() and the modem may write from other threads while
    // the simulator's thread replies.
    std::lock_guard lock(writeMutex_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The master side does not block, so a write may take only part of the bytes; the loop
        // goes on from `done`.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            bytesSent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
        pollfd out{master_, POLLOUT, 0};
        if (::poll(&out, 1, 1000) <= 0) {
            return; // nobody reads: the rest is lost, as on a line without a listener
        }
    }
}

void Controller::takeFrames(Bytes& pending) {
    const bool serial = framing_ == Framing::Serial;
    // Length, command, sub-command and check byte make 4; the library's frames add dst and src.
    const std::size_t overhead = serial ? 4 : 6;
    for (;;) {
        // Tested before the length, since 'L' read as a length (76) would wait for 82 bytes. If
        // only "LI" has arrived, that same wait leaves it in place until the "V" comes.
        if (!serial && pending.size() >= 3 && pending[0] == 'L' && pending[1] == 'I' && pending[2] == 'V') {
            pending.erase(pending.begin(), pending.begin() + 3);
            Bytes reply;
            {
                std::lock_guard lock(mutex_);
                if (aliveHandler_) {
                    reply = aliveHandler_();
                }
            }
            writeAll(reply);
            continue;
        }
        // An incomplete frame stays in `pending` for the next call. With a length byte of 1, a
        // library frame needs 7 bytes.
        if (pending.empty() || pending.size() < std::size_t{pending[0]} + overhead) {
            break;
        }
        const std::size_t length = std::size_t{pending[0]} + overhead;
        Request request;
        request.frame.assign(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        request.length = request.frame[0];
        if (serial) {
            request.cmd1 = request.frame[1];
            request.cmd2 = request.frame[2];
            request.data.assign(request.frame.begin() + 3, request.frame.end() - 1);
        } else {
            request.dst = request.frame[1];
            request.src = request.frame[2];
            request.cmd1 = request.frame[3];
            request.cmd2 = request.frame[4];
            request.data.assign(request.frame.begin() + 5, request.frame.end() - 1);
        }
        // The sum includes the check byte itself. A wrong frame is still recorded and passed on,
        // so that the handler decides how to refuse it.
        request.checkOk = sum(request.frame) == acknowledge;

        Bytes reply;
        int busyMs = 0;
        int lateMs = 0;
        std::size_t splitAt = 0;
        bool relayed = false;
        {
            // The delay and the handler run under mutex_, so they must not call methods that lock
            // it, such as requests() or setHandler(). The lock ends before the waits and writes
            // below, which may take long.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            if (delay_) {
                busyMs = delay_(request);
            }
            // A request lost on its way reaches neither a queued reply nor the handler.
            const bool lost = lostOnTheWay(request);
            if (!lost && !queuedReplies_.empty()) {
                reply = std::move(queuedReplies_.front());
                queuedReplies_.pop_front();
            } else if (!lost && handler_) {
                reply = handler_(request);
            }
            reply = applyFaults(request, std::move(reply), lateMs, splitAt, relayed);
        }
        requestArrived_.notify_all();
        // When stopped, the reply is given up, and run() ends at its next poll.
        if (busyMs > 0 && !waitBusy(busyMs)) {
            return;
        }
        if (relayed) {
            // The relay keeps the reply and goes on passing the requests behind it.
            relayedReplies_.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(lateMs),
                                    std::move(reply));
            continue;
        }
        if (lateMs > 0) {
            // Clamped, because the reply may be shorter than the split point.
            const std::size_t first = std::min(splitAt, reply.size());
            writeAll(Bytes(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(first)));
            if (!waitBusy(lateMs)) {
                return;
            }
            reply.erase(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(first));
        }
        writeAll(reply);
    }
}

// Waits on the stop event rather than sleeping, so that the destructor need not sit out a long
// delay.
bool Controller::waitBusy(int ms) const {
    pollfd stop{stopFd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&stop, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready == 0;
}

// The map is sorted by due time, so replies go out earliest first, whatever order their requests
// came in. The -1 for none left matches poll's endless wait.
int Controller::sendDueReplies() {
    while (!relayedReplies_.empty()) {
        const auto next = relayedReplies_.begin();
        const auto now = std::chrono::steady_clock::now();
        if (next->first > now) {
            // Rounded up, so that the wait never ends just before the reply is due.
            return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next->first - now).count());
        }
        writeAll(next->second);
        relayedReplies_.erase(next);
    }
    return -1;
}

void Controller::run() {
    Bytes pending;
    auto lastByte = std::chrono::steady_clock::now();
    for (;;) {
        const int relayMs = sendDueReplies();
        // Without a partial frame or a held reply the thread sleeps until something arrives. With
        // a partial frame and a reply due in 120 ms it waits 120 ms, not 500.
        int waitMs = pending.empty() ? -1 : partialFrameMs;
        if (relayMs >= 0 && (waitMs < 0 || relayMs < waitMs)) {
            waitMs = relayMs;
        }
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {master_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || (fds[0].revents & POLLIN)) {
            return;
        }
        // A wait cut short for a relayed reply is no pause in the request's bytes.
        if (std::chrono::steady_clock::now() - lastByte >= std::chrono::milliseconds(partialFrameMs)) {
            pending.clear();
        }
        if (!(fds[1].revents & POLLIN)) {
            continue;
        }
        uint8_t chunk[4096];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            continue;
        }
        // The bytes are read and thrown away, so that they do not pile up in the terminal and
        // arrive once the line is back.
        if (lineDown_) {
            // Half a frame from before the cable was pulled must not join the first one after.
            pending.clear();
            continue;
        }
        bytesReceived_ += static_cast<std::size_t>(n);
        lastByte = std::chrono::steady_clock::now();
        std::shared_ptr<ModemFront> modem;
        {
            // The copied pointer keeps the modem alive during receive(), which runs without the
            // lock even if another modem is set meanwhile.
            std::lock_guard lock(mutex_);
            modem = modem_;
        }
        if (modem) {
            const Bytes passed = modem->receive(Bytes(chunk, chunk + n));
            pending.insert(pending.end(), passed.begin(), passed.end());
        } else {
            pending.insert(pending.end(), chunk, chunk + n);
        }
        takeFrames(pending);
    }
}

} // namespace ctrsim
