/*
 * Links the program to a bus of controllers through a communication library whose functions are
 * bound by name at run time. A receive thread goes round the controllers: cycle() polls each one,
 * distribute() joins the frames of its answer, and the shares land in the memory images. Other
 * threads send keys, parameters and process data beside it; lock_ keeps each exchange whole, while
 * imageMutex_ and displayMutex_ guard the images and the display data. Where two of them are held
 * together, lock_ is taken first. A parameter read is a handshake: the caller sets
 * parameterRequest_ and waits for parameterEvent_, which the polling round sets. stop() has to
 * join the thread before the library is let go.
 */
#include "common/link/CDllConnection.h"

#include "common/link/CSerialConnection.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t libraryMissing = 10009;
constexpr int32_t portNotOpened = 30051;
constexpr int32_t keysLocked = 10051;
constexpr int32_t transferRunning = 30060;
constexpr int pollRepeatLimit = 5;
constexpr int descriptorTries = 5;
constexpr int linkFailedPauseMs = 1000;
constexpr int burstSilentRoundEvery = 6;
// Results of getBurstBlock below this end an extended burst; -1 down to -500 itself count as one
// broken block.
constexpr int endOfBurst = -500;

// The library's functions bound by name; a function it lacks answers -1.
class LoadedCclLibrary : public CclLibrary {
public:
    // Only a file that cannot be loaded fails. A function that the file lacks leaves its pointer
    // null, which the calls below and offers() test for.
    bool load(const std::string& fileName, std::string& error) {
        if (!file_.load(fileName)) {
            error = file_.loadFailures();
            return false;
        }
        bind("cclSendCommand", sendCommand_);
        bind("cclOpenConnection", openConnection_);
        bind("cclCloseConnection", closeConnection_);
        bind("cclReceiveAnswer", receiveAnswer_);
        bind("cclConfigureConnection", configureConnection_);
        bind("cclSetLanguage", setLanguage_);
        bind("cclClear", clear_);
        bind("cclGetComHandle", getComHandle_);
        bind("cclWrite", write_);
        bind("cclReceiveBigAnswer", receiveBigAnswer_);
        bind("cclExtendedInfo", extendedInfo_);
        bind("cclGetExtInfo", getExtInfo_);
        bind("cclGetBurstBlock", getBurstBlock_);
        bind("cclGetCmdBytes", getCmdBytes_);
        // A library makes its run on the first call of any of its functions; ending that run
        // before the unload lets its receive thread and port go in a known order.
        bind("cclStopLibrary", stopLibrary_);
        return true;
    }
    // This body runs before file_ is destroyed, so the code behind stopLibrary_ is still loaded
    // when it is called. After a failed load the pointer is null and nothing happens.
    ~LoadedCclLibrary() override {
        if (stopLibrary_) {
            stopLibrary_();
        }
    }

    // Lets a caller tell a missing function from one that was called and answered -1.
    bool offers(Function function) const override {
        switch (function) {
        case Function::configureConnection:
            return configureConnection_ != nullptr;
        case Function::extendedInfo:
            return extendedInfo_ != nullptr;
        case Function::closeConnection:
            return closeConnection_ != nullptr;
        case Function::getComHandle:
            return getComHandle_ != nullptr;
        case Function::receiveBigAnswer:
            return receiveBigAnswer_ != nullptr;
        }
        return false;
    }
    int sendCommand(int src, int dst, int cmd1, int cmd2, const uint8_t* data, uint8_t length) override {
        return sendCommand_ ? sendCommand_(src, dst, cmd1, cmd2, data, length) : -1;
    }
    int openConnection(const char* port) override { return openConnection_ ? openConnection_(port) : -1; }
    int closeConnection() override { return closeConnection_ ? closeConnection_() : -1; }
    int receiveAnswer(uint8_t* buffer) override { return receiveAnswer_ ? receiveAnswer_(buffer) : -1; }
    int configureConnection() override { return configureConnection_ ? configureConnection_() : -1; }
    int setLanguage(int language) override { return setLanguage_ ? setLanguage_(language) : -1; }
    int clear() override { return clear_ ? clear_() : -1; }
    // A missing function answers 0 here and not -1, the same value that
    // CDllConnection::getComHandle() gives when there is no handle.
    int getComHandle() override { return getComHandle_ ? getComHandle_() : 0; }
    int write(const uint8_t* data, uint8_t count, int timeoutMs) override {
        return write_ ? write_(data, count, timeoutMs) : -1;
    }
    int receiveBigAnswer(int src, int dst, int cmd1, uint8_t* buffer, int total) override {
        return receiveBigAnswer_ ? receiveBigAnswer_(src, dst, cmd1, buffer, total) : -1;
    }
    int extendedInfo() override { return extendedInfo_ ? extendedInfo_() : -1; }
    int getExtInfo(int kind, uint8_t* out) override { return getExtInfo_ ? getExtInfo_(kind, out) : -1; }
    int getBurstBlock(uint8_t* buffer) override { return getBurstBlock_ ? getBurstBlock_(buffer) : -1; }
    int getCmdBytes(uint8_t* cmd1, uint8_t* cmd2) override { return getCmdBytes_ ? getCmdBytes_(cmd1, cmd2) : -1; }

private:
    // The signature is taken from the pointer member that is passed in. Nothing compares it with
    // the library, so a wrong member declaration compiles and fails only when the function is
    // called.
    template <typename Function> void bind(const char* name, Function& function) {
        function = reinterpret_cast<Function>(file_.symbol(name));
    }

