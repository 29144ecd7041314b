#pragma once

// Mail sent over SMTP with the mail library's structured fields: the server, the addresses, the
// login and the text are handed over as values, never as a command line.

#include <cstdint>
#include <string>

namespace platform {

// All texts UTF-8.
struct MailMessage {
    // "host", "host:port" or a URL "smtp://host:port" / "smtps://host:port".
    std::string server;
    std::string from;
    std::string to;
    // Without a user name no login is tried.
    std::string userName;
    std::string password;
    std::string subject;
    std::string body;
};

// An address the mail can be given: not empty, with no blank, control character, quote or angle
// bracket, which would let it carry a second address or a header of its own.
bool isPlainMailAddress(const std::string& address);

// Sends the message and waits up to `timeoutMs` for the server; STARTTLS is used when the server
// offers it. Empty when the server took the mail, else why not (never naming the password).
std::string sendMail(const MailMessage& message, uint32_t timeoutMs = 30000);

} // namespace platform
