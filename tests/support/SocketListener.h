#pragma once

// A listener of this user on a Unix-domain socket, for the tests of what is handed over through
// one: it takes one connection and reads it to its end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class SocketListener {
public:
    explicit SocketListener(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
    }
    ~SocketListener() { ::close(fd_); }
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    std::string receive() {
        const int peer = ::accept(fd_, nullptr, nullptr);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(peer, buffer, sizeof(buffer))) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(peer);
        return text;
    }

private:
    int fd_;
};