    platform::DynamicLibrary file_;
    int (*sendCommand_)(int, int, int, int, const unsigned char*, unsigned char) = nullptr;
    int (*openConnection_)(const char*) = nullptr;
    int (*closeConnection_)() = nullptr;
    int (*receiveAnswer_)(unsigned char*) = nullptr;
    int (*configureConnection_)() = nullptr;
    int (*setLanguage_)(int) = nullptr;
    int (*clear_)() = nullptr;
    int (*getComHandle_)() = nullptr;
    int (*write_)(const unsigned char*, unsigned char, int) = nullptr;
    int (*receiveBigAnswer_)(int, int, int, unsigned char*, int) = nullptr;
    int (*extendedInfo_)() = nullptr;
    int (*getExtInfo_)(int, unsigned char*) = nullptr;
    int (*getBurstBlock_)(unsigned char*) = nullptr;
    int (*getCmdBytes_)(unsigned char*, unsigned char*) = nullptr;
    int (*stopLibrary_)() = nullptr;
};

} // namespace

std::unique_ptr<CclLibrary> loadCclLibrary(const std::string& fileName, std::string& error) {
    auto library = std::make_unique<LoadedCclLibrary>();
    if (!library->load(fileName, error)) {
        return nullptr;
    }
    return library;
}

// --- Construction and destruction ------------------------------------------------------------

CDllConnection::CDllConnection(const std::string& libraryName, DllConnectionOptions options)
    : options_(std::move(options)), bus_(options_.controllers) {
    memoryFormat = options_.memoryFormat;
    std::string error;
    library_ = loadCclLibrary(libraryName, error);
    if (!library_) {
        if (options_.host) {
            // The library's Windows name stands for files of another name here: the message says
            // which files were looked for and why each failed.
            options_.host->raiseMessage(libraryMissing,
                                        libraryName + " (" + platform::utf8ToWindows1252(error) + ")");
        }
        // Without a library start() is skipped and no thread runs. The object stays usable because
        // the methods that exchange data test library_ first.
        return;
    }
    start();
}

// Takes over a library that is already made; a null one leaves the connection without a link. bus_
// is built from options_, not from the parameter, which has been moved from by then.
CDllConnection::CDllConnection(std::unique_ptr<CclLibrary> library, DllConnectionOptions options)
    : options_(std::move(options)), bus_(options_.controllers), library_(std::move(library)) {
    memoryFormat = options_.memoryFormat;
    if (library_) {
        start();
    }
}

void CDllConnection::start() {
    {
        std::lock_guard guard(lock_);
        // The options count languages from 1 and the library from 0, so language 1 is passed as 0.
        library_->setLanguage(options_.language - 1);
        // A port that does not open is reported and nothing more: start() goes on, and the receive
        // thread still polls.
        if (library_->openConnection("") < 0 && options_.host) {
            options_.host->raiseMessage(portNotOpened, "");
        }
        library_->clear();
    }
    setStoredParamLength(bus_.totalParamLength());
    // Half the acquisition rate, held at 0 or above: 100 gives 50, 1 gives 0 and -10 gives 0.
    // distribute() splits it over the frames of a long answer.
    blockPauseMs_ = std::max(0, options_.acquisitionRateMs / 2);
    // The library gets a bare pointer to this buffer without a length, so it needs its full size
    // before the first exchange.
    answer_.assign(answerBufferSize, 0);
    // Every controller has its descriptor from the start, so that the list never changes while
    // the display is drawn; the receive thread fills them.
    displays_.resize(static_cast<std::size_t>(bus_.count()));
    for (int k = 0; k < bus_.count(); ++k) {
        auto descriptor = std::make_unique<display_descriptor>();
        descriptor->controller = bus_.address(k);
        addDisplayDescriptor(std::move(descriptor));
    }
    // Started last, because receiveLoop() uses the answer buffer, the display list and the pauses
    // set up above. Without the thread, runCycle() does the same work on the caller's thread.
    if (options_.receiveThread) {
        receiver_.start([this](const platform::StopToken& stop) { receiveLoop(stop); });
    }
}

// May be called again, as the destructor does: the work is done once, and a second caller returns
// after it is complete.
void CDllConnection::stop() {
    std::call_once(stopped_, [this] {
        // The flag comes before the event, so that whoever the event wakes already finds
        // stopping() true. The event ends pause() and the wait in readParameters().
        stop_ = true;
        stopEvent_.set();
        // Ends a read that the receive thread waits in; the library is made for this one call
        // beside another.
        if (library_ && library_->offers(CclLibrary::Function::closeConnection)) {
            // Called without lock_, since the receive thread may hold it for as long as it waits
            // in the library; taking it here would wait for the very read that this call ends.
            library_->closeConnection();
        }
        receiver_.requestStop();
        receiver_.join();
        // Cleared after the join, because poll() in a running receive thread could set online_
        // again.
        online_ = false;
        parametersFetched_ = false;
    });
}

