#include "common/app/frame/FrameProtocolWindow.h"

#include "common/app/frame/DocumentWindow.h"
#include "interfaces/PlugInMessages.h"

#include <system_error>

namespace {

constexpr int32_t yesNoBox = 0x40004;
constexpr int yesButton = 6;

} // namespace

bool FrameProtocolWindow::askQuestion(int32_t number) {
    return piRuntimeMessage(number, yesNoBox) == yesButton;
}

void FrameProtocolWindow::raiseMessage(int32_t number, const std::string& text) {
    if (text.empty()) {
        piRuntimeMessage(number);
    } else {
        piRuntimeMessage(number, text.c_str());
    }
}

void FrameProtocolWindow::openTemporaryRecording() {
    if (openTemporary_) {
        openTemporary_();
    }
}

void FrameProtocolWindow::notify(int32_t message, int32_t value) {
    messages_.post({message, value, {}});
}

std::string FrameProtocolWindow::openDocument(const std::filesystem::path& document) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(document, error)) {
        return document.string() + ": no such file";
    }
    // In a window of the program's own: the desktop's opener says nothing where no program for text
    // files is installed, and the operator who asked to see the protocol would see nothing.
    return showTextDocument(document);
}
