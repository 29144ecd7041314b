/*
 * Recognises a plain model text and converts a text to and from its enciphered form. Both
 * directions derive the key from the trailer, so enciphering has to append the trailer unchanged
 * for the file to be readable again. Failure is answered as an empty optional.
 */
#include "lumeno/import/ModelCipher.h"

#include "lumeno/plugin/Des.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view plainMark = "<?xml version=";

DesKey keyOfTrailer(std::string_view trailer) {
    DesKey key{};
    for (std::size_t i = 0; i < trailer.size(); ++i) {
        key[i % key.size()] ^= static_cast<unsigned char>(trailer[i]);
    }
    return key;
}

std::size_t roundUpToBlock(std::size_t length) {
    return (length + 7) / 8 * 8;
}

} // namespace

bool isPlainModelText(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    return text.find(plainMark) != std::string_view::npos;
}

std::optional<std::string> decipherModelText(std::string_view fileBytes) {
    if (fileBytes.size() < modelTrailerLength) {
        return std::nullopt;
    }
    const DesKey key = keyOfTrailer(fileBytes.substr(fileBytes.size() - modelTrailerLength));
    // Deciphered where it is handed back: a model file may be large, and is held once.
    std::string text(roundUpToBlock(fileBytes.size()), '\0');
    std::memcpy(text.data(), fileBytes.data(), fileBytes.size());
    if (!desDecipherBuffer(text, fileBytes.size(), key)) {
        return std::nullopt;
    }
    // Cuts off both the zero fill and the deciphered trailer. A 13-byte text makes a file of 16 +
    // 40 = 56 bytes, and min(13, 56 - 40) gives 13. A 16-byte text has no fill, so the second
    // bound ends it.
    text.resize(std::min(text.find('\0'), fileBytes.size() - modelTrailerLength));
    return text;
}

std::optional<std::string> encipherModelText(std::string_view text, std::string_view trailer) {
    if (trailer.size() != modelTrailerLength) {
        return std::nullopt;
    }
    // The spare byte keeps the buffer from being empty for an empty text; it is not part of the
    // result.
    std::vector<char> buffer(roundUpToBlock(text.size()) + 1, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    const std::size_t length = roundUpToBlock(text.size());
    if (!desEncipherBuffer(buffer, length, keyOfTrailer(trailer))) {
        return std::nullopt;
    }
    return std::string(buffer.data(), length) + std::string(trailer);
}