// stop() comes first, so the receive thread is gone before the library is cleared, closed and
// released.
CDllConnection::~CDllConnection() {
    stop();
    if (library_) {
        std::lock_guard guard(lock_);
        library_->clear();
        library_->closeConnection();
    }
    library_.reset();
}

// Returns false when the connection is stopping, at once or in the middle of the wait, and true
// when the time has passed. With a time of 0 or less, or with pauses switched off, it returns
// without waiting.
bool CDllConnection::pause(int ms) {
    if (stopping()) {
        return false;
    }
    if (ms <= 0 || !options_.pauses) {
        return true;
    }
    return !stopEvent_.wait(static_cast<uint32_t>(ms));
}

// lock() and unlock() make the same test, so they stay paired: library_ is set during construction
// and reset only in the destructor.
void CDllConnection::lock() {
    if (library_) {
        lock_.lock();
    }
}

void CDllConnection::unlock() {
    if (library_) {
        lock_.unlock();
    }
}

// --- Exchanges -------------------------------------------------------------------------------

int CDllConnection::sendCommand(int address, uint8_t cmd1, uint8_t cmd2, std::span<const uint8_t> data) {
    // Data longer than a frame is refused, not split. The cast to uint8_t below would otherwise
    // shorten it unnoticed: 300 bytes would go out as 44.
    if (!library_ || data.size() > static_cast<std::size_t>(maxFrameData)) {
        return -1;
    }
    std::lock_guard guard(lock_);
    return library_->sendCommand(0, address & 0xFF, cmd1, cmd2, data.empty() ? nullptr : data.data(),
                                 static_cast<uint8_t>(data.size()));
}

// The library is told no size, so the buffer must have room for a whole answer. The lock covers
// this one read and not the command that led to it.
int CDllConnection::receiveAnswer(uint8_t* buffer) {
    if (!library_) {
        return -1;
    }
    std::lock_guard guard(lock_);
    return library_->receiveAnswer(buffer);
}

// Both bytes are zeroed first, so they read 0 without a library or when the library lacks the
// function.
void CDllConnection::lastCommandBytes(uint8_t& cmd1, uint8_t& cmd2) {
    cmd1 = 0;
    cmd2 = 0;
    if (library_) {
        std::lock_guard guard(lock_);
        library_->getCmdBytes(&cmd1, &cmd2);
    }
}

int CDllConnection::receiveBigAnswer(int address, uint8_t cmd1, std::span<uint8_t> buffer) {
    if (!library_) {
        return -1;
    }
    std::lock_guard guard(lock_);
    return library_->receiveBigAnswer(0, address & 0xFF, cmd1, buffer.data(), static_cast<int>(buffer.size()));
}

// --- The receive thread ----------------------------------------------------------------------

void CDllConnection::receiveLoop(const platform::StopToken& stop) {
    fetchDescriptors();
    while (!stopping() && !stop.stopRequested()) {
        if (!cycle()) {
            return;
        }
        ++cycles_;
        if (!pause(cyclePauseMs)) {
            return;
        }
    }
}

// One turn of receiveLoop() without its pause, on the caller's thread. The first call also fetches
// the display descriptors.
void CDllConnection::runCycle() {
    if (!library_) {
        return;
    }
    if (!descriptorsFetched_) {
        fetchDescriptors();
    }
    cycle();
    ++cycles_;
}

void CDllConnection::fetchDescriptors() {
    // Set before the first exchange, so the fetch is not repeated by runCycle() even if
    // controllers refused the command or stayed silent.
    descriptorsFetched_ = true;
    for (int k = 0; k < bus_.count(); ++k) {
        if (stopping()) {
            return;
        }
        std::array<uint8_t, 8> bytes{};
        std::lock_guard guard(lock_);
        if (library_->sendCommand(0, bus_.address(k), ctrcmd::displayDescriptor, 0, nullptr, 0) != 0) {
            continue;
        }
        pause(answerWaitMs);
        // answer_ is shared by the exchanges. Without this an answer shorter than eight bytes
        // would be filled up with what an earlier one left there.
        std::fill_n(answer_.begin(), bytes.size(), 0);
        if (library_->receiveAnswer(answer_.data()) > 0) {
            std::copy_n(answer_.begin(), bytes.size(), bytes.begin());
        }
        // Taken while lock_ is held, as in versionAndDescriptor(). Code that takes the two the
        // other way round could deadlock with this thread.
        std::lock_guard display(displayMutex_);
        DisplayState& state = displays_[static_cast<std::size_t>(k)];
        state.bytes = bytes;
        state.refetch = false;
        const DisplayFormat format = readDisplayFormat(bytes);
        CConnection::getDisplayDescriptor(static_cast<uint32_t>(k))->data.assign(format.bufferSize + 256, 0);
    }
}

