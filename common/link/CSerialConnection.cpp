#include "common/link/CSerialConnection.h"

#include "common/values/CCommInterface.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t acknowledge = 0xAA;
constexpr int32_t portNotOpened = 10043;
// The reason a close waits while a protocol download holds the line.
constexpr const char* protocolDownloadRunningKey = "ProtDownloadNichtBeendet";
// The line gives no usable answer: the message of a read that failed.
constexpr int32_t linkLostMessage = 10013;
constexpr std::size_t statusCopyLength = 256;
constexpr std::array<uint8_t, 10> startData{6, 3, 1, 8, 0, 4, 8, 30, 8, 34};
constexpr int longAnswerHead = 10;
// The bytes of noise an answer may follow; a line that brings more gives no answer.
constexpr int maxDroppedBytes = 1024;

uint8_t byteSum(const uint8_t* bytes, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += bytes[i];
    }
    return static_cast<uint8_t>(sum);
}

} // namespace

SerialTiming readSerialTiming(const std::function<std::string(const char*, const char*)>& lookup) {
    SerialTiming timing;
    const struct {
        const char* key;
        int SerialTiming::*field;
    } keys[] = {
        {"ErrorTime", &SerialTiming::errorTime},
        {"ResponseTime", &SerialTiming::responseTime},
        {"CtrResponseTime", &SerialTiming::ctrResponseTime},
        {"DelayBetweenRequests", &SerialTiming::delayBetweenRequests},
        {"ReadIntervalTimeout", &SerialTiming::readIntervalTimeout},
        {"ReadTotalTimeoutMultiplier", &SerialTiming::readTotalTimeoutMultiplier},
        {"ReadTotalTimeoutConstant", &SerialTiming::readTotalTimeoutConstant},
        {"WriteTotalTimeoutMultiplier", &SerialTiming::writeTotalTimeoutMultiplier},
        {"WriteTotalTimeoutConstant", &SerialTiming::writeTotalTimeoutConstant},
    };
    for (const auto& key : keys) {
        const std::string defaultText = std::to_string(timing.*key.field);
        // A negative pause would wait forever in the port's arithmetic; it counts as none.
        timing.*key.field = std::max(0, platform::atoiC(lookup(key.key, defaultText.c_str())));
    }
    return timing;
}

// --- Construction ----------------------------------------------------------------------------

CSerialConnection::CSerialConnection(int port, SerialConnectionOptions options)
    : CSerialInterface(options.devicePath, options.messages, options.line ? options.line() : nullptr),
      options_(std::move(options)), port_(port) {
    memoryFormat = options_.memoryFormat;
    const int opened = openPort(port);
    if (opened != 0) {
        openFailed_ = true;
        startError_ = openError();
        // A number that names no port never becomes one; a device that is not there yet (an
        // adapter plugged in after the start) is looked for by the reader thread as a lost one is.
        if (opened != deviceNotOpened) {
            return;
        }
    } else {
        setLineSettings(options_.baudRate == 9600 ? 9600 : 38400, 8, 0, 0);
        if (options_.comStyle == 0) {
            std::lock_guard line(lineLock_);
            sendFrame(ctrcmd::start, 0, startData.data(), static_cast<int>(startData.size()));
        }
    }
    if (options_.readerThread) {
        reader_.start([this](const platform::StopToken& stop) { readerCycle(stop); });
    } else {
        applyTimeouts();
    }
}

void CSerialConnection::pollCycle(bool parameterCycle) {
    std::lock_guard line(lineLock_);
    pollOnce(parameterCycle, ++cycles_);
}

CSerialConnection::~CSerialConnection() {
    stop_ = true;
    stopEvent_.set();
    stopWaits();
    reader_.requestStop();
    reader_.join();
    close();
}

bool CSerialConnection::pause(int ms) {
    if (ms <= 0) {
        return !stopping();
    }
    return !stopEvent_.wait(static_cast<uint32_t>(ms));
}

// --- The line --------------------------------------------------------------------------------

int CSerialConnection::sendFrame(uint8_t command, uint8_t sub, const uint8_t* data, int n) {
    if (n < 0 || n > maxFrameData) {
        return -1;
    }
    std::array<uint8_t, maxFrameData + 4> frame{};
    frame[0] = static_cast<uint8_t>(n);
    frame[1] = command;
    frame[2] = sub;
    if (n > 0) {
        std::memcpy(frame.data() + 3, data, static_cast<std::size_t>(n));
    }
    frame[static_cast<std::size_t>(n) + 3] =
        static_cast<uint8_t>(acknowledge - byteSum(frame.data(), static_cast<std::size_t>(n) + 3));

    std::lock_guard line(lineLock_);
    // The line carries no number that pairs an acknowledge with its request: a reply to a try of
    // an earlier request that is still on its way would be read as this request's acknowledge,
    // and a frame the controller never took would count as done. The replies owed are waited for
    // first; only the replies to this request's own tries count, however late.
    awaitOwedReplies();
    purgeInput();
    uint8_t answer = 0;
    int got = 0;
    const uint32_t firstTry = platform::clock().tickCount();
    uint32_t lastTry = firstTry;
    // Tries written, and the replies to them read.
    int written = 0;
    int replies = 0;
    // A device that went away fails every try at once; the reader thread opens it again.
    for (int attempt = 0; attempt < frameTries && !stopping() && !deviceFailed(); ++attempt) {
        lastTry = platform::clock().tickCount();
        write(frame.data(), n + 4);
        ++written;
        pause(options_.timing.responseTime);
        got = read(&answer, 1);
        // A slow controller's answer to an earlier try can stand in front of this try's
        // acknowledge: a whole frame is passed over, or every later try would read the answer of
        // the one before for its acknowledge.
        for (int late = 0; got == 1 && answer != acknowledge && late < frameTries && passLateAnswer(answer); ++late) {
            got = read(&answer, 1);
        }
        if (stopping()) {
            return -1;
        }
        // Whatever came was this try's reply, spoilt or not.
        if (got == 1) {
            ++replies;
        }
        if (got <= 0) {
            pause(options_.timing.retryPause);
        }
        if (got == 1 && answer == acknowledge) {
            noteReply(command, firstTry, lastTry, written - replies);
            return 0;
        }
        if (got == 0 || got == 1) {
            pause(options_.timing.errorTime);
            purge();
        }
    }
    noteReply(command, firstTry, lastTry, written - replies);
    return -1;
}

