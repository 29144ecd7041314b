/*
 * Finds or makes the user's private folder and sends bytes to a socket in it. The folder is
 * checked afresh at each send, and without one sendToSocketAt is not called.
 */
#include "platform/LocalSocket.h"

#include "platform/LocalServer.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* ourName = "vorlane";

} // namespace

std::optional<std::filesystem::path> userRuntimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || !*value || !std::filesystem::path(value).is_absolute()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(value) / ourName;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    // A folder that already existed passes the same checks as a new one. lstat does not follow a
    // symbolic link, so a link in the folder's place fails S_ISDIR.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 0077) != 0) {
        return std::nullopt;
    }
    return folder;
}

std::string sendToUserSocket(std::string_view name, std::string_view bytes) {
    const std::optional<std::filesystem::path> folder = userRuntimeFolder();
    if (!folder) {
        return "no private run-time folder (XDG_RUNTIME_DIR)";
    }
    return sendToSocketAt(*folder / name, bytes);
}

} // namespace platform