// One round over the bus. A result of -1 or -2 ends the round early, while -3 and -4 let the next
// controller have its turn. False means that the connection is stopping and the receive thread
// should end.
bool CDllConnection::cycle() {
    int request = parameterRequest_.load();
    // Stays set while every controller's parameters came in this cycle.
    bool parameterNote = request == 1;
    int paramBlockSum = 0;
    bool paramCarried = false;
    for (int k = 0; k < bus_.count(); ++k) {
        if (parameterRequest_.load() != request) {
            // A parameter read asked for meanwhile starts the cycle again from the first controller.
            request = parameterRequest_.load();
            parameterNote = request == 1;
            paramBlockSum = 0;
            paramCarried = false;
            // The loop's ++k turns this into 0.
            k = -1;
            continue;
        }
        const uint8_t address = bus_.address(k);
        if (getBurstMode() != 0) {
            burst(address);
        }
        int result = 0;
        for (;;) {
            result = poll(k, address, request);
            // With a limit of 5, the first four results of -1 each lead to another poll of the
            // same controller; the fifth is accepted as the result and the count starts again at
            // 0.
            if (result == -1 && ++pollRepeats_ < pollRepeatLimit) {
                continue;
            }
            pollRepeats_ = 0;
            break;
        }
        // One controller that failed is enough: the request then stays set, and the next round
        // asks all controllers for their parameters again.
        if (result != 0) {
            parameterNote = false;
        }
        if (result == -1 || result == -2) {
            linkFailed_ = true;
            break;
        }
        if (result == -3) {
            // An answer that did not fit counts as no answer.
            setControllerOnline(k, false);
            linkFailed_ = true;
        }
        // answer_ still holds the first frame of this poll, because distribute() reads further
        // frames into its own buffer. versionAndDescriptor() may overwrite answer_, so this has to
        // come before it. An answer without a cyclic head counts as having no parameters.
        if (request == 1 && result == 0 &&
            readCyclicHead(std::span(answer_).first(CyclicHead::size)).value_or(CyclicHead{}).paramLength != 0) {
            paramBlockSum += platform::loadLittleEndian<uint16_t>(answer_.data() + CyclicHead::size);
            paramCarried = true;
        }
        versionAndDescriptor(k, address);
        readDisplay(k, address);
        if (stopping()) {
            return false;
        }
    }
    if (paramCarried) {
        std::lock_guard images(imageMutex_);
        const auto sum = static_cast<int16_t>(paramBlockSum);
        // The image keeps the controllers' byte order. sendImage() turns this short back when the
        // image is sent as a parameter block and takes it as the block's length.
        platform::storeLittleEndian(memoryImage(parameterArea), reversedOrder() ? swapShort(sum) : sum);
    }
    // Polls of one round overwrite this flag: a controller that answers clears what an earlier one
    // set. It therefore tells how the link stood at the last poll that changed it, not whether a
    // failure occurred in the round.
    if (linkFailed_) {
        online_ = false;
    }
    if (!online_.load()) {
        // A controller that comes back may hold other parameters than the image.
        parametersFetched_ = false;
    }
    // A poll sets the link online before its shares reach the images, and the other controllers'
    // polls of the round come later still: readers see it online once the round is over.
    roundsIn_ = online_.load();
    if (linkFailed_ && !pause(linkFailedPauseMs)) {
        return false;
    }
    // Holds for an ordinary round (note false, request 0) and for a parameter round in which no
    // controller failed (note true, request 1). After a failure, or if the request changed
    // meanwhile, the event is not set, so a waiting reader goes on waiting for a later round.
    if (parameterNote == (request == 1) && request == parameterRequest_.load()) {
        if (request == 1) {
            // Cleared before the event is set, so a reader that wakes finds its request already
            // finished.
            parameterRequest_ = 0;
            parametersFetched_ = online_.load();
        }
        parameterEvent_.set();
    }
    return !stopping();
}

void CDllConnection::setControllerOnline(int k, bool online) {
    // Controller 3 has the bit 0x8. The shift is defined because a bus holds at most 32
    // controllers, k from 0 to 31. The atomic operations change one bit without disturbing the
    // others.
    const uint32_t bit = 1U << k;
    if (online) {
        onlineBits_.fetch_or(bit);
    } else {
        onlineBits_.fetch_and(~bit);
    }
}

// Holds lock_ from the command to the last continuation frame, so no other command comes between
// them. Results: 0 the controller answered, -1 a continuation frame did not come, -2 the request
// for one was refused, -3 the shares do not fit, -4 the poll was refused or not answered.
int CDllConnection::poll(int k, uint8_t address, int request) {
    std::lock_guard guard(lock_);
    const uint8_t command = request == 1 ? ctrcmd::pollWithParameters : ctrcmd::poll;
    if ((request != 0 && request != 1) || library_->sendCommand(0, address, command, 0, nullptr, 0) != 0) {
        setControllerOnline(k, false);
        linkFailed_ = true;
        return -4;
    }
    pause(answerWaitMs);
    const int n = library_->receiveAnswer(answer_.data());
    if (n < 1) {
        setControllerOnline(k, false);
        return -4;
    }
    BurstRecordSink* sink = burstSink_.load();
    // The offers() test is needed: a missing extendedInfo answers -1, whose bit 0 is set, and
    // would look like a burst waiting to be read.
    if (sink && library_->offers(CclLibrary::Function::extendedInfo) && (library_->extendedInfo() & 1) != 0) {
        extendedBurst(address, *sink);
    }
    // Any answer makes the controller online, even one that does not start with 0, 1; such an
    // answer carries no shares and counts as success.
    setControllerOnline(k, true);
    online_ = true;
    linkFailed_ = false;
    if (answer_[0] == 0 && answer_[1] == 1) {
        return distribute(k, address, command, n);
    }
    return 0;
}