bool CSerialConnection::passLateAnswer(uint8_t first) {
    std::array<uint8_t, 255 + 4> frame{};
    frame[0] = first;
    const int rest = first + 3;
    int got = 0;
    while (got < rest) {
        uint8_t byte = 0;
        if (readFollowingByte(byte) != 1) {
            return false;
        }
        frame[static_cast<std::size_t>(1 + got++)] = byte;
    }
    return byteSum(frame.data(), static_cast<std::size_t>(rest) + 1) == acknowledge;
}

int CSerialConnection::replyTime() const {
    const SerialTiming& t = options_.timing;
    const int tryTime =
        t.responseTime + t.readTotalTimeoutConstant + t.readTotalTimeoutMultiplier + t.retryPause + t.errorTime;
    return lateReplyTries * std::max(tryTime, 1);
}

void CSerialConnection::noteReply(uint8_t command, uint32_t firstTry, uint32_t lastTry, int unanswered) {
    // The controller answers its requests in turn, and the replies owed before this request were
    // waited for: what was read answers one of this request's own tries, the first at the
    // earliest, unless a reply that was given up on came after all. Then it is as old as the
    // earliest try given up on, and an acknowledge names no request.
    forgetStrayReplies();
    ownFirstTry_ = firstTry;
    requestTick_ = firstTry;
    replyAgeKnown_ = !strayReplies_;
    if (strayReplies_ && static_cast<int32_t>(strayRepliesSince_ - firstTry) < 0) {
        requestTick_ = strayRepliesSince_;
    }
    if (unanswered <= 0) {
        return;
    }
    // Tries whose reply did not come may still be answered, the last of them as late as the
    // others; any of them may be the one whose reply was taken.
    owedReplies_ = unanswered;
    owedSince_ = firstTry;
    owedAnswers_ = bringsAnswer(command);
    lateRepliesUntil_ = lastTry + static_cast<uint32_t>(replyTime());
}

bool CSerialConnection::bringsAnswer(uint8_t command) {
    switch (command) {
    case ctrcmd::poll:
    case ctrcmd::pollWithParameters:
    case ctrcmd::protocolHeader:
    case ctrcmd::protocolRecord:
    case ctrcmd::readMemory:
    case ctrcmd::readDisplayMemory:
        return true;
    default:
        return false;
    }
}

void CSerialConnection::noteAnswerOwed() {
    const uint32_t now = platform::clock().tickCount();
    if (owedReplies_ <= 0) {
        owedSince_ = requestTick_;
        lateRepliesUntil_ = now;
    }
    owedReplies_ = std::max(owedReplies_, 0);
    answerOwed_ = true;
    owedAnswers_ = true;
    const uint32_t until = now + static_cast<uint32_t>(replyTime());
    if (static_cast<int32_t>(until - lateRepliesUntil_) > 0) {
        lateRepliesUntil_ = until;
    }
}

void CSerialConnection::awaitOwedReplies() {
    if (owedReplies_ <= 0 && !answerOwed_) {
        return;
    }
    // Offline nothing is confirmed: the polls that look for the controller do not wait, and a
    // reply that comes after all is kept from confirming anything as one given up on.
    const bool wait = online_.load() != 0;
    auto timeLeft = [&] { return static_cast<int32_t>(platform::clock().tickCount() - lateRepliesUntil_) < 0; };
    while (wait && (owedReplies_ > 0 || answerOwed_) && timeLeft() && !stopping() && !deviceFailed()) {
        uint8_t byte = 0;
        const int got = read(&byte, 1);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            continue;
        }
        // An acknowledge is a reply; anything else begins the answer behind one, or is noise. The
        // controller answers in turn, so the first whole answer is the one owed.
        if (byte == acknowledge) {
            owedReplies_ = std::max(owedReplies_ - 1, 0);
        } else if (passLateAnswer(byte)) {
            answerOwed_ = false;
        }
    }
    if (owedReplies_ > 0 || answerOwed_) {
        // Given up on: such a reply may still come, and nothing tells it from the acknowledge of
        // a later request, nor its answer from a current one.
        if (!strayReplies_ || static_cast<int32_t>(owedSince_ - strayRepliesSince_) < 0) {
            strayRepliesSince_ = owedSince_;
        }
        strayReplies_ = true;
        strayAnswers_ = strayAnswers_ || owedAnswers_;
        strayRepliesUntil_ = lateRepliesUntil_ + static_cast<uint32_t>(frameTries * replyTime());
    } else {
        // The last reply owed may carry its answer behind it.
        uint8_t byte = 0;
        for (int frames = 0; frames < frameTries && readFollowingByte(byte) == 1; ++frames) {
            if (byte != acknowledge) {
                passLateAnswer(byte);
            }
        }
    }
    owedReplies_ = 0;
    answerOwed_ = false;
    owedAnswers_ = false;
}

