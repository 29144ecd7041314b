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

// The method and cost of the hashes this program makes ("$y$j9T$"). A stored hash that asks for
// another cost is not ours: a file could otherwise make each check take any time and memory.
std::string ourParameters() {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting) || setting[0] == '*') {
        return "$y$";
    }
    const std::string text(setting);
    const std::size_t end = text.find('$', 3);
    return end == std::string::npos ? "$y$" : text.substr(0, end + 1);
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
    if (!usable(secret) || !usable(hash) || !hash.starts_with(ourParameters())) {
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