int CDllConnection::distribute(int k, uint8_t address, uint8_t command, int n) {
    const std::optional<CyclicHead> head = readCyclicHead(std::span(answer_).first(static_cast<std::size_t>(n)));
    // The lengths come from the controller, so they are checked before they size a buffer or steer
    // the loop below. A head also proves that n is at least 12, which keeps n - 12 below from
    // going negative.
    if (!head || !sharesFit(bus_, k, *head, memoryImageSize)) {
        return -3;
    }
    const auto total = static_cast<std::size_t>(head->sharesLength());
    // Takes what the first frame brought after the head, but no more than the head announces. With
    // n = 200 and a total of 500, 188 bytes are taken and 312 are still to come.
    std::vector<uint8_t> shares(
        answer_.begin() + CyclicHead::size,
        answer_.begin() + CyclicHead::size +
            std::min<std::ptrdiff_t>(n - static_cast<int>(CyclicHead::size), static_cast<std::ptrdiff_t>(total)));
    // Used as a divisor only when total is above maxFrameData, so it is at least 1 there. A pause
    // of 100 ms and 3 blocks give 33 ms after each frame.
    const std::size_t blocks = total / maxFrameData;
    const int continuationPause =
        total > static_cast<std::size_t>(maxFrameData) ? blockPauseMs_ / static_cast<int>(blocks) : blockPauseMs_;
    std::array<uint8_t, answerBufferSize> next{};
    // The poll itself was frame 0. Continuations are asked for with the same command and the
    // numbers 1 to 255; an answer that would need more is given up.
    for (int frame = 1; shares.size() < total; ++frame) {
        if (frame > 255) {
            return -3;
        }
        if (library_->sendCommand(0, address, command, frame, nullptr, 0) < 0) {
            return -2;
        }
        const int got = library_->receiveAnswer(next.data());
        if (got <= 0) {
            return -1;
        }
        pause(continuationPause);
        // Cuts a last frame that is longer than what is missing, so that shares ends with exactly
        // the number of bytes placeShares() requires.
        const std::size_t take = std::min(static_cast<std::size_t>(got), total - shares.size());
        shares.insert(shares.end(), next.begin(), next.begin() + static_cast<std::ptrdiff_t>(take));
    }
    // Taken only once all frames are in: readers of the images do not wait for the line, and an
    // answer that breaks off changes nothing in them.
    std::lock_guard images(imageMutex_);
    const ShareImages target{memoryImage(statusArea), memoryImage(flagArea),    memoryImage(parameterArea),
                             memoryImage(systemArea), memoryImage(processArea), memoryImageSize};
    return placeShares(bus_, k, *head, shares, target) ? 0 : -3;
}

// Stays here with lock_ held until burst mode is switched off, the connection stops or the
// controller is silent for too long. Other exchanges wait meanwhile, and canClose() refuses
// because idle_ is false.
void CDllConnection::burst(uint8_t address) {
    std::lock_guard guard(lock_);
    library_->sendCommand(0, address, ctrcmd::burstStart, 0, nullptr, 0);
    BurstRecordSink* sink = burstSink_.load();
    if (sink) {
        sink->beginBurstRecord();
    }
    idle_ = false;
    std::array<uint8_t, answerBufferSize> block{};
    // The first block after the start command is read and dropped; recording begins with the next
    // one.
    library_->getBurstBlock(block.data());
    int silentRounds = 0;
    while (getBurstMode() != 0 && !stopping()) {
        const int got = library_->getBurstBlock(block.data());
        if (got > 0) {
            silentRounds = 0;
            // A "LIV" answer shows that the controller is there and ends the count of silent
            // rounds, but it is not recorded. The length test comes first because memcmp reads
            // three bytes.
            const bool alive = got >= 3 && std::memcmp(block.data(), "LIV", 3) == 0;
            if (!alive && sink) {
                sink->writeBurstRecord("B", std::span(block).first(std::min<std::size_t>(got, block.size())));
            }
            continue;
        }
        // A result of 0 neither counts as silence nor ends it; only negative results are counted
        // below.
        if (got == 0) {
            continue;
        }
        // The controller answers a "LIV" while it is still in the burst.
        if (silentRounds % burstSilentRoundEvery == burstSilentRoundEvery - 1) {
            library_->write(reinterpret_cast<const uint8_t*>("LIV"), 3, 200);
            pause(answerWaitMs);
        }
        if (++silentRounds > silentRoundsLimit) {
            if (options_.host) {
                options_.host->postMainWindowMessage(burstSilentMessage);
            }
            // The poll that follows in cycle() sets the link online again if the controller
            // answers. The parameters stay unfetched until a new parameter round.
            online_ = false;
            parametersFetched_ = false;
            break;
        }
    }
    if (sink) {
        sink->endBurstRecord();
    }
    idle_ = true;
}