void CSerialConnection::forgetStrayReplies() {
    // A reply later than a try's time five times over after its time ran out is no reply.
    if (strayReplies_ && static_cast<int32_t>(platform::clock().tickCount() - strayRepliesUntil_) >= 0) {
        strayReplies_ = false;
        strayAnswers_ = false;
    }
}

int CSerialConnection::receiveAnswer(uint8_t* buffer, const AnswerFit& fit) {
    uint8_t first = 0;
    int got = 0;
    for (int attempt = 0; attempt < lengthTries; ++attempt) {
        got = read(&first, 1);
        if (stopping()) {
            return 0;
        }
        if (got == 1) {
            break;
        }
        if (got < 0) {
            pause(options_.timing.retryPause);
        }
    }
    if (got != 1) {
        noteAnswerOwed();
        return -1;
    }
    // Noise can put any byte in front of an answer, and a run of noise bytes whose sum happens to
    // be 0xAA would pass for an answer of its own. So a frame counts only where its length is one
    // the request allows, its sum is right and its form fits; otherwise its first byte is dropped
    // and the frame looked for from the next one, among the bytes already read and those behind.
    std::vector<uint8_t> window{first};
    window.reserve(2 * (255 + 4));
    // The line brought nothing more when asked: no frame can grow past what the window holds.
    bool quiet = false;
    int dropped = 0;
    refusedAnswer_.clear();
    acknowledgeBeforeAnswer_ = false;
    // Reads up to the `frameLength` bytes of a frame that the window begins; false when stopping.
    auto fill = [&](std::size_t frameLength) {
        if (window.size() >= frameLength || quiet) {
            return true;
        }
        // One byte first: on a line that went quiet a read of the whole rest would wait its full
        // time-out for bytes that never come.
        uint8_t byte = 0;
        if (readFollowingByte(byte) == 1) {
            window.push_back(byte);
            const std::size_t have = window.size();
            window.resize(std::max(have, frameLength));
            const int more = have < frameLength ? read(window.data() + have, static_cast<int>(frameLength - have)) : 0;
            window.resize(have + static_cast<std::size_t>(std::max(more, 0)));
        }
        if (stopping()) {
            return false;
        }
        quiet = window.size() < frameLength;
        return true;
    };
    // A whole frame that the line begins with and ends with, which the request does not allow, is
    // kept, so that an owner can tell the operator what came when nothing fit. Noise that happens
    // to have a frame's sum has more behind it, or stands behind other bytes.
    auto keepRefused = [&](int n) {
        if (dropped != 0) {
            return;
        }
        const std::size_t frameLength = static_cast<std::size_t>(n) + 4;
        bool followed = window.size() > frameLength;
        if (!followed && !quiet) {
            uint8_t byte = 0;
            followed = readFollowingByte(byte) == 1;
            if (followed) {
                window.push_back(byte);
            } else {
                quiet = true;
            }
        }
        if (!followed) {
            refusedAnswer_.assign(window.begin() + 3, window.begin() + 3 + n);
        }
    };
    while (dropped <= maxDroppedBytes) {
        if (window.empty()) {
            uint8_t byte = 0;
            const int next = quiet ? 0 : readFollowingByte(byte);
            if (stopping()) {
                return 0;
            }
            if (next != 1) {
                break;
            }
            window.push_back(byte);
        }
        const int n = window[0];
        const std::size_t frameLength = static_cast<std::size_t>(n) + 4;
        const bool lengthFits = !fit.length || fit.length(n);
        if (lengthFits || dropped == 0) {
            if (!fill(frameLength)) {
                return 0;
            }
        }
        const bool whole = window.size() >= frameLength && byteSum(window.data(), frameLength) == acknowledge;
        if (whole && !lengthFits) {
            keepRefused(n);
        } else if (whole && fit.content && !fit.content(window.data() + 3, n)) {
            keepRefused(n);
        } else if (whole) {
            // Noise that passes for a frame lies in front of the answer, which ends what the
            // controller sends: a frame behind noise, or of a weak form, is taken only where the
            // line goes quiet after it.
            bool followed = window.size() > frameLength;
            if (!followed && !quiet && (dropped > 0 || fit.endsTransmission)) {
                uint8_t byte = 0;
                followed = readFollowingByte(byte) == 1;
                if (stopping()) {
                    return 0;
                }
                if (followed) {
                    window.push_back(byte);
                }
            }
            if (!followed || (dropped == 0 && !fit.endsTransmission)) {
                std::memcpy(buffer, window.data() + 3, static_cast<std::size_t>(n));
                return n;
            }
        }
        acknowledgeBeforeAnswer_ = acknowledgeBeforeAnswer_ || window.front() == acknowledge;
        window.erase(window.begin());
        ++dropped;
    }
    purge();
    return -1;
}

int CSerialConnection::readFollowingByte(uint8_t& byte) {
    // The bytes of one transmission follow each other within the read interval; a longer pause
    // ends it, as it ends a read.
    const SerialTiming& t = options_.timing;
    const int wait = t.readIntervalTimeout > 0 ? t.readIntervalTimeout : std::max(t.readTotalTimeoutConstant, 1);
    setTimeouts({static_cast<uint32_t>(wait), 0, static_cast<uint32_t>(wait),
                 static_cast<uint32_t>(t.writeTotalTimeoutMultiplier),
                 static_cast<uint32_t>(t.writeTotalTimeoutConstant)});
    const int got = read(&byte, 1);
    applyTimeouts();
    return got;
}

