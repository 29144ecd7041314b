/*
 * Passes the questions of a library connection on to one of two places. Messages, main-window
 * posts, the key lock, menu texts and the current language go to a replaceable LibraryHostAnswers;
 * message texts, the parameter check and the emulated display go straight to the plug-in's
 * exports. The factory at the end builds a connection that carries its own host, so the caller has
 * no host to keep alive.
 */
#include "common/setup/PlugInDllConnectionHost.h"

#include "common/setup/PlugInAnswers.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Codec.h"

void PlugInOwnAnswers::raiseMessage(int32_t number, const std::string& text) {
    if (text.empty()) {
        piRuntimeMessage(number);
    } else {
        piRuntimeMessage(number, text.c_str());
    }
}

std::u16string PlugInOwnAnswers::menuText(std::string_view key) {
    // The key itself comes back, its bytes read as Windows-1252; no table is searched.
    return platform::windows1252ToUtf16(std::string(key));
}

int PlugInOwnAnswers::language() {
    return piGetLanguage();
}

// Null is replaced here because the forwarding methods use answers_ without checking it.
PlugInDllConnectionHost::PlugInDllConnectionHost(std::unique_ptr<LibraryHostAnswers> answers)
    : answers_(answers ? std::move(answers) : std::make_unique<PlugInOwnAnswers>()) {}

void PlugInDllConnectionHost::raiseMessage(int32_t number, const std::string& text) {
    answers_->raiseMessage(number, text);
}

std::u16string PlugInDllConnectionHost::messageText(int32_t number) {
    std::u16string text;
    piGetMessageText(number, text, nullptr, nullptr);
    return text;
}

void PlugInDllConnectionHost::postMainWindowMessage(int32_t message) {
    answers_->postMainWindowMessage(message);
}

bool PlugInDllConnectionHost::keyLocked() {
    return answers_->keyLocked();
}

bool PlugInDllConnectionHost::getParamCheck(int32_t& version, int32_t& deviceId) {
    // A project without defines leaves both as they are; one define it leaves out is taken as the
    // parameter files take it.
    constexpr int32_t untouched = INT32_MIN;
    // INT32_MIN marks a value the model did not define, since getParamCheck leaves such an
    // argument alone. With only a version of 3 defined, the result is true with version 3 and
    // device id 0; with neither, it is false and both arguments hold INT32_MIN.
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
    return answers_->menuText(key);
}

int PlugInDllConnectionHost::currentLanguage() {
    return answers_->language();
}

int PlugInDllConnectionHost::displayOrientation() {
    return piGetDispOrientation();
}

void PlugInDllConnectionHost::clearDisplay() {
    piClearDisplay();
}

void PlugInDllConnectionHost::setDisplayText(int column, int row, const std::string& text, int width, int lines) {
    // The export takes shorts, so positions and sizes must fit into 16 bits.
    piSetDisplaytext(static_cast<short>(column), static_cast<short>(row), text.c_str(), static_cast<short>(width),
                     static_cast<short>(lines));
}

void PlugInDllConnectionHost::setDisplayPixel(int x, int y) {
    piSetDisplayPixel(static_cast<short>(x), static_cast<short>(y));
}

// The host is not set here; withHost adds it when the connection is built. The language is the
// value at this moment, whereas currentLanguage asks again at each call.
DllConnectionOptions plugInLibraryOptions(const struct_header& head) {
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
    explicit OwnHost(std::unique_ptr<LibraryHostAnswers> answers) : host(std::move(answers)) {}
    PlugInDllConnectionHost host;
};

// OwnHost is a base and not a member because bases are built in the order listed and before
// members: the host already exists when CDllConnection receives its address, and it is destroyed
// after it.
class PlugInLibraryConnection : private OwnHost, public CDllConnection {
public:
    PlugInLibraryConnection(const std::string& libraryName, DllConnectionOptions options,
                            std::unique_ptr<LibraryHostAnswers> answers)
        : OwnHost(std::move(answers)), CDllConnection(libraryName, withHost(std::move(options), host)) {}

private:
    static DllConnectionOptions withHost(DllConnectionOptions options, DllConnectionHost& host) {
        // Replaces any host the caller put into the options.
        options.host = &host;
        return options;
    }
};

} // namespace

std::unique_ptr<CDllConnection> makePlugInLibraryConnection(const std::string& libraryName,
                                                            DllConnectionOptions options,
                                                            std::unique_ptr<LibraryHostAnswers> answers) {
    return std::make_unique<PlugInLibraryConnection>(libraryName, std::move(options), std::move(answers));
}