// Called from poll() with lock_ already held, so it takes no lock itself. The record is begun and
// ended on every path, even when the library names no block and nothing is written between.
void CDllConnection::extendedBurst(uint8_t address, BurstRecordSink& sink) {
    library_->sendCommand(0, address, ctrcmd::burstStart, 0, nullptr, 0);
    sink.beginBurstRecord();
    uint8_t blockId = 0;
    library_->getExtInfo(1, &blockId);
    if (blockId != 0) {
        idle_ = false;
        std::array<uint8_t, answerBufferSize> block{};
        if (library_->getBurstBlock(block.data()) != 0) {
            // The block's number becomes a group name of one character: 66 gives "B", the group
            // that burst() writes to.
            const std::string group(1, static_cast<char>(blockId));
            // A line that only brings broken blocks would otherwise keep the lock for ever.
            int failedInRow = 0;
            while (!stopping() && failedInRow <= silentRoundsLimit) {
                const int got = library_->getBurstBlock(block.data());
                // For example, -501 ends the burst, while -500 is counted as a broken block and
                // the next one is read.
                if (got == 0 || got < endOfBurst) {
                    break;
                }
                if (got < 0) {
                    ++failedInRow;
                    continue;
                }
                failedInRow = 0;
                sink.writeBurstRecord(group, std::span(block).first(std::min<std::size_t>(got, block.size())));
            }
        }
        idle_ = true;
    }
    sink.endBurstRecord();
}

// Works only after the set of online controllers has changed. lastOnlineSet_ is updated at the
// very end, so an exchange that fails on the way is tried again at a later call.
void CDllConnection::versionAndDescriptor(int k, uint8_t address) {
    if (onlineBits_.load() == lastOnlineSet_) {
        return;
    }
    pause(10);
    std::lock_guard guard(lock_);
    if (library_->sendCommand(0, address, ctrcmd::versionBlock, 0, nullptr, 0) != 0) {
        return;
    }
    pause(answerWaitMs);
    std::array<uint8_t, answerBufferSize> version{};
    const int got = library_->receiveAnswer(version.data());
    pause(10);
    if (got < 1) {
        return;
    }
    {
        std::lock_guard images(imageMutex_);
        int16_t* block = versionBlock();
        // The version bytes stay in the controller's order.
        std::array<uint8_t, 12> bytes{};
        // A shorter answer leaves the rest of the twelve bytes 0. They go in from the second short
        // on, and the first is set to 1 after them.
        std::copy_n(version.begin(), std::min<std::size_t>(static_cast<std::size_t>(got), bytes.size()), bytes.begin());
        std::memcpy(block + 1, bytes.data(), bytes.size());
        block[0] = 1;
    }
    bool refetch = false;
    {
        // The flag is copied and the mutex released before the exchange, so code that uses the
        // display data does not wait through the tries of requestDescriptor().
        std::lock_guard display(displayMutex_);
        refetch = displays_[static_cast<std::size_t>(k)].refetch;
    }
    if (refetch) {
        std::array<uint8_t, 8> bytes{};
        if (!requestDescriptor(address, bytes)) {
            return;
        }
        std::lock_guard display(displayMutex_);
        DisplayState& state = displays_[static_cast<std::size_t>(k)];
        state.bytes = bytes;
        state.refetch = false;
        CConnection::getDisplayDescriptor(static_cast<uint32_t>(k))
            ->data.assign(readDisplayFormat(bytes).bufferSize + 256, 0);
    }
    lastOnlineSet_ = onlineBits_.load();
}

// The caller holds lock_. False means that the library refused a command. Silence through all five
// tries is no failure: the result is true, with bytes copied from an answer area that was zeroed
// before the last read.
bool CDllConnection::requestDescriptor(uint8_t address, std::array<uint8_t, 8>& bytes) {
    if (library_->sendCommand(0, address, ctrcmd::displayDescriptor, 0, nullptr, 0) != 0) {
        return false;
    }
    for (int attempt = 0; attempt < descriptorTries; ++attempt) {
        pause(answerWaitMs);
        std::fill_n(answer_.begin(), bytes.size(), 0);
        if (library_->receiveAnswer(answer_.data()) > 0) {
            break;
        }
        pause(200);
        // After a silent try the command is sent again, except after the last, whose answer nobody
        // would read.
        if (attempt + 1 < descriptorTries &&
            library_->sendCommand(0, address, ctrcmd::displayDescriptor, 0, nullptr, 0) != 0) {
            return false;
        }
    }
    std::copy_n(answer_.begin(), bytes.size(), bytes.begin());
    return true;
}

// --- Requests of the rest of the system ------------------------------------------------------

bool CDllConnection::sendMessageValue(const comm_element& element, int32_t value) {
    (void)element;
    (void)value;
    return false;
}

