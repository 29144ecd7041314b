#pragma once

// The connection to one controller straight over a COM port, in the system's own serial frames. A
// reader thread polls the controller and keeps the status image (and, on request, the parameter
// image) current; parameter transfers, value writes, keys, C functions and the protocol go over the
// same line between two polls, under one line lock.
//
// Request: [n][command][sub][n data bytes][check], n at most 240, the check making the byte sum
// 0xAA; the controller acknowledges it with the byte 0xAA. Answer: [n][x][x][n data bytes][check],
// its byte sum 0xAA.

#include "common/link/CSerialInterface.h"
#include "common/values/TextWriting.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The controller's command numbers, which every connection kind sends.
namespace ctrcmd {
constexpr uint8_t start = 17;
constexpr uint8_t poll = 18;
constexpr uint8_t displayControl = 19;
constexpr uint8_t key = 20;
constexpr uint8_t protocolHeader = 22;
constexpr uint8_t protocolRecord = 23;
constexpr uint8_t readMemory = 26;
constexpr uint8_t callBackRequest = 39;
constexpr uint8_t identificationRequest = 40;
constexpr uint8_t password = 41;
constexpr uint8_t cFunction = 70;
constexpr uint8_t parameterPiece = 136;
constexpr uint8_t writeFlag = 137;
constexpr uint8_t writeOutput = 138;
constexpr uint8_t readDisplayMemory = 139;
constexpr uint8_t writeParameterValue = 143;
constexpr uint8_t burstStart = 144;
constexpr uint8_t writeProcessValue = 145;
constexpr uint8_t displayDescriptor = 146;
constexpr uint8_t versionBlock = 148;
constexpr uint8_t writeSystemValue = 149;
constexpr uint8_t systemParameterPiece = 150;
constexpr uint8_t pollWithParameters = 153;
constexpr uint8_t bigAnswerBlock = 165;
constexpr uint8_t processImagePiece = 167;
} // namespace ctrcmd

// The pauses and COM time-outs of the serial kind, in milliseconds, from section "General" of the
// project settings.
struct SerialTiming {
    int errorTime = 750;
    int responseTime = 15;
    int ctrResponseTime = 15;
    int delayBetweenRequests = 50;
    int readIntervalTimeout = 50;
    int readTotalTimeoutMultiplier = 20;
    int readTotalTimeoutConstant = 300;
    int writeTotalTimeoutMultiplier = 20;
    int writeTotalTimeoutConstant = 300;
    // Not a setting: the pause after a read that gave nothing or failed, before the next try.
    int retryPause = 100;
};

// The nine keys through `lookup` (section "General", key, default text), read as atoi does.
SerialTiming readSerialTiming(const std::function<std::string(const char* key, const char* defaultText)>& lookup);

struct SerialConnectionOptions {
    // 0 the first communication style, 1 the second.
    int comStyle = 1;
    // 1: the controller keeps numbers most significant byte first.
    int memoryFormat = 0;
    // 9600, anything else runs the line at 38400.
    int baudRate = 38400;
    // The display memory is read only for a graphic display.
    bool displayGraphic = false;
    SerialTiming timing;
    // The device of a port number.
    std::function<std::string(int)> devicePath;
    // The line under the port; null: the serial device that devicePath names.
    std::function<std::unique_ptr<SerialLine>()> line;
    // False: no reader thread; the owner drives the polls with pollCycle (the fuzz targets do).
    bool readerThread = true;
    // The numbered run-time messages; may be null.
    RuntimeMessageSink* messages = nullptr;
    // The text of a run-time message, for getErrorText.
    std::function<std::u16string(int32_t)> messageText;
    // A text of the dialog text table in the operator's language (canClose's reason); may be null.
    std::function<std::u16string(const char*)> dialogText;
    // The image lengths that struct.lst's head gives (inputs and outputs, flags, parameters); an
    // answer that announces more is dropped. Zero: only the image size limits.
    int ioLength = 0;
    int flagLength = 0;
    int paramLength = 0;
    // A line for the program's log, from any thread; may be null. It tells why a controller that
    // answers stays offline: its answers do not fit the lengths above.
    std::function<void(const std::string&)> logLine;
};

// What an exchange takes as its answer besides a right check byte: a data length its request
// allows and, where the answer has a known form, that form. An empty test takes anything.
struct SerialAnswerFit {
    std::function<bool(int length)> length;
    std::function<bool(const uint8_t* data, int length)> content;
    // The form is weak enough that noise may take it: only a frame the line ends with counts.
    bool endsTransmission = false;
};

