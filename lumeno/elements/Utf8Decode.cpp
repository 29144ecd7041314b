/*
 * Decodes UTF-8 into single UTF-16 units. decodeUtf8 calls decodeUtf8Char repeatedly and drops the
 * bytes each call reports as used, so a broken sequence costs one replacement character and
 * decoding goes on behind it.
 */
#include "lumeno/elements/Utf8Decode.h"

namespace {

bool isContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The number of bytes of the sequence that `lead` starts; 0 when it starts none.
std::size_t sequenceLength(uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    return 0;
}

} // namespace

std::size_t decodeUtf8Char(std::span<const uint8_t> bytes, char16_t& out) {
    if (bytes.empty()) {
        out = utf8ReplacementCharacter;
        return 0;
    }
    const uint8_t b0 = bytes[0];
    const std::size_t length = sequenceLength(b0);
    if (length == 0) {
        out = utf8ReplacementCharacter;
        return 1;
    }
    std::size_t used = 1;
    // Stops at the first byte that is no continuation; that byte stays unread and starts the next
    // character.
    while (used < length && used < bytes.size() && isContinuation(bytes[used])) {
        ++used;
    }
    if (used < length) {
        out = utf8ReplacementCharacter;
        return used;
    }
    switch (length) {
    case 1:
        out = b0;
        break;
    case 2:
        // The bytes C3 A9 give 3 << 6 | 0x29, which is U+00E9.
        out = static_cast<char16_t>(((b0 & 0x1F) << 6) | (bytes[1] & 0x3F));
        break;
    default:
        out = static_cast<char16_t>(((b0 & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
        break;
    }
    return length;
}

std::size_t decodeUtf8(std::span<const uint8_t> text, std::span<char16_t> out) {
    std::size_t written = 0;
    // With text left, each call uses at least one byte, so the loop ends.
    while (written < out.size() && !text.empty() && text.front() != 0) {
        text = text.subspan(decodeUtf8Char(text, out[written]));
        ++written;
    }
    return written;
}
