/*
 * Answers the value interface's callbacks from stored modes, the menu text file and a fixed no,
 * and turns whatever would be shown into a line on standard error. Standard output stays free for
 * the data views. Texts arrive as UTF-16 or Windows-1252, and each method converts its own before
 * printLine, which expects UTF-8.
 */
#include "SessionApplication.h"

#include "interfaces/PlugInMessages.h"
#include "platform/Codec.h"

#include <iostream>

namespace {

void printLine(const std::string& utf8) {
    std::cerr << utf8 << '\n';
}

} // namespace

// The caller supplies the finished text here; raiseMessage has just the number and looks the text
// up.
void printSessionMessage(int32_t number, const std::string& text) {
    printLine("message " + std::to_string(number) + ": " + platform::windows1252ToUtf8(text));
}

SessionApplication::SessionApplication(const std::filesystem::path& toolFolder)
    : menuTexts_("menues.txt", toolFolder) {}

int SessionApplication::recordPanelMode() {
    return panelMode_;
}

int SessionApplication::startMode() {
    return startMode_;
}

std::u16string SessionApplication::menuText(std::string_view key) {
    return menuTexts_.getText(key);
}

bool SessionApplication::askYesNo(const std::u16string& caption, const std::u16string& text) {
    printLine("question: " + platform::utf16ToUtf8(caption) + ": " + platform::utf16ToUtf8(text) + " (no)");
    return false;
}

void SessionApplication::showText(const std::u16string& text) {
    printLine("text: " + platform::utf16ToUtf8(text));
}

void SessionApplication::raiseMessage(int32_t number) {
    std::u16string text;
    piGetMessageText(number, text, nullptr, nullptr);
    printLine("message " + std::to_string(number) + ": " + platform::utf16ToUtf8(text));
}

// The path is read as Windows-1252 while the message text is UTF-16, so each is converted
// separately before joining.
void SessionApplication::raiseFileMessage(int32_t number, const std::string& path) {
    std::u16string text;
    piGetMessageText(number, text, nullptr, nullptr);
    printLine("message " + std::to_string(number) + ": " + platform::utf16ToUtf8(text) + " " +
              platform::windows1252ToUtf8(path));
}

void SessionApplication::requestQuit() {
    quitRequested_ = true;
    printLine("ctr-session: the program is asked to end");
}
