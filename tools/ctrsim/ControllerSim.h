#pragma once

// A simulated controller on a pseudo-terminal: it speaks the controller's side of the connection
// library's frames, or of the serial connection's own. The connection opens devicePath() like a
// serial port; the simulator reads the request frames from the other side and answers each with
// whatever its handler returns, so that tests can script acknowledges, answers, silence, garbage,
// wrong check bytes and bursts.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ctrsim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t acknowledge = 0xAA;
constexpr uint8_t refusal = 0x55;

// How requests are framed: the connection library's [len][dst][src][cmd1][cmd2][data][check], or
// the serial connection's [len][command][sub][data][check] (its command and sub-command arrive as
// cmd1 and cmd2, dst and src stay 0).
enum class Framing { Library, Serial };

// One request frame as it arrived: [len][dst][src][cmd1][cmd2][data × len][check].
struct Request {
    uint8_t length = 0;
    uint8_t dst = 0;
    uint8_t src = 0;
    uint8_t cmd1 = 0;
    uint8_t cmd2 = 0;
    Bytes data;
    bool checkOk = false; // the byte sum of the frame is 0xAA
    Bytes frame;
};

// An answer frame: [anz][dst][src][cmd1][cmd2]([ext][burst id])[data][check].
struct Answer {
    uint8_t dst = 0;
    uint8_t src = 0;
    uint8_t cmd1 = 0;
    uint8_t cmd2 = 0;
    std::optional<uint8_t> extInfoTypes; // sent when cmd2 has bit 7 set
    std::optional<uint8_t> burstBlockId; // sent when extInfoTypes has bit 0 set
    Bytes data;
    std::optional<uint8_t> lengthByte;   // in place of the data's length
    uint8_t checkError = 0;              // added to the right check byte
    std::optional<std::size_t> cutAfter; // only this many bytes of the frame are sent
};
Bytes encode(const Answer& answer);

// A burst block: 80 80 80 80, size (16 bit, little-endian), data, check byte over the data.
Bytes burstBlock(const Bytes& data, uint8_t checkError = 0);
// The block of size 0 that ends a burst.
Bytes burstEnd();
// A size field without data, e.g. one above the limit.
Bytes burstHead(uint16_t size);

Bytes concat(std::initializer_list<Bytes> parts);

using Handler = std::function<Bytes(const Request&)>;

// A block request that the controller answers with fewer bytes than asked for: the first `times`
// requests of block `block` get `missing` bytes less, later ones the whole block.
struct ShortBlock {
    uint8_t block = 0;
    std::size_t missing = 1;
    int times = 1;
};

// Acknowledges every request whose check byte is right and refuses the others with 0x55. A
// request with `bigAnswerCommand` as cmd1 is a block request (cmd2 = block number, one data byte
// = length): it is answered with that part of `memory`, 240 bytes per block, cut as
// `shortBlocks` says.
Handler standardController(Bytes memory = {}, uint8_t bigAnswerCommand = 165, std::vector<ShortBlock> shortBlocks = {});

// How many milliseconds the controller is busy with a request before it replies. It reads no
// further request meanwhile, so that a repeated request is answered only after the one before.
using Delay = std::function<int(const Request&)>;

// Replies `responseMs` after each request, and `lateMs` after a request with command `cmd1`
// that is not a repeat of the request before it: one request of a polling sequence acknowledged
// late, however often the sequence runs.
Delay lateAcknowledge(uint8_t cmd1, int lateMs, int responseMs = 0);

// What goes wrong on the line for the replies to a command: a byte dropped from the reply, one
// byte changed, the acknowledge or the answer after it sent `lateMs` late, or noise bytes before
// it; or the whole reply held `lateMs` by a relay while the requests behind it are answered at
// once (a relayed reply overtaken by later ones); or the request itself lost on its way (ignored: the controller neither takes nor
// acknowledges it). Each fault hits the next `count` requests with command `cmd1`, once `after` requests with
// that command went by unharmed: a line that fails for a while after it worked.
// With `every`, only one request in that many is hit.
// A forged answer is noise that looks like an answer: a serial frame of `forgedLength` data bytes,
// `forgedHead` and random bytes, with a right check byte, behind the acknowledge and in front of
// the answer (behind `noiseBytes` random bytes).
struct Fault {
    enum class Kind { Drop, Garble, LateAcknowledge, LateAnswer, LateRelayed, Noise, Forge, Ignore };
    Kind kind = Kind::Drop;
    uint8_t cmd1 = 0;
    int count = 1;
    int lateMs = 1000;
    int after = 0;
    // Noise: 0 puts four fixed bytes before the reply; more puts that many random bytes behind
    // the acknowledge, in front of the answer.
    int noiseBytes = 0;
    Bytes forgedHead{};
    std::size_t forgedLength = 0;
    // Hits only every `every`-th request of those it would hit (a line that fails now and then);
    // `passed` counts them.
    int every = 1;
    int passed = 0;
};
// "drop", "garble", "late-ack", "late-answer", "late-relay", "noise", "forge" or "ignore"; nothing
// for another name.
std::optional<Fault::Kind> faultKind(const std::string& name);