class CSerialConnection : public CConnection, public CSerialInterface, public TextWriting {
public:
    static constexpr int maxFrameData = 240;
    // An answer frame's length byte allows this many data bytes.
    static constexpr int maxAnswerData = 255;
    static constexpr int maxMemoryChunk = 220;
    static constexpr int frameTries = 5;
    static constexpr int lengthTries = 3;
    // A memory read whose answers carry no data gives up after this many asks.
    static constexpr int emptyMemoryAnswers = 3;
    static constexpr uint32_t parameterWaitMs = 4000;
    static constexpr uint32_t keyReleaseMs = 10000;
    static constexpr int displayOffset = 0xF800;
    static constexpr int displayLength = 506;
    // What sendParameterBlock answers when a piece was not acknowledged, for a negative length, and
    // for a length beyond the project's parameters.
    static constexpr int32_t pieceFailed = -254;
    static constexpr int32_t negativeLength = -253;
    static constexpr int32_t lengthBeyondProject = -252;

    CSerialConnection(int port, SerialConnectionOptions options);
    // Stops the reader thread, waking its waits, and joins it before the port closes.
    ~CSerialConnection() override;

    // --- The CConnection slots ----------------------------------------------------------------

    void lock() override;
    void unlock() override;
    int32_t readString(const comm_element& element, char* out, int32_t length) override;
    void readValue(const comm_element& element, double& value) override;
    int32_t reserved6(int32_t first, int32_t second) override;
    int32_t writeString(const comm_element& element, const char* text) override;
    // A text parameter goes to the controller with its parameters, as a number does; the line
    // carries no other text: -1 for one.
    int32_t writeText(const comm_element& element, std::string_view bytes) override;
    // 0 written; -1 offline, without an offset, or when the controller did not acknowledge.
    int32_t writeValue(const comm_element& element, double value, std::string_view source) override;
    // Also raises, on the owner's thread, the messages of the reader thread.
    int32_t getOnlineState() override;
    int32_t supportsMode(int32_t mode) override { return mode == 1 ? 1 : 0; }
    bool getErrorText(std::u16string& text) override;
    bool canClose(std::u16string& reason) override;
    std::string getKind() override { return "SERIAL"; }
    void sendKey(int32_t code) override;
    bool readProtocolRecordPlain(const std::vector<comm_element>& elements, char* record) override;
    int32_t readParameters() override;
    int32_t sendParameterBlock(int16_t* block) override;
    int32_t sendParameters() override;
    void execCFunc(int32_t number) override;
    int32_t getProtocolKind() override;
    int32_t requestProtocol(int32_t record) override;
    intptr_t getComHandle() override { return portHandle(); }
    // Since the request went out whose answer the images hold; -1 before the first answer.
    int64_t valuesAgeMs() override;

    // --- The line -------------------------------------------------------------------------------

    // 0 acknowledged, -1 not (or more than 240 data bytes, which are not sent).
    int sendFrame(uint8_t command, uint8_t sub, const uint8_t* data, int n);
    // A reply to a frame can come this many times the time of one try late and still be taken for
    // the reply to a later one.
    static constexpr int lateReplyTries = 2;
    using AnswerFit = SerialAnswerFit;
    // The answer's data bytes into `buffer` (at least 255 bytes): their number, -1 on error, 0 when
    // the connection stops. Bytes in front of an answer that fits (noise on the line) are dropped
    // until one follows; behind noise, or when `fit.endsTransmission` asks it, a frame counts only
    // where the line goes quiet after it.
    int receiveAnswer(uint8_t* buffer, const AnswerFit& fit = {});
    // `length` bytes of memory `area` from `offset` into `buffer`: 0 or -1.
    int readMemory(uint8_t command, int area, int offset, int length, uint8_t* buffer);

    // One poll cycle now, as the reader thread runs it, for a connection without one.
    void pollCycle(bool parameterCycle);

    // The port could not be opened at the start, and has not been opened since.
    bool openFailed() const { return openFailed_.load(); }
    int flagOffset() const { return flagOffset_.load(); }
    int comStyle() const { return options_.comStyle; }
    // The poll cycles the reader thread has finished.
    uint64_t pollCycles() const { return cycles_.load(); }
    // Empty, or, while the controller's poll answers do not fit struct.lst's lengths, what came and
    // what the list expects.
    std::string answerMisfit() const;
    // Why the last parameter fetch, parameter send or write that failed did so.
    std::string lastFailure() const;

private:
    struct Address {
        int32_t offset = -1;
        std::optional<int> bit;
        double scale = 1.0;
    };
    // The scale behind the first ",", the offset, and for an element of size 1 a bit number.
    static Address parseAddress(const comm_element& element);

