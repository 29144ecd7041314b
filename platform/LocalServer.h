#pragma once

// The listening side of the user's private sockets, and the lock that makes one process of a kind
// per user: an exclusive lock on a file that the kernel releases when its holder ends, however it
// ends, so a killed holder never blocks the next one.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's private run-time folder (userRuntimeFolder); without XDG_RUNTIME_DIR a folder
// "vorlane-<uid>" in the temporary folder, made with mode 0700 and used only while it is a folder
// of this user that nobody else can enter.
std::optional<std::filesystem::path> privateRuntimeFolder();

class FileLock {
public:
    // Null when another process holds the lock or the file cannot be made.
    static std::unique_ptr<FileLock> tryLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

// A Unix stream socket listening at a path. One message is what a peer writes before it closes.
class LocalListener {
public:
    // Replaces whatever lies at the path (the caller holds the lock that makes it the only
    // listener); null, with `error` set, when the socket cannot be made.
    static std::unique_ptr<LocalListener> listenAt(const std::filesystem::path& path, std::string& error);
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Waits up to `waitMs` for a peer, then reads its message within `readMs`. None when nobody
    // came, when the peer is another user, or when it sent more than `maxBytes` or did not finish
    // in time; such a peer is dropped.
    std::optional<std::string> acceptMessage(std::size_t maxBytes, int waitMs, int readMs);

private:
    LocalListener(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::filesystem::path path_;
};

// Connects to the socket at `path` and writes `bytes`; answers why nothing was sent (nobody
// listening, a listener of another user, a failed write), empty when it was sent whole.
std::string sendToSocketAt(const std::filesystem::path& path, std::string_view bytes);

} // namespace platform
