#pragma once

// One running program per user. The first start holds the lock file "common.lock" in the user's
// private run-time folder and listens on "common.sock" beside it; a second start finds the lock
// taken and, when it names a recording, hands its command line over that socket. The peer's user
// id is checked on both sides; the clipboard is never used.
//
// A hand-over is one frame: the type 1035 and the payload's length, each 4 bytes little-endian,
// then the arguments as UTF-8, each followed by a NUL byte. A frame of another type, another
// length than it says, more than 64 KiB of payload or text that is not UTF-8 is dropped.

#include "common/app/start/StartSteps.h"
#include "platform/LocalServer.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace handover {
constexpr uint32_t frameType = 1035;
constexpr std::size_t maxPayload = 64 * 1024;
constexpr std::size_t headerSize = 8;

// None when the arguments do not fit into one frame.
std::optional<std::string> encode(const std::vector<std::string>& arguments);
std::optional<std::vector<std::string>> decode(std::string_view frame);
// The arguments with the recording's name (behind "/REC_FILE=", quoted or not) made absolute from
// `folder`, where the start that names it was made: the running instance works in another.
std::vector<std::string> withAbsoluteRecording(std::vector<std::string> arguments, const std::filesystem::path& folder);
} // namespace handover

// Outside programs of the same user reach the running program over the same socket, with frames of
// their own types and the same head: 1037 steps the simulation (a payload of 4 bytes, the step
// count little-endian), 1038 fetches the step's data and 1078 writes the current values into the
// measurement file (no payload each), 1 opens a stimulation sequence (the file's path as UTF-8, at
// most 4096 bytes). Frames of other types or lengths are dropped.
namespace outside {
constexpr uint32_t sequenceFile = 1;
constexpr uint32_t nextStep = 1037;
constexpr uint32_t stepData = 1038;
constexpr uint32_t measurementRecord = 1078;
constexpr std::size_t maxPath = 4096;

struct Message {
    uint32_t type = 0;
    uint32_t steps = 0;
    std::string path;
    bool operator==(const Message&) const = default;
};

std::optional<Message> decode(std::string_view frame);
std::string encode(const Message& message);
} // namespace outside

// What the first instance hears on its socket, told on the listener's own thread: the receiver
// passes each on to the UI thread itself.
class InstanceListener {
public:
    virtual ~InstanceListener() = default;
    // The arguments of a valid hand-over.
    virtual void argumentsHandedOver(std::vector<std::string> arguments) = 0;
    virtual void outsideMessageArrived(outside::Message message) = 0;
};

class SingleInstance {
public:
    enum class Role {
        // This process holds the lock: it is the one instance.
        First,
        // Another process holds it.
        Second,
        // No private folder or lock file could be had: the process runs without the rule.
        Unchecked,
    };
    static constexpr const char* lockName = "common.lock";
    static constexpr const char* socketName = "common.sock";

    // Takes the lock in `folder` (by default the private run-time folder).
    explicit SingleInstance(std::optional<std::filesystem::path> folder = platform::privateRuntimeFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role role() const { return role_; }

    // First instance: listens on a thread of its own and tells `listener`, which outlives the
    // instance's thread, what it hears. Answers why it cannot listen, empty when it does.
    std::string listen(InstanceListener& listener);
    // Ends the listening thread: the listener is told nothing more. The lock stays held.
    void stopListening();
    // Second instance: sends the arguments to the first, trying for about ten seconds while the
    // first is still starting. Answers why nothing was sent, empty when it was.
    std::string handOver(const std::vector<std::string>& arguments);

private:
    std::optional<std::filesystem::path> folder_;
    std::unique_ptr<platform::FileLock> lock_;
    Role role_ = Role::Unchecked;
    std::unique_ptr<platform::LocalListener> listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The rule as the start asks it: a second start hands a command line that names a recording to
// the first and ends; any other second start is refused.
class SingleInstanceGate : public InstanceGate {
public:
    explicit SingleInstanceGate(std::optional<std::filesystem::path> folder = platform::privateRuntimeFolder())
        : instance_(std::move(folder)) {}
    Outcome check(const CommandLine& commandLine) override;
    SingleInstance& instance() { return instance_; }

private:
    SingleInstance instance_;
};