    void applyTimeouts();
    // The next byte of what the line is sending, or nothing when it paused longer than the read
    // interval.
    int readFollowingByte(uint8_t& byte);
    // Closes the port and opens its device again, with the line settings; false when it is not there.
    bool reopenPort();
    // Offline without a word: the port has told the operator why.
    void goOffline();
    // Offline because the controller stopped answering usably; told once, when the link was online.
    void linkLost();
    // A poll that the controller acknowledged without an answer the images could take: the link
    // stays online through a few, as through a few unacknowledged tries of one frame.
    void pollFailed();
    // Reads the rest of a frame that `first` begins; true when it is a whole answer (a late one).
    bool passLateAnswer(uint8_t first);
    // How long after its try a reply may still come.
    int replyTime() const;
    // After the tries of a request of `command` from `firstTry` to `lastTry`, `unanswered` of which
    // got no reply: the age of what was read, and the replies that may still come.
    void noteReply(uint8_t command, uint32_t firstTry, uint32_t lastTry, int unanswered);
    // Whether the controller answers `command` with a frame behind its acknowledge.
    static bool bringsAnswer(uint8_t command);
    // Replies given up on are no longer looked for once their time ran out five times over.
    void forgetStrayReplies();
    // Before a new request: reads the replies owed to earlier tries until they came or their time
    // ran out; a reply given up on leaves the link unsure of every acknowledge until a poll is
    // answered cleanly.
    void awaitOwedReplies();
    // An acknowledged request's answer did not come: it may still come.
    void noteAnswerOwed();
    // A poll cycle of its own, under the line lock, as often as a frame is tried until one brings
    // an answer the images took (with `withParameters`, the parameters); false when none did.
    bool pollNow(bool withParameters);
    // What a write leaves in the status image: `width` bytes at `offset` of area class `areaClass`
    // (0 from the image's start, 1 from the flag offset), the low bytes of `value` in the
    // controller's byte order; with a `mask`, only those bits, all set for a value other than 0.
    struct WrittenPlace {
        int16_t areaClass = 0;
        int32_t offset = 0;
        int width = 0;
        uint64_t value = 0;
        uint8_t mask = 0;
    };
    // Whether the status image holds what the write left.
    bool holdsWritten(const WrittenPlace& written) const;
    // The misfit of the answers to the parameter cycles since parameters last came; empty when
    // none was a whole answer that did not fit.
    std::string parameterMisfit() const;
    // Keeps the reason of the last request that failed, for lastFailure.
    void noteFailure(std::string reason);
    // Online, through a device that has not failed.
    bool linkUp() const;
    // The parameter image holds no value for a parameter not yet fetched from the controller.
    bool readsNoValue(const comm_element& element) const;
    void readerCycle(const platform::StopToken& stop);
    void pollOnce(bool parameterCycle, uint64_t cycle);
    // One poll; true when it brought the parameters.
    bool poll(bool parameterCycle, uint64_t cycle);
    // The forms a poll answer comes in: the second style's long answer with its head or its short
    // answer (the flag offset, three bytes, the status image), or the first style's status image.
    enum class AnswerForm { Long, Short, Plain };
    // The form of a poll answer that the project's images allow, and, once the controller has
    // answered, that is the form (and for a short or plain answer the length) it answers in.
    std::optional<AnswerForm> pollAnswerForm(const uint8_t* data, int n) const;
    // Whether some form allows an answer of `n` data bytes.
    bool pollAnswerLength(int n) const;
    // The answers a poll may bring, by pollAnswerForm.
    AnswerFit pollAnswerFit() const;
    // The poll answer in refusedAnswer_ set against the lengths of struct.lst; empty when there is
    // none or no lengths to hold it to.
    std::string describeMisfit() const;
    // Keeps the misfit of the last poll (empty: none), logging each new one once.
    void noteMisfit(std::string text);
    // The 16-bit number at `at` of a long answer's head, in the controller's byte order.
    int longAnswerNumber(const uint8_t* answer, int at) const;
    // False, leaving the images as they were, for an answer that does not fit them;
    // `parametersCame` tells whether it carried the parameters.
    bool takeAnswer(const uint8_t* answer, int n, bool parameterCycle, bool& parametersCame);
    // The status and parameter parts of a long answer, continued by further polls.
    bool readLongAnswer(const uint8_t* first, int n, int statusLength, int paramLength);
    // Pauses `ms`, or less when the connection stops; false when it stops.
    bool pause(int ms);
    bool stopping() const { return stop_.load(); }

    // The `width` bytes at `offset` of an area class: the status image (class 0), the status image
    // from the flag offset (1) or the parameter image (any other); null past the image.
    const uint8_t* areaPlace(int16_t areaClass, int32_t offset, std::size_t width) const;
    double readElement(const comm_element& element, const Address& address, int mode);
    // One word of a write command: 32 bits, or a double's 64.
    struct WriteWord {
        WriteWord(int32_t value) : narrow(value) {}
        explicit WriteWord(double value) : wide(value) {}
        int32_t narrow = 0;
        std::optional<double> wide;
    };
    // Command 137 or 138 with these words in the controller's order, under the line lock: 0, or
    // -1 when the controller did not acknowledge it. An acknowledge that may be a late reply to an
    // earlier request confirms nothing: the write is then confirmed when a poll shows `written`.
    int sendWrite(uint8_t command, const std::vector<WriteWord>& words, const WrittenPlace& written);
    // A parameter into the image, and the image to the controller.
    int writeParameter(const comm_element& element, const Address& address, double value);
    int writeParameterImage(const comm_element& element, const Address& address, double value);

