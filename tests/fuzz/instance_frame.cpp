// A frame read from the user's socket: a hand-over from another start of the program, or an outside
// program's message.

#include "FuzzTarget.h"

#include "common/app/start/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string frame(fuzz::bytesOf(data, size));
    const std::optional<std::vector<std::string>> arguments = handover::decode(frame);
    if (arguments) {
        // What was taken is what the sender built.
        fuzz::check(handover::encode(*arguments) == frame, "a frame that does not rebuild");
    }
    if (const std::optional<outside::Message> message = outside::decode(frame)) {
        fuzz::check(outside::encode(*message) == frame, "an outside message that does not rebuild");
    }
    return 0;
}