int CSerialConnection::readMemory(uint8_t command, int area, int offset, int length, uint8_t* buffer) {
    uint32_t address = static_cast<uint32_t>(offset) + static_cast<uint32_t>(area) * 65536U;
    int done = 0;
    int emptyAnswers = 0;
    while (done < length) {
        const int chunk = std::min(maxMemoryChunk, length - done);
        std::array<uint8_t, 4> word{};
        platform::storeLittleEndian(word.data(), address);
        std::array<uint8_t, 256> answer{};
        int n = -1;
        {
            std::lock_guard line(lineLock_);
            if (sendFrame(command, static_cast<uint8_t>(chunk), word.data(), 4) != 0) {
                return -1;
            }
            pause(options_.timing.ctrResponseTime);
            n = receiveAnswer(answer.data(), {[chunk](int got) { return got <= chunk; }, {}});
            pause(options_.timing.delayBetweenRequests);
        }
        if (n < 0 || stopping()) {
            return -1;
        }
        if (n == 0) {
            // A controller that answers without data would otherwise be asked for ever while the
            // line lock keeps every other exchange waiting.
            if (++emptyAnswers >= emptyMemoryAnswers) {
                return -1;
            }
            continue;
        }
        // Bytes beyond what was asked for have no place in the caller's buffer.
        n = std::min(n, length - done);
        std::memcpy(buffer + done, answer.data(), static_cast<std::size_t>(n));
        done += n;
        address += static_cast<uint32_t>(n);
    }
    return 0;
}

// --- The reader thread -----------------------------------------------------------------------

void CSerialConnection::applyTimeouts() {
    const SerialTiming& t = options_.timing;
    setTimeouts({static_cast<uint32_t>(t.readIntervalTimeout), static_cast<uint32_t>(t.readTotalTimeoutMultiplier),
                 static_cast<uint32_t>(t.readTotalTimeoutConstant),
                 static_cast<uint32_t>(t.writeTotalTimeoutMultiplier),
                 static_cast<uint32_t>(t.writeTotalTimeoutConstant)});
}

void CSerialConnection::readerCycle(const platform::StopToken& stop) {
    const SerialTiming& t = options_.timing;
    applyTimeouts();
    if (!pause(300)) {
        return;
    }
    {
        std::lock_guard images(imageLock_);
        std::memset(memoryImage(displayArea), 0, memoryImageSize);
    }
    keyReleaseTime_ = 0;
    uint64_t cycle = 0;
    while (!stopping() && !stop.stopRequested()) {
        ++cycle;
        {
            std::lock_guard line(lineLock_);
            const bool parameterCycle = parameterRequest_.wait(0);
            if (parameterCycle) {
                parameterRequest_.reset();
            }
            pollOnce(parameterCycle, cycle);
        }
        const uint32_t release = keyReleaseTime_.load();
        if (release != 0 && static_cast<int32_t>(platform::clock().tickCount() - release) >= 0) {
            keyReleaseTime_ = 0;
            std::lock_guard line(lineLock_);
            sendFrame(ctrcmd::displayControl, 255, nullptr, 0);
        }
        ++cycles_;
        pause(t.delayBetweenRequests);
    }
}

bool CSerialConnection::reopenPort() {
    close();
    if (open(port_, 0) != 0) {
        return false;
    }
    setLineSettings(options_.baudRate == 9600 ? 9600 : 38400, 8, 0, 0);
    applyTimeouts();
    if (options_.comStyle == 0) {
        sendFrame(ctrcmd::start, 0, startData.data(), static_cast<int>(startData.size()));
    }
    return true;
}

void CSerialConnection::goOffline() {
    online_ = 0;
    // The controller that answers next may answer in another form.
    answerForm_.reset();
    // A controller that comes back may hold other parameters than the image.
    parametersFetched_ = false;
}

void CSerialConnection::linkLost() {
    const bool wasOnline = online_.load() != 0;
    goOffline();
    failedPolls_ = 0;
    // A device that went away was reported by the port already.
    if (wasOnline && !deviceFailed()) {
        raiseConnectionMessage(linkLostMessage);
    }
}

void CSerialConnection::pollFailed() {
    // The values of the last good answer would otherwise be shown, and recorded, as live for as
    // long as the line keeps failing.
    if (++failedPolls_ >= frameTries) {
        linkLost();
    }
}

void CSerialConnection::pollOnce(bool parameterCycle, uint64_t cycle) {
    const bool parametersCame = poll(parameterCycle, cycle);
    if (!parameterCycle) {
        if (parameterRetryDue_) {
            parameterRetryDue_ = false;
            parameterRequest_.set();
        }
        return;
    }
    if (parametersCame) {
        failedParameterCycles_ = 0;
        return;
    }
    // One answer that noise or a late acknowledge spoiled does not fail the fetch: it is asked
    // again, as often as a frame is tried. A plain poll goes between the tries, so that whether
    // the link stays online follows from the controller's answers to it, not from how many tries
    // of the fetch fit into the time the machine leaves.
    if (++failedParameterCycles_ < frameTries) {
        parameterRetryDue_ = true;
        return;
    }
    failedParameterCycles_ = 0;
    parameterFetchFailed_ = true;
    parameterDone_.set();
}

