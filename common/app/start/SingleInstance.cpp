/*
 * Finds out through a lock file in a given folder whether another instance is running, and lets a
 * second instance pass its command line to the first over a socket in the same folder. A frame is
 * a type and a payload length, four bytes each with the low byte first, then the payload. Argument
 * hand-overs and the outside messages share the socket and are told apart by type. The first
 * instance receives on its own thread; the gate at the end turns the role and the outcome of a
 * hand-over into the decision about this start.
 */
#include "common/app/start/SingleInstance.h"

#include "platform/Codec.h"

#include <chrono>

namespace handover {

// Shifting makes the byte order independent of the machine: 258 becomes the bytes 2, 1, 0, 0.
void putLittleEndian(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Needs at least four bytes and does not check; the decoders compare the frame with the header
// size first. It starts at the highest byte: 2, 1, 0, 0 gives 1 and then 1 * 256 + 2 = 258. The
// cast to uint8_t keeps bytes from 0x80 up from being extended with their sign.
uint32_t takeLittleEndian(std::string_view bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

// Ends each argument with a null character, so "a" and "bc" make a payload of 5 bytes and empty
// arguments survive. Returns nothing when the arguments cannot be carried.
std::optional<std::string> encode(const std::vector<std::string>& arguments) {
    std::string payload;
    for (const std::string& argument : arguments) {
        // A null inside an argument would split it in two at the receiver.
        if (argument.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        payload += argument;
        payload.push_back('\0');
    }
    if (payload.size() > maxPayload) {
        return std::nullopt;
    }
    std::string frame;
    putLittleEndian(frame, frameType);
    putLittleEndian(frame, static_cast<uint32_t>(payload.size()));
    return frame + payload;
}

std::optional<std::vector<std::string>> decode(std::string_view frame) {
    if (frame.size() < headerSize || takeLittleEndian(frame.substr(0, 4)) != frameType) {
        return std::nullopt;
    }
    const uint32_t length = takeLittleEndian(frame.substr(4, 4));
    const std::string_view payload = frame.substr(headerSize);
    // The length must match exactly, so a cut-off frame or one with extra bytes is refused. The
    // closing null is what guarantees that the search in the loop below finds an end each time.
    if (length > maxPayload || payload.size() != length || (!payload.empty() && payload.back() != '\0') ||
        platform::firstInvalidUtf8(payload)) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    // For "a" and "bc" the ends are found at 1 and 4, so the starts are 0, 2 and finally 5, the
    // payload's size, where the loop stops.
    std::size_t start = 0;
    while (start < payload.size()) {
        const std::size_t end = payload.find('\0', start);
        arguments.emplace_back(payload.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The receiving instance may have another current folder, so a relative recording name is resolved
// against the sender's. In /data, "/REC_FILE=run.rec" becomes "/REC_FILE=/data/run.rec". Only the
// first such argument is looked at.
std::vector<std::string> withAbsoluteRecording(std::vector<std::string> arguments,
                                               const std::filesystem::path& folder) {
    static constexpr std::string_view recordingSwitch = "/REC_FILE=";
    for (std::string& argument : arguments) {
        if (!argument.starts_with(recordingSwitch)) {
            continue;
        }
        std::string_view name = std::string_view(argument).substr(recordingSwitch.size());
        // Only the opening quote is taken off, so that the path can be judged, and put back
        // afterwards. A closing quote stays at the end of the name throughout.
        const bool quoted = name.starts_with('"');
        if (quoted) {
            name.remove_prefix(1);
        }
        if (!name.empty() && !std::filesystem::path(name).is_absolute()) {
            argument = std::string(recordingSwitch) + (quoted ? "\"" : "") + (folder / name).string();
        }
        break;
    }
    return arguments;
}

} // namespace handover

namespace outside {

// Accepts a frame only when its payload fits its type: four bytes for a step count, none for the
// two plain requests, a path in valid UTF-8 without nulls for a sequence file. Unknown types give
// nothing.
std::optional<Message> decode(std::string_view frame) {
    if (frame.size() < handover::headerSize) {
        return std::nullopt;
    }
    Message message;
    message.type = handover::takeLittleEndian(frame.substr(0, 4));
    const uint32_t length = handover::takeLittleEndian(frame.substr(4, 4));
    const std::string_view payload = frame.substr(handover::headerSize);
    if (payload.size() != length) {
        return std::nullopt;
    }
    switch (message.type) {
    case nextStep:
        if (length != 4) {
            return std::nullopt;
        }
        message.steps = handover::takeLittleEndian(payload);
        return message;
    case stepData:
    case measurementRecord:
        if (length != 0) {
            return std::nullopt;
        }
        return message;
    case sequenceFile:
        if (length == 0 || length > maxPath || payload.find('\0') != std::string_view::npos ||
            platform::firstInvalidUtf8(payload)) {
            return std::nullopt;
        }
        message.path = std::string(payload);
        return message;
    default:
        return std::nullopt;
    }
}

// Writes the payload without checking it; an empty or overlong path is refused only by decode.
std::string encode(const Message& message) {
    std::string payload;
    if (message.type == nextStep) {
        handover::putLittleEndian(payload, message.steps);
    } else if (message.type == sequenceFile) {
        payload = message.path;
    }
    std::string frame;
    handover::putLittleEndian(frame, message.type);
    handover::putLittleEndian(frame, static_cast<uint32_t>(payload.size()));
    return frame + payload;
}

} // namespace outside

SingleInstance::SingleInstance(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {
    if (!folder_) {
        return;
    }
    lock_ = platform::FileLock::tryLock(*folder_ / lockName);
    if (lock_) {
        role_ = Role::First;
    } else {
        std::error_code ec;
        // A lock that fails although its file exists means another instance holds it. Without the
        // file, or when the query itself fails, nothing can be said about other instances.
        role_ = std::filesystem::exists(*folder_ / lockName, ec) ? Role::Second : Role::Unchecked;
    }
}

SingleInstance::~SingleInstance() {
    stopListening();
}

// The flag has to be set before the join, or the thread would not leave its loop. May be called
// repeatedly or without a listen before it; once it returns, the listener is no longer called.
void SingleInstance::stopListening() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Returns an empty string on success, otherwise the reason. The listener is called on the
// receiving thread and must live until stopListening has returned.
std::string SingleInstance::listen(InstanceListener& listener) {
    if (role_ != Role::First) {
        return "not the first instance";
    }
    std::string error;
    listener_ = platform::LocalListener::listenAt(*folder_ / socketName, error);
    if (!listener_) {
        return error;
    }
    thread_ = std::thread([this, &listener] {
        while (!stop_) {
            // Short waits, so that the end of the program is never kept waiting long.
            const std::optional<std::string> frame =
                listener_->acceptMessage(handover::headerSize + handover::maxPayload, 200, 2000);
            if (!frame) {
                continue;
            }
            // A frame of another type fails the first decoding and goes on to the second; one that
            // fits neither is dropped without an answer.
            if (std::optional<std::vector<std::string>> arguments = handover::decode(*frame)) {
                listener.argumentsHandedOver(std::move(*arguments));
            } else if (std::optional<outside::Message> message = outside::decode(*frame)) {
                listener.outsideMessageArrived(std::move(*message));
            }
        }
    });
    return {};
}

std::string SingleInstance::handOver(const std::vector<std::string>& arguments) {
    if (role_ != Role::Second) {
        return "no other instance";
    }
    const std::optional<std::string> frame = handover::encode(arguments);
    if (!frame) {
        return "the command line does not fit into a hand-over";
    }
    std::string error;
    // The first instance takes the lock before it opens its socket, so an early attempt can fail
    // although it is starting normally. 100 attempts with 100 ms between them allow about 10
    // seconds plus the time of the sends; then the last error is returned.
    for (int attempt = 0; attempt < 100; ++attempt) {
        error = platform::sendToSocketAt(*folder_ / socketName, *frame);
        if (error.empty()) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return error;
}

InstanceGate::Outcome SingleInstanceGate::check(const CommandLine& commandLine) {
    // An instance that could not check counts as alone, just like the first, so a folder without a
    // usable lock does not stop the program from starting.
    if (instance_.role() != SingleInstance::Role::Second) {
        return Outcome::Alone;
    }
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    // Only a command line that names a recording is handed over; without one, or when the
    // hand-over fails, this start is refused.
    if (commandLine.recordingArgument() &&
        instance_.handOver(handover::withAbsoluteRecording(commandLine.arguments(), here)).empty()) {
        return Outcome::HandedOver;
    }
    return Outcome::Refused;
}
