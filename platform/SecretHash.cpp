#include "platform/SecretHash.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

// crypt_rn needs the secret as a C string: a NUL inside it would cut it short.
bool usable(std::string_view secret) {
    return secret.find('\0') == std::string_view::npos;
}

} // namespace

std::string hashSecret(std::string_view secret) {
    if (!usable(secret)) {
        return {};
    }
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes of ours: the library takes them from the system's source.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting) || setting[0] == '*') {
        return {};
    }
    auto data = std::make_unique<crypt_data>();
    const std::string text(secret);
    const char* hash = crypt_rn(text.c_str(), setting, data.get(), sizeof(crypt_data));
    if (!hash || hash[0] == '*') {
        return {};
    }
    return hash;
}

bool secretMatches(std::string_view secret, std::string_view hash) {
    if (!usable(secret) || !usable(hash) || !hash.starts_with("$y$")) {
        return false;
    }
    auto data = std::make_unique<crypt_data>();
    const std::string text(secret);
    const std::string stored(hash);
    const char* computed = crypt_rn(text.c_str(), stored.c_str(), data.get(), sizeof(crypt_data));
    if (!computed || computed[0] == '*') {
        return false;
    }
    // Compared whole and without an early end, so the time says nothing about the hash.
    const std::size_t length = std::strlen(computed);
    if (length != stored.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < length; ++i) {
        difference |= static_cast<unsigned char>(computed[i] ^ stored[i]);
    }
    return difference == 0;
}

} // namespace platform