bool CSerialConnection::poll(bool parameterCycle, uint64_t cycle) {
    if (deviceFailed() || !isPortOpen()) {
        // The device went away (an adapter pulled, the peer's terminal closed) or was not there at
        // the start: it is opened again quietly until it is there; a loss was reported once by the
        // port, a missing device once by the start.
        goOffline();
        if (!reopenPort()) {
            pause(options_.timing.errorTime);
            return false;
        }
        openFailed_ = false;
    }
    if (cycle >= 4 && (cycle - 4) % 3 == 0 && options_.displayGraphic) {
        takeDisplayUpdate();
        std::array<uint8_t, displayLength> display{};
        if (readMemory(ctrcmd::readMemory, 0, displayOffset, displayLength, display.data()) == 0) {
            std::lock_guard images(imageLock_);
            std::memcpy(memoryImage(displayArea), display.data(), display.size());
            setDisplayUpdate();
        }
    }
    if (sendFrame(parameterCycle ? ctrcmd::pollWithParameters : ctrcmd::poll, 0, nullptr, 0) != 0) {
        linkLost();
        return false;
    }
    // The answer is as old as the request it answers, not as the moment it came.
    answerTaken_ = false;
    uint32_t asked = requestTick_;
    const uint32_t firstTryOfPoll = ownFirstTry_;
    const bool ageKnown = replyAgeKnown_;
    pause(options_.timing.ctrResponseTime);
    std::array<uint8_t, 256> answer{};
    const int n = receiveAnswer(answer.data(), pollAnswerFit());
    if (n > 0 && !ageKnown) {
        // The controller answers its requests in turn: an acknowledge given up on would stand in
        // front of this poll's answer, and behind it this poll's own reply. An answer with neither
        // is this poll's own, and every earlier reply has come or never will. Where a reply given
        // up on carried an answer, this answer may be that one: it keeps the age of the earliest
        // try given up on.
        uint8_t byte = 0;
        if (!acknowledgeBeforeAnswer_ && readFollowingByte(byte) != 1) {
            if (!strayAnswers_) {
                asked = firstTryOfPoll;
            }
            strayReplies_ = false;
            strayAnswers_ = false;
        }
    }
    bool parametersCame = false;
    if (n > 0 && takeAnswer(answer.data(), n, parameterCycle, parametersCame)) {
        failedPolls_ = 0;
        answerTaken_ = true;
        lastAnswerTick_ = asked;
        answered_ = true;
        // A link that comes back after a loss fetches the parameters that the loss made unknown,
        // however briefly it was away: the owner may never have seen it offline.
        if (online_.exchange(1) == 0 && linkWasUp_ && !parametersFetched_) {
            parameterRequest_.set();
        }
        linkWasUp_ = true;
        noteMisfit({});
    } else if (n != 0) {
        // An answer without data (or a stop) is no failure; a wrong or unusable one is.
        pollFailed();
        // A whole answer that the lengths refused is the likeliest reason: a struct.lst that is
        // not the controller's. Noise alone leaves the reason as it was.
        if (std::string misfit = describeMisfit(); !misfit.empty()) {
            if (parameterCycle) {
                std::lock_guard lock(misfitLock_);
                parameterMisfit_ = misfit;
            }
            noteMisfit(std::move(misfit));
        }
    }
    if (parametersCame) {
        std::lock_guard lock(misfitLock_);
        parameterMisfit_.clear();
    }
    return parametersCame;
}

std::string CSerialConnection::describeMisfit() const {
    const int io = options_.ioLength;
    const int flags = options_.flagLength;
    const int params = options_.paramLength;
    if (refusedAnswer_.empty() || (io <= 0 && flags <= 0)) {
        return {};
    }
    const int n = static_cast<int>(refusedAnswer_.size());
    const uint8_t* data = refusedAnswer_.data();
    const int status = io + flags;
    std::string text = "the controller's poll answer of " + std::to_string(n) + " data bytes does not fit struct.lst";
    if (options_.comStyle != 0 && n >= longAnswerHead && data[0] == 0 && data[1] == 1) {
        text += ": it announces IOLen " + std::to_string(longAnswerNumber(data, 2)) + ", FlagLen " +
                std::to_string(longAnswerNumber(data, 4)) + " and ParamLen " +
                std::to_string(longAnswerNumber(data, 6)) + ", struct.lst gives IOLen " + std::to_string(io) +
                ", FlagLen " + std::to_string(flags) + " and ParamLen " + std::to_string(params) + " (" +
                std::to_string(std::min(longAnswerHead + status, maxFrameData)) + " data bytes, " +
                std::to_string(std::min(longAnswerHead + status + params, maxFrameData)) + " with the parameters)";
        return text;
    }
    const int expected = options_.comStyle == 0 ? std::min(status, maxFrameData) : std::min(status + 4, maxAnswerData);
    text += ": struct.lst's IOLen " + std::to_string(io) + " and FlagLen " + std::to_string(flags) + " make " +
            std::to_string(expected) + " data bytes";
    if (options_.comStyle != 0 && n >= 1) {
        text += ", and the answer's flag offset is " + std::to_string(data[0]) + " against IOLen " + std::to_string(io);
    }
    return text;
}

void CSerialConnection::noteMisfit(std::string text) {
    {
        std::lock_guard lock(misfitLock_);
        misfit_ = text;
    }
    if (text.empty()) {
        // Answers fit again: a later misfit is news.
        loggedMisfit_.clear();
        return;
    }
    if (text == loggedMisfit_) {
        return;
    }
    loggedMisfit_ = text;
    if (options_.logLine) {
        options_.logLine("Serial link: " + text);
    }
}

std::string CSerialConnection::answerMisfit() const {
    std::lock_guard lock(misfitLock_);
    return misfit_;
}

std::string CSerialConnection::parameterMisfit() const {
    std::lock_guard lock(misfitLock_);
    return parameterMisfit_;
}

