/*
 * Runs a small SMTP dialogue on its own thread, so that a test can point a mail client at server()
 * and then look at what arrived. The constructor has the socket listening before it starts the
 * thread, and the thread serves one connection after the other. Each finished DATA section puts a
 * copy of the session's mail into a list guarded by a mutex, and a condition variable wakes a test
 * in waitForMails. The destructor raises a stop flag and joins the thread before it closes the
 * socket.
 */
#pragma once

// A mail server on the loopback address for one test: it takes mail on a thread of its own,
// speaking just enough SMTP for a client (greeting, EHLO with AUTH PLAIN, the login, MAIL, RCPT,
// DATA, QUIT), and keeps what each mail said. It ends with the test.

#include "support/WaitWithin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeSmtpServer {
public:
    struct Mail {
        std::string from;  // the MAIL FROM argument
        std::string to;    // the RCPT TO argument
        std::string login; // the AUTH PLAIN credentials, base64 as sent
        std::string data;  // header and body as sent
        std::vector<std::string> commands;
    };

    FakeSmtpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        // The address was bound with port 0, which lets the system pick a free port; getsockname
        // tells which one. This must come before the thread starts, as port_ is read without a
        // lock.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeSmtpServer() {
        // The accept loop sees the flag within about 50 ms. A session already under way is served
        // to its end first, so the join can take longer.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<Mail> mails() const {
        std::lock_guard lock(mutex_);
        return mails_;
    }
    // Waits for `count` mails as long as for any peer.
    bool waitForMails(std::size_t count) const {
        std::unique_lock lock(mutex_);
        // The count is tested under the lock before any waiting, so mails that arrived earlier
        // count and no wake-up is lost.
        return arrived_.wait_for(lock, std::chrono::seconds(peerAnswersSeconds),
                                 [&] { return mails_.size() >= count; });
    }

private:
    void run() {
        while (!stop_) {
            pollfd in{fd_, POLLIN, 0};
            // The short time-out brings the loop back to the stop flag even when no client ever
            // connects.
            if (::poll(&in, 1, 50) <= 0) {
                continue;
            }
            const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0) {
                serve(peer);
                ::close(peer);
            }
        }
    }

    // The next line without its line end; false when the client went or 5 s passed.
    bool readLine(int peer, std::string& pending, std::string& line) {
        // Only polls that bring nothing are counted, 100 of 50 ms each, which makes the 5 s;
        // arriving data does not reset the count within a line.
        for (int waited = 0; waited < 100;) {
            const std::size_t end = pending.find("\r\n");
            if (end != std::string::npos) {
                line = pending.substr(0, end);
                // Bytes after the line end stay in `pending` for the next call: "DATA\r\nSub"
                // yields "DATA" and leaves "Sub". The caller therefore passes the same string for
                // the whole session.
                pending.erase(0, end + 2);
                return true;
            }
            pollfd in{peer, POLLIN, 0};
            if (::poll(&in, 1, 50) <= 0) {
                ++waited;
                continue;
            }
            char chunk[1024];
            const ssize_t n = ::read(peer, chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            pending.append(chunk, static_cast<std::size_t>(n));
        }
        return false;
    }

    static void say(int peer, const std::string& text) {
        [[maybe_unused]] const ssize_t n = ::write(peer, text.data(), text.size());
    }

    void serve(int peer) {
        Mail mail;
        std::string pending;
        std::string line;
        say(peer, "220 localhost ESMTP\r\n");
        while (readLine(peer, pending, line)) {
            mail.commands.push_back(line);
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO" || verb == "HELO") {
                say(peer, "250-localhost\r\n250 AUTH PLAIN\r\n");
            } else if (line.starts_with("AUTH PLAIN")) {
                // "AUTH PLAIN " is 11 characters, so a longer line carries the credentials itself.
                // Otherwise the 334 reply asks for them, and the line that follows goes to `login`
                // without being listed in `commands`.
                if (line.size() > 11) {
                    mail.login = line.substr(11);
                } else {
                    say(peer, "334 \r\n");
                    readLine(peer, pending, mail.login);
                }
                say(peer, "235 accepted\r\n");
            } else if (verb == "MAIL") {
                // Keeps what follows the first colon, angle brackets included: "MAIL FROM:<x>"
                // gives "<x>".
                mail.from = line.substr(line.find(':') + 1);
                say(peer, "250 ok\r\n");
            } else if (verb == "RCPT") {
                mail.to = line.substr(line.find(':') + 1);
                say(peer, "250 ok\r\n");
            } else if (verb == "DATA") {
                say(peer, "354 go on\r\n");
                // A line with a single dot ends the mail and is not stored. Body lines are joined
                // with "\n" in place of CRLF and do not appear in `commands`.
                while (readLine(peer, pending, line) && line != ".") {
                    mail.data += line + "\n";
                }
                say(peer, "250 queued\r\n");
                std::lock_guard lock(mutex_);
                // The copy is made here, so a QUIT that follows is not among its commands.
                mails_.push_back(mail);
                arrived_.notify_all();
            } else if (verb == "QUIT") {
                say(peer, "221 bye\r\n");
                return;
            } else {
                say(peer, "250 ok\r\n");
            }
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Mail> mails_;
    std::thread thread_;
};