// A burst is what clears idle_. Without a host the answer is still false, only with an empty
// reason.
bool CDllConnection::canClose(std::u16string& reason) {
    if (idle_.load()) {
        return true;
    }
    reason = options_.host ? options_.host->messageText(transferRunning) : std::u16string();
    return false;
}

void CDllConnection::sendKey(int32_t code) {
    if (options_.host && options_.host->keyLocked()) {
        options_.host->raiseMessage(keysLocked, "");
        return;
    }
    if (!library_) {
        return;
    }
    std::array<uint8_t, 2> data{};
    // Keeps the low 16 bits: 0x12345 becomes 0x2345. Key 0x0041 goes out as the bytes 41 00, or as
    // 00 41 to controllers with reversed order.
    const auto key = static_cast<int16_t>(code);
    platform::storeLittleEndian(data.data(), reversedOrder() ? swapShort(key) : key);
    std::lock_guard guard(lock_);
    // Sent to address 0, whatever addresses the bus has. The pause below keeps lock_, so the next
    // command cannot follow sooner.
    library_->sendCommand(0, 0, ctrcmd::key, 0, data.data(), 2);
    pause(piecePauseMs);
}

int32_t CDllConnection::configure(std::string_view text) {
    if (!library_ || !library_->offers(CclLibrary::Function::configureConnection)) {
        if (options_.host) {
            options_.host->raiseMessage(libraryMissing, std::string(text));
        }
        return 0;
    }
    const int now = options_.host ? options_.host->currentLanguage() : 0;
    {
        std::lock_guard guard(lock_);
        // The host's current language wins if it is positive, otherwise the one from the options
        // is used. Both count from 1, so 3 is passed as 2.
        library_->setLanguage((now > 0 ? now : options_.language) - 1);
    }
    // The library's dialog stands for as long as the operator takes: the link goes on polling
    // meanwhile. What the dialog changes is the library's stored port, which its exchanges do not
    // read (it takes effect at the next start), so no exchange needs to wait for it.
    library_->configureConnection();
    return 0;
}

void CDllConnection::execCFunc(int32_t number) {
    if (!online_.load() || !library_) {
        return;
    }
    // One lock for the whole loop, so no poll comes between the controllers. Only the low byte of
    // the number is sent: 300 arrives as 44.
    std::lock_guard guard(lock_);
    for (int k = 0; k < bus_.count(); ++k) {
        library_->sendCommand(0, bus_.address(k), ctrcmd::cFunction, number & 0xFF, nullptr, 0);
    }
}

intptr_t CDllConnection::getComHandle() {
    if (!library_ || !library_->offers(CclLibrary::Function::getComHandle)) {
        return 0;
    }
    std::lock_guard guard(lock_);
    return library_->getComHandle();
}

// Swapping twice gives the value back, so this converts in both directions.
int16_t CDllConnection::swapIfReversed(int16_t value) const {
    return reversedOrder() ? swapShort(value) : value;
}

// Must not run on the thread that polls, as it waits for that thread's round. Returns 0 when the
// parameters came, -1 when the link is offline and -2 after a timeout or a stop.
int32_t CDllConnection::readParameters() {
    if (!online_.load()) {
        return -1;
    }
    // Reset before the request is made. The other way round, a quick round could set the event
    // first, the reset would erase it, and the wait would run into its timeout.
    parameterEvent_.reset();
    parameterRequest_ = 1;
    platform::Event* events[] = {&parameterEvent_, &stopEvent_};
    if (platform::waitAny(events, parameterWaitMs) != 0) {
        // Without this the receive thread would poll for parameters for ever.
        parameterRequest_ = 0;
        return -2;
    }
    std::array<uint8_t, 6> head{};
    {
        std::lock_guard images(imageMutex_);
        // Only the six bytes needed are copied under the mutex, so the check and its messages run
        // without holding up the receive thread.
        std::memcpy(head.data(), memoryImage(parameterArea), head.size());
    }
    // Without the project's values the head's own pass, so that only its length is compared.
    int32_t version = swapIfReversed(platform::loadLittleEndian<int16_t>(head.data() + 4));
    int32_t deviceId = swapIfReversed(platform::loadLittleEndian<int16_t>(head.data() + 2));
    if (options_.host) {
        int32_t projectVersion = 0;
        int32_t projectDevice = 0;
        if (options_.host->getParamCheck(projectVersion, projectDevice)) {
            version = projectVersion;
            deviceId = projectDevice;
        }
        // checkParamHeader() reports to a RuntimeMessageSink; this adapter hands its message
        // numbers on to the host.
        struct HostMessages : RuntimeMessageSink {
            explicit HostMessages(DllConnectionHost& host) : host(host) {}
            void raiseMessage(int32_t number) override { host.raiseMessage(number, ""); }
            DllConnectionHost& host;
        } messages(*options_.host);
        // A header that does not match is reported by message only: the function still returns 0,
        // because the parameters themselves have arrived.
        checkParamHeader(head.data(), version, deviceId, messages);
    }
    return 0;
}

// --- Image sending ---------------------------------------------------------------------------