void CSerialConnection::noteFailure(std::string reason) {
    std::lock_guard lock(misfitLock_);
    failure_ = std::move(reason);
}

std::string CSerialConnection::lastFailure() const {
    std::lock_guard lock(misfitLock_);
    return failure_;
}

bool CSerialConnection::pollNow(bool withParameters) {
    std::lock_guard line(lineLock_);
    for (int attempt = 0; attempt < frameTries && !stopping(); ++attempt) {
        const bool parametersCame = poll(withParameters, ++cycles_);
        if (withParameters ? parametersCame : answerTaken_) {
            return true;
        }
        pause(options_.timing.delayBetweenRequests);
    }
    return false;
}

int CSerialConnection::longAnswerNumber(const uint8_t* answer, int at) const {
    const uint16_t raw = platform::loadLittleEndian<uint16_t>(answer + at);
    return static_cast<int>(reversedOrder() ? platform::byteSwap(raw) : raw);
}

std::optional<CSerialConnection::AnswerForm> CSerialConnection::pollAnswerForm(const uint8_t* data, int n) const {
    const int io = options_.ioLength;
    const int flags = options_.flagLength;
    const int params = options_.paramLength;
    // Without the list's lengths only the forms themselves tell an answer.
    const bool listed = io > 0 || flags > 0;
    const int status = io + flags;
    // A frame holds at most 255 data bytes; the controller may send the whole of one.
    auto fullFrame = [](int wanted, int length) {
        return length == std::min(wanted, maxAnswerData) || length == maxAnswerData;
    };
    std::optional<AnswerForm> form;
    if (options_.comStyle == 0) {
        // The controller of the project answers with its status image, in a frame of at most 240
        // data bytes as the requests' frames, or in a full frame.
        if (n > 0 && (!listed || n == std::min(status, maxFrameData) || fullFrame(status, n))) {
            form = AnswerForm::Plain;
        }
    } else if (n >= 2 && data[0] == 0 && data[1] == 1 && (!answerForm_ || answerForm_->first == AnswerForm::Long)) {
        if (n >= longAnswerHead) {
            const int carried = longAnswerNumber(data, 6);
            auto firstFrame = [](int total) { return std::min(total, maxFrameData); };
            if (!listed || (longAnswerNumber(data, 2) == io && longAnswerNumber(data, 4) == flags &&
                            (carried == 0 || carried == params) && n == firstFrame(longAnswerHead + status + carried))) {
                form = AnswerForm::Long;
            }
        }
    } else if (n >= 4 && (!listed || (data[0] == io && io <= 0xFF && fullFrame(status + 4, n)))) {
        // The short answer: the flag offset, which is the input and output block's length, three
        // bytes, then the status image.
        form = AnswerForm::Short;
    }
    // A controller answers in one form: noise in another is never its answer.
    if (form && answerForm_ && (answerForm_->first != *form || (*form != AnswerForm::Long && answerForm_->second != n))) {
        return std::nullopt;
    }
    return form;
}

bool CSerialConnection::pollAnswerLength(int n) const {
    if (answerForm_ && answerForm_->first != AnswerForm::Long) {
        return n == answerForm_->second;
    }
    const int status = options_.ioLength + options_.flagLength;
    if (options_.ioLength <= 0 && options_.flagLength <= 0) {
        return true;
    }
    auto firstFrame = [](int total) { return std::min(total, maxFrameData); };
    const bool plain = n == firstFrame(status) || n == std::min(status, maxAnswerData) || n == maxAnswerData;
    if (options_.comStyle == 0) {
        return plain;
    }
    const bool longForm = n == firstFrame(longAnswerHead + status) ||
                          n == firstFrame(longAnswerHead + status + options_.paramLength);
    const bool shortForm = n == std::min(status + 4, maxAnswerData) || n == maxAnswerData;
    return longForm || (!answerForm_ && shortForm);
}

CSerialConnection::AnswerFit CSerialConnection::pollAnswerFit() const {
    AnswerFit fit;
    fit.length = [this](int n) { return pollAnswerLength(n); };
    fit.content = [this](const uint8_t* data, int n) { return pollAnswerForm(data, n).has_value(); };
    // Only the long answer's head tells the controller's answer from noise of its length and sum;
    // before the first answer the form is not known.
    fit.endsTransmission = options_.comStyle == 0 || !answerForm_ || answerForm_->first == AnswerForm::Short;
    return fit;
}

bool CSerialConnection::takeAnswer(const uint8_t* answer, int n, bool parameterCycle, bool& parametersCame) {
    const std::optional<AnswerForm> form = pollAnswerForm(answer, n);
    if (!form) {
        return false;
    }
    if (*form == AnswerForm::Long) {
        const int ioLength = longAnswerNumber(answer, 2);
        const int flagLength = longAnswerNumber(answer, 4);
        const int paramLength = longAnswerNumber(answer, 6);
        const bool beyondImage = ioLength + flagLength > static_cast<int>(memoryImageSize) ||
                                 paramLength > static_cast<int>(memoryImageSize);
        const bool beyondList = (options_.ioLength > 0 && ioLength > options_.ioLength) ||
                                (options_.flagLength > 0 && flagLength > options_.flagLength) ||
                                (options_.paramLength > 0 && paramLength > options_.paramLength);
        if (beyondImage || beyondList) {
            return false;
        }
        if (!readLongAnswer(answer, n, ioLength + flagLength, paramLength)) {
            return false;
        }
        answerForm_ = std::pair{AnswerForm::Long, 0};
        // Every answer that was taken sets the flag offset, so that none taken wrongly before
        // outlives it.
        flagOffset_ = ioLength;
        // A controller's parameters always have their head. A parameter cycle's answer without any
        // is the late second answer to a poll sent twice when its acknowledge was late (the line
        // carries no number that tells answers apart): the fetch asks again.
        if (parameterCycle && paramLength > 0) {
            parametersFetched_ = true;
            parametersCame = true;
            parameterDone_.set();
        }
        return true;
    }
    answerForm_ = std::pair{*form, n};
    std::lock_guard images(imageLock_);
    if (*form == AnswerForm::Short) {
        flagOffset_ = answer[0];
        std::memcpy(memoryImage(statusArea), answer + 4, std::min<std::size_t>(n - 4, statusCopyLength));
        return true;
    }
    std::memcpy(memoryImage(statusArea), answer, std::min<std::size_t>(n, statusCopyLength));
    flagOffset_ = 0;
    return true;
}