class ModemFront;

class Controller {
public:
    explicit Controller(Handler handler = standardController(), Framing framing = Framing::Library);
    // Stops the simulator's thread and closes the pseudo-terminal.
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // The device to open: a path that exists only while this controller lives, so that a
    // program still trying to open it again after the controller went never reaches another
    // simulator's terminal that was given the same number meanwhile. Empty when no
    // pseudo-terminal could be made.
    const std::string& devicePath() const { return devicePath_; }
    // The terminal's own name, e.g. /dev/pts/7, as a user maps it.
    const std::string& terminalName() const { return terminalName_; }

    void setHandler(Handler handler);
    // The three raw bytes "LIV" that a burst reader writes while a burst is silent are no frame (a
    // frame from the program never has source 0x56): they go to this handler, whose bytes are sent.
    void setAliveHandler(std::function<Bytes()> handler);
    void setDelay(Delay delay);
    // The next requests get these replies, one each, before the handler is asked again.
    void queueReply(Bytes reply);
    void addFault(const Fault& fault);
    // Sends bytes unasked, e.g. burst blocks.
    void send(const Bytes& bytes);
    // Puts a modem in front: the line's bytes reach the controller only while it is connected.
    // Set before the program talks on the line.
    void setModemFront(std::shared_ptr<ModemFront> modem);

    // A pulled cable: while down, what the program sends is lost and nothing comes back (no
    // acknowledge, no answer, no unasked bytes); the terminal stays open, as a serial port with
    // nothing plugged in does. Plugged back in, the next whole request is answered as before.
    void setLineDown(bool down) { lineDown_ = down; }
    bool lineDown() const { return lineDown_.load(); }

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // Waits until at least `count` requests arrived; false when `timeoutMs` passed first.
    bool waitForRequests(std::size_t count, int timeoutMs) const;
    void clearRequests();

    // Bytes that crossed the line in each direction.
    std::size_t bytesReceived() const { return bytesReceived_.load(); }
    std::size_t bytesSent() const { return bytesSent_.load(); }

private:
    void run();
    void takeFrames(Bytes& pending);
    // The reply as the faults for its request change it; `lateMs` and `splitAt` tell when and
    // where its bytes are held back, `relayed` that they are held without holding up the line.
    Bytes applyFaults(const Request& request, Bytes reply, int& lateMs, std::size_t& splitAt, bool& relayed);
    // Sends the relayed replies that are due; the milliseconds until the next one, or -1.
    int sendDueReplies();
    // True when a fault loses this request before the controller sees it (under mutex_).
    bool lostOnTheWay(const Request& request);
    void writeAll(const Bytes& bytes);
    // False when the simulator is stopped meanwhile.
    bool waitBusy(int ms) const;
    void closeTerminal();

    int master_ = -1;
    int slave_ = -1;
    int stopFd_ = -1;
    std::string devicePath_;
    std::string terminalName_;

    mutable std::mutex mutex_;
    mutable std::condition_variable requestArrived_;
    Handler handler_;
    std::function<Bytes()> aliveHandler_;
    Delay delay_;
    Framing framing_;
    std::vector<Fault> faults_;
    // The random noise, the same in every run.
    std::mt19937 noise_{109};
    std::deque<Bytes> queuedReplies_;
    // Replies a relay holds, by the time they go out (touched only by the simulator's thread).
    std::multimap<std::chrono::steady_clock::time_point, Bytes> relayedReplies_;
    std::vector<Request> requests_;
    std::shared_ptr<ModemFront> modem_;
    std::mutex writeMutex_;
    std::atomic<std::size_t> bytesReceived_{0};
    std::atomic<std::size_t> bytesSent_{0};
    std::atomic<bool> lineDown_{false};
    std::thread thread_;
};

} // namespace ctrsim