int32_t CDllConnection::sendImage(uint8_t command, const uint8_t* block, int area) {
    auto headShort = [&](int index) {
        const int16_t raw = platform::loadLittleEndian<int16_t>(block + 2 * index);
        return reversedOrder() ? swapShort(raw) : raw;
    };
    const int16_t blockLength = headShort(0);
    // While offline the block is kept in the image and -1 tells that nothing was sent. memmove is
    // needed because sendParameters() passes the image itself as the block.
    if (!online_.load()) {
        if (blockLength > 0) {
            std::lock_guard images(imageMutex_);
            std::memmove(memoryImage(area), block, static_cast<std::size_t>(blockLength));
        }
        return -1;
    }
    const bool system = area == systemArea;
    // The system head is three shorts. The others have a fourth, the alignment correction.
    const int headLength = system ? 6 : 8;
    struct Piece {
        int k;
        int length;
        int32_t from;
    };
    // Every controller's share is checked before the first piece goes out, so that a share that
    // lies outside the block sends nothing at all.
    std::vector<Piece> pieces;
    for (int k = 0; k < bus_.count(); ++k) {
        // The system block goes whole to every controller, with the length from its own first
        // short. Of the other areas each controller gets its own share, with length and place from
        // bus_.
        const int length = system ? blockLength : area == parameterArea ? bus_.paramLen(k) : bus_.procLen(k);
        const int32_t from = system ? 6 : area == parameterArea ? bus_.paramSendOffset(k) : bus_.processSendOffset(k);
        // A share shorter than its head means that the controller has none. It also keeps length -
        // headLength from being negative in the unsigned sum below.
        if (length < headLength) {
            continue;
        }
        // A share of 100 bytes with from = 8 and an 8-byte head takes the 92 bytes 8 to 99. The
        // limit is the size of an image, so the caller's block has to be that large.
        if (from < 0 ||
            static_cast<std::size_t>(from) + static_cast<std::size_t>(length - headLength) > memoryImageSize) {
            return -2;
        }
        pieces.push_back({k, length, from});
    }
    // Held until all pieces of all controllers are out, so the receive thread's polls cannot come
    // between two pieces.
    std::lock_guard guard(lock_);
    for (const Piece& piece : pieces) {
        std::vector<uint8_t> buffer(static_cast<std::size_t>(piece.length));
        // The head is built anew for each controller: its own length and alignment correction,
        // with the second and third short from the block. For the system area the loop below stops
        // before the fourth.
        int16_t head[4] = {
            static_cast<int16_t>(piece.length), headShort(1), headShort(2),
            static_cast<int16_t>(area == parameterArea ? bus_.paramAlignCorr(piece.k) : bus_.procAlignCorr(piece.k))};
        for (int i = 0; i < headLength / 2; ++i) {
            platform::storeLittleEndian(buffer.data() + 2 * i, reversedOrder() ? swapShort(head[i]) : head[i]);
        }
        std::memcpy(buffer.data() + headLength, block + piece.from,
                    buffer.size() - static_cast<std::size_t>(headLength));
        // Pieces are numbered from 0 for each controller, and after 255 the number starts again at
        // 0. The last piece is as long as what is left.
        int number = 0;
        for (std::size_t sent = 0; sent < buffer.size(); sent += maxFrameData, ++number) {
            const std::size_t n = std::min<std::size_t>(maxFrameData, buffer.size() - sent);
            if (library_->sendCommand(0, bus_.address(piece.k), command, number & 0xFF, buffer.data() + sent,
                                      static_cast<uint8_t>(n)) != 0) {
                // Pieces sent before this one may already have arrived, which is why
                // sendParameterBlock() stops trusting the image after -2.
                return -2;
            }
            pause(piecePauseMs);
        }
    }
    return 0;
}

void CDllConnection::parametersUnconfirmed() {
    // The controller may hold what was sent, or part of it, or not: the image is no longer known
    // to be its parameters. They read as no value until the fetch asked for here brings them.
    parametersFetched_ = false;
    parameterRequest_ = 1;
}

int32_t CDllConnection::sendParameterBlock(int16_t* block) {
    const int32_t result = sendImage(ctrcmd::parameterPiece, reinterpret_cast<const uint8_t*>(block), parameterArea);
    // -1 needs no such step: nothing was sent.
    if (result == -2) {
        parametersUnconfirmed();
    }
    // The system parameters follow every parameter block, even one that failed. Their result is
    // not passed on; the caller learns only how the parameters fared.
    sendSystemParameters(reinterpret_cast<char*>(memoryImage(systemArea)));
    return result;
}

int32_t CDllConnection::sendParameters() {
    return sendParameterBlock(reinterpret_cast<int16_t*>(memoryImage(parameterArea)));
}

int32_t CDllConnection::sendSystemParameters(char* block) {
    return sendImage(ctrcmd::systemParameterPiece, reinterpret_cast<const uint8_t*>(block), systemArea);
}

// Unlike a parameter block, a failed send only returns its code and asks for no new fetch.
int32_t CDllConnection::sendProcessData(char* block) {
    return sendImage(ctrcmd::processImagePiece, reinterpret_cast<const uint8_t*>(block), processArea);
}
