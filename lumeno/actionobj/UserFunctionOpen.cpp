/*
 * Hands the remark of a user function to the desktop's opener: function 8 takes it as a file,
 * function 9 as a mail address. targetOf builds the argument, and an empty one means there is
 * nothing to open. A failure on either way ends in one runtime message and false.
 */
#include "lumeno/actionobj/UserFunctionOpen.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"

#include <vector>

namespace {

constexpr int32_t openFailedMessage = 10001;
constexpr const char* desktopOpener = "xdg-open";

std::string startOpener(const std::string& target) {
    return lumenoHost().startProgram({desktopOpener, target});
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The opener's argument for the function, empty when there is nothing to open.
std::string targetOf(int32_t functionNumber, const std::string& remark) {
    if (remark.empty()) {
        return {};
    }
    if (functionNumber == 9) {
        return mailtoUri(remark);
    }
    const std::filesystem::path file = FDresolveFile(remark.c_str(), false);
    if (file.empty() || !std::filesystem::exists(file)) {
        return {};
    }
    // An absolute path cannot be taken for an option of the opener.
    return std::filesystem::absolute(file).string();
}

} // namespace

std::string mailtoUri(std::string_view address) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "mailto:";
    // Escapes are made per UTF-8 byte, so the text is converted first: the single byte FC (ü)
    // becomes C3 BC and is written as "%C3%BC".
    for (const unsigned char c : platform::windows1252ToUtf8(address)) {
        if (isUnreserved(c) || c == '@') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0x0F];
        }
    }
    return uri;
}

bool openUserFunctionTarget(int32_t functionNumber, const std::string& remark) {
    // Other function numbers open nothing here, which is no failure.
    if (functionNumber != 8 && functionNumber != 9) {
        return true;
    }
    const std::string target = targetOf(functionNumber, remark);
    // An empty answer from startOpener counts as success, but an empty target as failure.
    if (!target.empty() && startOpener(target).empty()) {
        return true;
    }
    showRuntimeMessageText(openFailedMessage, remark);
    return false;
}