    // One record of the plain protocol into the status image; false at the end or without answer.
    bool readPlainRecord();

    SerialConnectionOptions options_;
    std::atomic<bool> stop_{false};
    std::recursive_mutex lineLock_;
    // Held while an answer goes into the images and while a value is read from them, so that no
    // read sees half of one answer and half of the next.
    mutable std::mutex imageLock_;
    std::atomic<bool> protocolLock_{false};
    std::atomic<int32_t> online_{0};
    // Polls in a row that were acknowledged but brought no usable answer.
    int failedPolls_ = 0;
    // The data of the whole frame that the last receiveAnswer began with and did not take.
    std::vector<uint8_t> refusedAnswer_;
    mutable std::mutex misfitLock_;
    std::string misfit_;
    // The misfit logged last: a controller that keeps answering so is logged once.
    std::string loggedMisfit_;
    // The form and length (0 for a long answer) of the controller's answers, from its first answer
    // taken; forgotten when the link goes offline. Only the reader's exchanges, under the line lock.
    std::optional<std::pair<AnswerForm, int>> answerForm_;
    // Parameter cycles of the pending request that brought no parameters.
    int failedParameterCycles_ = 0;
    // A failed parameter cycle is tried again after the next plain poll.
    bool parameterRetryDue_ = false;
    // The request's cycles are used up: readParameters answers at once.
    std::atomic<bool> parameterFetchFailed_{false};
    // The parameter image holds the controller's parameters, fetched since the line last came up.
    std::atomic<bool> parametersFetched_{false};
    // When the request went out that the last poll answer in the images answers (the clock's tick).
    std::atomic<uint32_t> lastAnswerTick_{0};
    // When the request went out that the last acknowledge read answers: the first try of its
    // frame, or the earliest try of a reply given up on.
    uint32_t requestTick_ = 0;
    // The first try of the last frame sent.
    uint32_t ownFirstTry_ = 0;
    // False when the last acknowledge read may be a late reply to an earlier request: what follows
    // it is of no age that can be told.
    bool replyAgeKnown_ = true;
    // Replies to tries of the last request that did not come, the first of those tries, whether
    // they carry answers, and when they are given up on.
    int owedReplies_ = 0;
    uint32_t owedSince_ = 0;
    bool owedAnswers_ = false;
    // An answer behind an acknowledge did not come and may still come.
    bool answerOwed_ = false;
    uint32_t lateRepliesUntil_ = 0;
    // The last poll's answer went into the images.
    bool answerTaken_ = false;
    // A reply was given up on and may still come: until a poll is answered cleanly (or the time
    // runs out), an acknowledge names no request and an answer is as old as the earliest try given
    // up on. Where such a reply carries an answer, the clean answer may be that one, and keeps
    // that age.
    bool strayReplies_ = false;
    bool strayAnswers_ = false;
    uint32_t strayRepliesSince_ = 0;
    uint32_t strayRepliesUntil_ = 0;
    // The last receiveAnswer found an acknowledge in front of its answer.
    bool acknowledgeBeforeAnswer_ = false;
    // The reason of the last request that failed (under misfitLock_).
    std::string failure_;
    // The misfit of the last parameter cycle's answer, until one brings the parameters (under
    // misfitLock_).
    std::string parameterMisfit_;
    std::atomic<bool> answered_{false};
    // The link has been online before: a later link-up is a return.
    bool linkWasUp_ = false;
    std::atomic<bool> openFailed_{false};
    // Why the port did not open at the start; the reader thread's later tries do not touch it.
    std::string startError_;
    int port_;
    std::atomic<int> flagOffset_{0};
    platform::Event parameterRequest_{platform::Event::Reset::Manual};
    platform::Event parameterDone_{platform::Event::Reset::Manual};
    platform::Event stopEvent_{platform::Event::Reset::Manual};
    // 0, or the tick at which the display control is released.
    std::atomic<uint32_t> keyReleaseTime_{0};
    std::atomic<uint64_t> cycles_{0};

    // The plain-protocol reader.
    struct PlainProtocol {
        bool restart = true;
        int32_t recordNumber = 0;
        std::array<uint8_t, 8> blockLengths{};
        int32_t delivered = 0;
        std::array<uint8_t, 256> savedStatus{};
        int32_t previousTime = -1;
        int32_t repeats = 0;
        float base34 = -1.0F;
        float base40 = -1.0F;
    } plain_;

    platform::Thread reader_;
};
