/*
 * Connects a controller library's connection to its surroundings: questions go to the plug-in
 * library's exports or to callbacks that the creator handed in. A callback left empty has a
 * fallback, so the host also works without any. The factory at the end builds a connection that
 * carries its own host, and the caller therefore has only one object to own.
 */
#include "common/PlugInDllConnectionHost.h"

#include "common/PlugInAnswers.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Codec.h"

PlugInDllConnectionHost::PlugInDllConnectionHost(MessageSink messages, std::function<void(int32_t)> post,
                                                 std::function<bool()> keyLocked,
                                                 std::function<std::u16string(std::string_view)> menuText)
    : messages_(std::move(messages)), post_(std::move(post)), keyLocked_(std::move(keyLocked)),
      menuText_(std::move(menuText)) {}

void PlugInDllConnectionHost::raiseMessage(int32_t number, const std::string& text) {
    if (messages_) {
        // A sink that is given takes the place of the plug-in entirely, and it also receives
        // messages whose added text is empty.
        messages_(number, text);
    } else if (text.empty()) {
        piRuntimeMessage(number);
    } else {
        piRuntimeMessage(number, text.c_str());
    }
}

std::u16string PlugInDllConnectionHost::messageText(int32_t number) {
    std::u16string text;
    piGetMessageText(number, text, nullptr, nullptr);
    return text;
}

void PlugInDllConnectionHost::postMainWindowMessage(int32_t message) {
    if (post_) {
        post_(message);
    }
}

bool PlugInDllConnectionHost::keyLocked() {
    // The first test is needed because calling an empty std::function throws; without a callback
    // the answer is false.
    return keyLocked_ && keyLocked_();
}

// Finds out which of the two values the project defines by filling both with a marker and looking
// for what has changed. If the plug-in sets the version to 3 and leaves the device alone, the
// caller gets 3, 0 and true. If it sets neither, the result is false and both variables still hold
// INT32_MIN, so a caller must check the result before using them.
bool PlugInDllConnectionHost::getParamCheck(int32_t& version, int32_t& deviceId) {
    // A project without defines leaves both as they are; one define it leaves out is taken as the
    // parameter files take it.
    constexpr int32_t untouched = INT32_MIN;
    version = untouched;
    deviceId = untouched;
    PlugInAnswers().getParamCheck(version, deviceId);
    const bool given = version != untouched || deviceId != untouched;
    if (given) {
        version = version == untouched ? 0 : version;
        deviceId = deviceId == untouched ? 0 : deviceId;
    }
    return given;
}

std::u16string PlugInDllConnectionHost::menuText(std::string_view key) {
    // Without a lookup the key itself becomes the text, read as Windows-1252.
    return menuText_ ? menuText_(key) : platform::windows1252ToUtf16(std::string(key));
}

int PlugInDllConnectionHost::displayOrientation() {
    return piGetDispOrientation();
}

void PlugInDllConnectionHost::clearDisplay() {
    piClearDisplay();
}

void PlugInDllConnectionHost::setDisplayText(int column, int row, const std::string& text, int width, int lines) {
    // The export takes shorts, so positions and sizes must lie within -32768 to 32767 to arrive
    // unchanged.
    piSetDisplaytext(static_cast<short>(column), static_cast<short>(row), text.c_str(), static_cast<short>(width),
                     static_cast<short>(lines));
}

void PlugInDllConnectionHost::setDisplayPixel(int x, int y) {
    piSetDisplayPixel(static_cast<short>(x), static_cast<short>(y));
}

DllConnectionOptions plugInLibraryOptions(const struct_header& head) {
    // The exports are read once, here; a later change of language or rate does not reach options
    // already made.
    DllConnectionOptions options;
    options.controllers = head;
    options.memoryFormat = piGetMemoryFormat();
    options.language = piGetLanguage();
    options.acquisitionRateMs = piGetAcqRate();
    return options;
}

namespace {

// The host first, so that it outlives the connection that asks it.
struct OwnHost {
    OwnHost(PlugInDllConnectionHost::MessageSink messages, std::function<void(int32_t)> post,
            std::function<bool()> keyLocked)
        : host(std::move(messages), std::move(post), std::move(keyLocked)) {}
    PlugInDllConnectionHost host;
};

// The host sits in a base class because C++ builds bases before members and in the order listed.
// As a member it would not exist yet when CDllConnection's constructor receives its address.
class PlugInLibraryConnection : private OwnHost, public CDllConnection {
public:
    PlugInLibraryConnection(const std::string& libraryName, DllConnectionOptions options,
                            PlugInDllConnectionHost::MessageSink messages, std::function<void(int32_t)> post,
                            std::function<bool()> keyLocked)
        : OwnHost(std::move(messages), std::move(post), std::move(keyLocked)),
          CDllConnection(libraryName, withHost(std::move(options), host)) {}

private:
    // Static, since it runs while the arguments for the CDllConnection base are still being
    // formed. It replaces any host the caller had put into the options.
    static DllConnectionOptions withHost(DllConnectionOptions options, DllConnectionHost& host) {
        options.host = &host;
        return options;
    }
};

} // namespace

std::unique_ptr<CDllConnection> makePlugInLibraryConnection(const std::string& libraryName,
                                                            DllConnectionOptions options,
                                                            PlugInDllConnectionHost::MessageSink messages,
                                                            std::function<void(int32_t)> post,
                                                            std::function<bool()> keyLocked) {
    return std::make_unique<PlugInLibraryConnection>(libraryName, std::move(options), std::move(messages),
                                                     std::move(post), std::move(keyLocked));
}
