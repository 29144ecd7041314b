#include "lumeno/plugin/RuntimeMessageBox.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"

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

int HeadlessMessageBox::show(std::u16string_view text, std::u16string_view title, int32_t style) {
    std::u16string line(title);
    if (!title.empty()) {
        line += u": ";
    }
    line += text;
    errHandler().send(ErrHandler::Severity::Log, line + u"\r\n");
    const std::string out = platform::utf16ToUtf8(line) + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    return defaultAnswer(style);
}
