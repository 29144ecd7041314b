#include "platform/LocalSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* ourName = "vorlane";

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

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
    const std::string path = (*folder / name).string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return "socket path too long: " + path;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        return systemError("socket");
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return systemError("nobody listens on " + path);
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        return "the listener on " + path + " belongs to another user";
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(socket.get(), bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemError("writing to " + path);
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace platform