bool CSerialConnection::readLongAnswer(const uint8_t* first, int n, int statusLength, int paramLength) {
    // The parts are gathered first and reach the images together, so that a broken continuation
    // leaves the images as the last whole answer made them.
    std::vector<uint8_t> status(static_cast<std::size_t>(statusLength));
    std::vector<uint8_t> params(static_cast<std::size_t>(paramLength));
    std::size_t statusDone = 0;
    std::size_t paramsDone = 0;
    std::array<uint8_t, 256> answer{};
    std::memcpy(answer.data(), first, static_cast<std::size_t>(n));
    std::size_t at = longAnswerHead;
    std::size_t length = static_cast<std::size_t>(n);
    int frame = 1;
    for (;;) {
        const std::size_t statusPart = std::min(status.size() - statusDone, length - at);
        // A block of length 0 has no storage; copy_n, unlike memcpy, takes that with nothing to copy.
        std::copy_n(answer.data() + at, statusPart, status.data() + statusDone);
        statusDone += statusPart;
        at += statusPart;
        const std::size_t paramPart = std::min(params.size() - paramsDone, length - at);
        std::copy_n(answer.data() + at, paramPart, params.data() + paramsDone);
        paramsDone += paramPart;
        if (statusDone == status.size() && paramsDone == params.size()) {
            break;
        }
        if (frame > 255 || sendFrame(ctrcmd::poll, static_cast<uint8_t>(frame), nullptr, 0) != 0) {
            return false;
        }
        ++frame;
        pause(options_.timing.ctrResponseTime);
        // The controller fills each frame but the last.
        const int expected = static_cast<int>(
            std::min<std::size_t>(maxFrameData, status.size() - statusDone + params.size() - paramsDone));
        const int next = receiveAnswer(answer.data(), {[expected](int length) { return length == expected; }, {}});
        // An empty continuation would ask for ever.
        if (next <= 0) {
            return false;
        }
        length = static_cast<std::size_t>(next);
        at = 0;
    }
    std::lock_guard images(imageLock_);
    std::copy(status.begin(), status.end(), memoryImage(statusArea));
    std::copy(params.begin(), params.end(), memoryImage(parameterArea));
    return true;
}

// --- Requests of the rest of the system ------------------------------------------------------

int32_t CSerialConnection::getOnlineState() {
    deliverPendingMessages();
    return linkUp() ? 1 : 0;
}

int64_t CSerialConnection::valuesAgeMs() {
    if (!answered_.load()) {
        return -1;
    }
    return static_cast<int64_t>(platform::clock().tickCount() - lastAnswerTick_.load());
}

bool CSerialConnection::linkUp() const {
    // A device that failed is gone the moment it failed, before the reader thread has finished
    // the exchange that found it out: its message never stands beside an Online.
    return online_.load() != 0 && !deviceFailed();
}

int32_t CSerialConnection::readParameters() {
    noteFailure({});
    if (!linkUp()) {
        noteFailure("the controller is offline");
        return -1;
    }
    parameterFetchFailed_ = false;
    parameterDone_.reset();
    parameterRequest_.set();
    platform::Event* events[] = {&parameterDone_, &stopEvent_};
    if (platform::waitAny(events, parameterWaitMs) != 0) {
        noteFailure("no answer brought the parameters within " + std::to_string(parameterWaitMs / 1000) + " s");
        return -2;
    }
    parameterDone_.reset();
    if (parameterFetchFailed_) {
        const std::string misfit = parameterMisfit();
        noteFailure("no answer of " + std::to_string(frameTries) + " asks brought the parameters" +
                    (misfit.empty() ? std::string() : ": " + misfit));
        return -2;
    }
    return 0;
}

