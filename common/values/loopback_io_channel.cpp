/*
 * Reads and writes single elements as raw bytes in the channel's value block. Each access turns
 * its id into a place through placeOf, which also checks the bounds; the numeric methods then copy
 * through copyOut or copyIn, while writeText fills its place itself. A false answer means that the
 * id has no usable place, or that writeString got a null text.
 */
#include "common/values/loopback_io_channel.h"

#include <algorithm>
#include <cstring>

namespace {

// What an id without entry hands over: the caller frees an array whatever the answer.
constexpr std::size_t unlistedTextSize = 4;

} // namespace

loopback_io_channel::loopback_io_channel(ExchangeEngine* engine, const gid_vec& ids) : io_channel(engine, ids) {}

char* loopback_io_channel::placeOf(int32_t id, std::size_t& size) {
    const struct_entry* entry = getIds().findEntry(id);
    const int offset = getIds().getOffset(id);
    if (!entry || offset < 0 || entry->size < 0) {
        return nullptr;
    }
    size = static_cast<std::size_t>(entry->size);
    const std::size_t at = 8 + static_cast<std::size_t>(offset);
    // The end may equal the block's size: offset 12 with size 4 takes bytes 20 to 23, so a block
    // of 24 just holds it.
    if (at + size > valueBlockSize()) {
        return nullptr;
    }
    return valueBlock() + at;
}

// An element narrower than the caller's storage leaves the rest of it unset: readLong on a 2-byte
// element fills two of the four bytes.
bool loopback_io_channel::copyOut(int32_t id, void* out, std::size_t outSize) {
    std::size_t size = 0;
    const char* place = placeOf(id, size);
    if (!place) {
        return false;
    }
    // A wider element than the caller's storage gives only its first bytes, never more.
    std::memcpy(out, place, std::min(size, outSize));
    return true;
}

bool loopback_io_channel::copyIn(int32_t id, const void* in, std::size_t inSize) {
    std::size_t size = 0;
    char* place = placeOf(id, size);
    if (!place) {
        return false;
    }
    // A narrower value leaves the element's remaining bytes as they were, unlike writeText, which
    // clears them.
    std::memcpy(place, in, std::min(size, inSize));
    return true;
}

bool loopback_io_channel::readString(int32_t id, std::vector<char>& text) {
    const struct_entry* entry = getIds().findEntry(id);
    if (!entry) {
        text.assign(unlistedTextSize, '\0');
        return false;
    }
    // The array has exactly the element's size, so a text that fills the element comes back
    // without a closing zero.
    text.assign(static_cast<std::size_t>(std::max<int16_t>(entry->size, 0)), '\0');
    return copyOut(id, text.data(), text.size());
}

bool loopback_io_channel::readChar(int32_t id, int8_t& value) {
    return copyOut(id, &value, sizeof value);
}

bool loopback_io_channel::readShort(int32_t id, int16_t& value) {
    return copyOut(id, &value, sizeof value);
}

bool loopback_io_channel::readDouble(int32_t id, double& value) {
    return copyOut(id, &value, sizeof value);
}

bool loopback_io_channel::readLong(int32_t id, int32_t& value) {
    return copyOut(id, &value, sizeof value);
}

bool loopback_io_channel::writeString(int32_t id, const char* text) {
    if (!text) {
        return false;
    }
    return writeText(id, std::string_view(text, strlen(text)));
}

bool loopback_io_channel::writeText(int32_t id, std::string_view bytes) {
    std::size_t size = 0;
    char* place = placeOf(id, size);
    if (!place) {
        return false;
    }
    // The text with its end, as far as the element reaches; a shorter text leaves zeros behind it.
    const std::size_t length = std::min(bytes.size(), size);
    // In a 4-byte element "abcdef" becomes "abcd", with no zero after it.
    std::memset(place, 0, size);
    std::memcpy(place, bytes.data(), length);
    return true;
}

bool loopback_io_channel::writeChar(int32_t id, int8_t value) {
    return copyIn(id, &value, sizeof value);
}

bool loopback_io_channel::writeDouble(int32_t id, double value) {
    return copyIn(id, &value, sizeof value);
}

bool loopback_io_channel::writeShort(int32_t id, int16_t value) {
    return copyIn(id, &value, sizeof value);
}

bool loopback_io_channel::writeLong(int32_t id, int32_t value) {
    return copyIn(id, &value, sizeof value);
}
