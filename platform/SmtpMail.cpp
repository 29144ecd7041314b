/*
 * Sends one plain-text mail through libcurl and reports the outcome as text, empty on success.
 * sendMail checks the fields, then puts headers and body together into one Upload, which
 * readUpload hands to curl piece by piece while curl_easy_perform runs. The helpers that encode
 * the subject and convert line ends are pure functions, so each call works only on its own locals.
 */
#include "platform/SmtpMail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

bool hasLineEnd(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// A header text outside ASCII goes as an encoded word, as mail readers expect.
std::string headerText(const std::string& text) {
    // Empty text passes this test too, so the encoder below has at least one byte to work on.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return text;
    }
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded = "=?UTF-8?B?";
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for a one-byte text.
    for (; i + 2 < text.size(); i += 3) {
        const uint32_t v =
            uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            encoded += digits[(v >> shift) & 0x3F];
        }
    }
    // One or two bytes are left over. The two bytes C3 A9 give v = 0xC3A900, whose 6-bit groups
    // 48, 58 and 36 become "w6k", and one '=' fills up the four. A single byte gives two digits
    // and "==".
    if (i < text.size()) {
        uint32_t v = uint32_t(uint8_t(text[i])) << 16;
        if (i + 1 < text.size()) {
            v |= uint32_t(uint8_t(text[i + 1])) << 8;
        }
        encoded += digits[(v >> 18) & 0x3F];
        encoded += digits[(v >> 12) & 0x3F];
        encoded += i + 1 < text.size() ? digits[(v >> 6) & 0x3F] : '=';
        encoded += '=';
    }
    return encoded + "?=";
}

// The body with CR LF line ends and a leading dot doubled, as SMTP's data phase wants it.
std::string bodyText(const std::string& body) {
    std::string out;
    bool lineStart = true;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // CR is dropped and LF alone writes the pair, so "a\r\nb" and "a\nb" give the same output.
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') {
            out += '.';
        }
        out += c;
        lineStart = false;
    }
    return out + "\r\n";
}

struct Upload {
    std::string data;
    std::size_t sent = 0;
};

// Curl calls this until it returns 0, which ends the mail. With 10 bytes of data and room for 4,
// the calls return 4, 4, 2 and 0.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->data.size() - upload->sent);
    std::memcpy(buffer, upload->data.data() + upload->sent, n);
    upload->sent += n;
    return n;
}

} // namespace

bool isPlainMailAddress(const std::string& address) {
    return !address.empty() && std::none_of(address.begin(), address.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters; the cast lets UTF-8 addresses through.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == ',';
    });
}

std::string sendMail(const MailMessage& message, uint32_t timeoutMs) {
    if (!isPlainMailAddress(message.from) || !isPlainMailAddress(message.to)) {
        // When both addresses are refused, the sender is the one named.
        return "mail address refused: \"" + (isPlainMailAddress(message.from) ? message.to : message.from) + "\"";
    }
    // A line end in the subject would end its header early and start another one.
    if (message.server.empty() || hasLineEnd(message.server) || hasLineEnd(message.subject) ||
        hasLineEnd(message.userName)) {
        return "mail server, user name or subject refused: it is empty or holds a line end";
    }
    // The library sets itself up with its first handle.
    CURL* curl = curl_easy_init();
    if (!curl) {
        return "the mail library could not be started";
    }
    const std::string url =
        message.server.find("://") == std::string::npos ? "smtp://" + message.server : message.server;
    // Curl gets only a pointer to this, so it has to live until curl_easy_perform has returned.
    Upload upload;
    upload.data = "From: <" + message.from + ">\r\nTo: <" + message.to +
                  ">\r\nSubject: " + headerText(message.subject) +
                  "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                  "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                  bodyText(message.body);
    const std::string from = "<" + message.from + ">";
    const std::string to = "<" + message.to + ">";
    curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
    // Zeroed so that an empty first character later shows that curl wrote no details, and its
    // general text for the code is used instead.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    if (!message.userName.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, message.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, message.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Limits the whole transfer, connecting included; curl takes 0 as no limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // Curl keeps the list by pointer and does not copy it, so it is freed only after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK) {
        return {};
    }
    return std::string("mail to ") + message.to + " via " + url +
           " failed: " + (error[0] ? error : curl_easy_strerror(result));
}

} // namespace platform
