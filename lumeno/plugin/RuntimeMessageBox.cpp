#include "lumeno/plugin/RuntimeMessageBox.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

int HeadlessMessageBox::defaultAnswer(int32_t style) {
    // The buttons of each box kind, in the order in which they stand.
    static constexpr std::array<std::array<int, 3>, 6> buttons{{
        {1, 0, 0}, // OK
        {1, 2, 0}, // OK, Cancel
        {3, 4, 5}, // Abort, Retry, Ignore
        {6, 7, 2}, // Yes, No, Cancel
        {6, 7, 0}, // Yes, No
        {4, 2, 0}, // Retry, Cancel
    }};
    const auto kind = static_cast<std::size_t>(style & 0x0F);
    const auto defaultButton = static_cast<std::size_t>((style >> 8) & 0x0F);
    if (kind >= buttons.size()) {
        return 1;
    }
    const int answer = defaultButton < 3 ? buttons[kind][defaultButton] : 0;
    return answer != 0 ? answer : buttons[kind][0];
}

namespace {

std::u16string titled(std::u16string_view text, std::u16string_view title) {
    std::u16string line(title);
    if (!title.empty()) {
        line += u": ";
    }
    line += text;
    return line;
}

} // namespace

int HeadlessMessageBox::show(std::u16string_view text, std::u16string_view title, int32_t style) {
    // One entry of the log is one line; a text's own line breaks are for the box.
    std::u16string entry = titled(text, title);
    std::replace_if(
        entry.begin(), entry.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    errHandler().send(ErrHandler::Severity::Log, entry + u"\r\n");
    return showWithoutLog(text, title, style);
}

int HeadlessMessageBox::showWithoutLog(std::u16string_view text, std::u16string_view title, int32_t style) {
    const std::string out = platform::utf16ToUtf8(titled(text, title)) + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    return defaultAnswer(style);
}