int32_t CSerialConnection::sendParameterBlock(int16_t* block) {
    const uint16_t raw = platform::loadLittleEndian<uint16_t>(block);
    const int16_t length = static_cast<int16_t>(reversedOrder() ? platform::byteSwap(raw) : raw);
    noteFailure({});
    if (length < 0) {
        noteFailure("the set's length " + std::to_string(length) + " is below zero: nothing was sent");
        return negativeLength;
    }
    // The controller would take the bytes behind its parameters as well, and announce the longer
    // set in every later answer, which the link then refuses: parameters could no longer be
    // fetched although the line is up.
    if (options_.paramLength > 0 && length > options_.paramLength) {
        noteFailure("the set's length " + std::to_string(length) + " is beyond struct.lst's ParamLen " +
                    std::to_string(options_.paramLength) + ": nothing was sent");
        return lengthBeyondProject;
    }
    uint8_t* image = memoryImage(parameterArea);
    // The block becomes the image in both cases, so that what goes out is the block the caller
    // gave, and the image shows what the controller was sent.
    {
        std::lock_guard images(imageLock_);
        std::memmove(image, block, static_cast<std::size_t>(length));
    }
    if (!linkUp()) {
        noteFailure("the controller is offline: nothing was sent");
        return -1;
    }
    std::lock_guard line(lineLock_);
    const int pieces = (length + maxFrameData - 1) / maxFrameData;
    // The controller may hold some pieces and not the others: the image is neither its parameters
    // nor the old ones. They are fetched at once, and read as no value until a fetch brings them.
    auto failed = [&](std::string what) {
        parametersFetched_ = false;
        const bool fetched = pollNow(true);
        if (!fetched) {
            parameterRequest_.set();
        }
        noteFailure(what + (fetched ? "; the controller's parameters were fetched again"
                                    : "; the controller's parameters could not be fetched again and read as no value"));
        return pieceFailed;
    };
    const std::vector<uint8_t> sentBlock(image, image + length);
    for (int piece = 0; piece < pieces; ++piece) {
        const int sent = piece * maxFrameData;
        const int n = std::min(maxFrameData, length - sent);
        if (sendFrame(ctrcmd::parameterPiece, static_cast<uint8_t>(piece), image + sent, n) != 0) {
            return failed("piece " + std::to_string(piece + 1) + " of " + std::to_string(pieces) +
                          " was not acknowledged in " + std::to_string(frameTries) + " tries: " +
                          std::to_string(piece) + " of " + std::to_string(pieces) +
                          " pieces went before it, and the controller may hold none, some or all of the set");
        }
    }
    if (strayReplies_ || !replyAgeKnown_) {
        // An acknowledge may have answered an earlier request: the set is sent when the
        // controller's parameters, fetched again, are the set.
        if (!pollNow(true)) {
            return failed("the pieces' acknowledges may have been late replies to earlier requests, and the "
                          "parameters could not be read back");
        }
        std::lock_guard images(imageLock_);
        if (!std::equal(sentBlock.begin(), sentBlock.end(), image)) {
            noteFailure("the pieces' acknowledges were late replies to earlier requests: the controller's "
                        "parameters, fetched again, are not the set sent");
            return pieceFailed;
        }
    }
    // The controller took every byte of its parameters from the image: the image is its own now,
    // as after a fetch. A shorter block leaves the rest of the image unknown.
    if (options_.paramLength > 0 && length >= options_.paramLength) {
        parametersFetched_ = true;
    }
    return 0;
}

int32_t CSerialConnection::sendParameters() {
    return sendParameterBlock(reinterpret_cast<int16_t*>(memoryImage(parameterArea)));
}

void CSerialConnection::sendKey(int32_t code) {
    if (protocolLock_) {
        return;
    }
    std::lock_guard line(lineLock_);
    sendFrame(ctrcmd::displayControl, 254, nullptr, 0);
    sendFrame(ctrcmd::key, static_cast<uint8_t>(code >= 256 ? code - 128 : code), nullptr, 0);
    const uint32_t release = platform::clock().tickCount() + keyReleaseMs;
    keyReleaseTime_ = release == 0 ? 1 : release;
}

void CSerialConnection::execCFunc(int32_t number) {
    if (!linkUp()) {
        return;
    }
    std::lock_guard line(lineLock_);
    sendFrame(ctrcmd::cFunction, static_cast<uint8_t>(number), nullptr, 0);
}

void CSerialConnection::lock() {
    lineLock_.lock();
    protocolLock_ = true;
}

void CSerialConnection::unlock() {
    protocolLock_ = false;
    lineLock_.unlock();
}

bool CSerialConnection::canClose(std::u16string& reason) {
    if (protocolLock_) {
        reason = options_.dialogText ? options_.dialogText(protocolDownloadRunningKey) : std::u16string();
        return false;
    }
    return true;
}

bool CSerialConnection::getErrorText(std::u16string& text) {
    if (!openFailed_) {
        return false;
    }
    std::u16string format = options_.messageText ? options_.messageText(portNotOpened) : std::u16string(u"COM%d");
    const std::u16string number = platform::windows1252ToUtf16(std::to_string(port_));
    if (const std::size_t at = format.find(u"%d"); at != std::u16string::npos) {
        format.replace(at, 2, number);
    }
    // COM ports are devices here: the text names the one that the port stands for, and why it
    // did not open. A table without the place gets it behind its text.
    const std::u16string device = platform::utf8ToUtf16(startError_);
    if (const std::size_t at = format.find(u"%s"); at != std::u16string::npos) {
        format.replace(at, 2, device);
    } else {
        format += u" (" + device + u")";
    }
    text = format;
    return true;
}

int32_t CSerialConnection::getProtocolKind() {
    lock();
    std::array<uint8_t, 256> answer{};
    int n = -1;
    if (sendFrame(ctrcmd::protocolHeader, 0, nullptr, 0) == 0) {
        pause(options_.timing.ctrResponseTime);
        n = receiveAnswer(answer.data());
    }
    unlock();
    if (n < 5) {
        return 0;
    }
    return std::memcmp(answer.data(), "PROT", 4) == 0 ? 1 : 2;
}

int32_t CSerialConnection::requestProtocol(int32_t record) {
    std::lock_guard line(lineLock_);
    std::array<uint8_t, 4> data{};
    platform::storeLittleEndian(data.data(), record);
    if (sendFrame(ctrcmd::protocolRecord, 0, data.data(), 4) != 0) {
        return -1;
    }
    pause(options_.timing.ctrResponseTime);
    std::array<uint8_t, 256> answer{};
    return receiveAnswer(answer.data());
}
