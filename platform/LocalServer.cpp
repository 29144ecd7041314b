/*
 * Passes one message per connection between processes of the same user over a Unix domain stream
 * socket, and supplies the private folder and exclusive lock file that go with it. A sender
 * connects, writes its bytes and closes; the listener takes that close as the end of the message,
 * since nothing in the stream gives its length. Both ends ask the kernel for the other's user id
 * before any content is read or written. Failures come back as empty results or error texts, not
 * as exceptions of this code's own.
 */
#include "platform/LocalServer.h"

#include "platform/LocalSocket.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// lstat does not follow a symbolic link, so a link to a suitable folder fails the directory test.
// The mask rejects every group and other right: 0700 passes, 0750 leaves 0050 and fails.
bool ownPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 0077) == 0;
}

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // Equality is refused too, because the terminating zero needs a byte: with Linux's 108-byte
    // field the longest path is 107 bytes.
    if (text.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool peerIsUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

} // namespace

std::optional<std::filesystem::path> privateRuntimeFolder() {
    if (std::optional<std::filesystem::path> folder = userRuntimeFolder()) {
        return folder;
    }
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) {
        return std::nullopt;
    }
    const std::filesystem::path folder = temporary / ("vorlane-" + std::to_string(::geteuid()));
    // A folder left by an earlier run gives EEXIST, which is no failure here; the ownership and
    // mode check below decides.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    // A folder that somebody else made first, or opened to others, is never used.
    if (!ownPrivateFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

std::unique_ptr<FileLock> FileLock::tryLock(const std::filesystem::path& file) {
    // A symbolic link as the last part of the path makes the open fail. O_CLOEXEC keeps a started
    // program from inheriting the descriptor, which would hold the lock beyond this object's life.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return nullptr;
    }
    // Answers at once when the lock is taken. flock ties the lock to this opening of the file, so
    // a second try within the same process fails as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

// Closing the descriptor gives up the lock; the file itself stays for the next holder.
FileLock::~FileLock() {
    ::close(fd_);
}

// The caller must know that no listener is still in use at the path, since its name is removed
// whether or not its process has ended.
std::unique_ptr<LocalListener> LocalListener::listenAt(const std::filesystem::path& path, std::string& error) {
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address) {
        error = "socket path too long: " + path.string();
        return nullptr;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return nullptr;
    }
    // The socket of an ended holder is still there: it is replaced.
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 || ::listen(fd, 8) != 0) {
        error = "listening on " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LocalListener>(new LocalListener(fd, path));
}

LocalListener::~LocalListener() {
    ::close(fd_);
    ::unlink(path_.c_str());
}

// Serves at most one connection. A sender that closes without writing yields an empty string,
// which differs from no message.
std::optional<std::string> LocalListener::acceptMessage(std::size_t maxBytes, int waitMs, int readMs) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, waitMs) <= 0) {
        return std::nullopt;
    }
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
        return std::nullopt;
    }
    std::optional<std::string> message;
    if (peerIsUser(peer)) {
        std::string bytes;
        // One deadline covers the whole message: with readMs 500, a piece arriving after 400 ms
        // leaves 100 ms for the rest.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(readMs);
        bool complete = false;
        char buffer[4096];
        // Reading goes on at exactly maxBytes so that the sender's close can still be seen. With a
        // limit of 10, 10 bytes lead to another round, while 11 end the loop incomplete.
        while (bytes.size() <= maxBytes) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd reading{peer, POLLIN, 0};
            if (left <= 0 || ::poll(&reading, 1, static_cast<int>(left)) <= 0) {
                break;
            }
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                complete = n == 0;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        if (complete && bytes.size() <= maxBytes) {
            message = std::move(bytes);
        }
    }
    ::close(peer);
    return message;
}

// An empty result means that the system took all bytes, not that the listener accepted the
// message.
std::string sendToSocketAt(const std::filesystem::path& path, std::string_view bytes) {
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address) {
        return "socket path too long: " + path.string();
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("socket: ") + std::strerror(errno);
    }
    std::string error;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        error = "nobody listens on " + path.string() + ": " + std::strerror(errno);
    } else if (!peerIsUser(fd)) {
        error = "the listener on " + path.string() + " belongs to another user";
    }
    std::size_t written = 0;
    while (error.empty() && written < bytes.size()) {
        // Without MSG_NOSIGNAL a listener that hangs up early would raise SIGPIPE, which by
        // default ends the process; now it is an ordinary error. A send may take only part, so the
        // rest follows in the next round.
        const ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "writing to " + path.string() + ": " + std::strerror(errno);
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return error;
}

} // namespace platform
