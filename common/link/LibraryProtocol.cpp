/*
 * Turns raw protocol bytes into heads, columns, entry indices and time stamps. The 16-bit fields
 * go through one bounded reader that also handles the byte order, while the stamp is taken apart
 * bit by bit. No state is kept, so each result depends only on the bytes and the order flag passed
 * in.
 */
#include "common/link/LibraryProtocol.h"

#include "platform/ByteOrder.h"

#include <cstdlib>
#include <cstring>

namespace libraryprotocol {

namespace {

uint16_t word(std::span<const uint8_t> bytes, std::size_t at, bool reversed) {
    if (at + 2 > bytes.size()) {
        return 0;
    }
    const auto value = platform::loadLittleEndian<uint16_t>(bytes.data() + at);
    return reversed ? platform::byteSwap(value) : value;
}

} // namespace

bool isProtocolHead(std::span<const uint8_t> head) {
    return head.size() >= 4 && std::memcmp(head.data(), "PROT", 4) == 0;
}

// columnCount keeps the number as read, while columns may hold fewer, so loops over the columns
// must use the vector's size.
Head decodeHead(std::span<const uint8_t> head, bool reversed) {
    Head decoded;
    decoded.ringSize = word(head, 6, reversed);
    decoded.columnCount = word(head, 12, reversed);
    decoded.recordLength = word(head, 14, reversed);
    // Values follow the six stamp bytes. With a recordLength of 12 and sizes 4, 2 and 2, the
    // offsets are 6 and 10; the third column would end at 14 and is dropped with all after it.
    std::size_t offset = stampLength;
    const std::size_t columns = std::min<std::size_t>(decoded.columnCount, maxColumns);
    for (std::size_t j = 0; j < columns; ++j) {
        const std::size_t at = 16 + 12 * j;
        if (at + 6 > head.size()) {
            break;
        }
        Column column;
        column.kind = word(head, at, reversed);
        // The size is signed; its magnitude counts the bytes.
        column.size = static_cast<std::size_t>(std::abs(static_cast<int16_t>(word(head, at + 2, reversed)))) & 0xFF;
        column.id = word(head, at + 4, reversed);
        column.offset = offset;
        offset += column.size;
        // A column past the record's end would be read from outside the record.
        if (offset > decoded.recordLength) {
            break;
        }
        decoded.columns.push_back(column);
    }
    return decoded;
}

EntryHead decodeEntryHead(std::span<const uint8_t> entry, bool reversed) {
    return {word(entry, 0, reversed), word(entry, 2, reversed)};
}

Stamp decodeStamp(std::span<const uint8_t> stamp) {
    uint64_t bits = 0;
    for (std::size_t i = 0; i < stampLength; ++i) {
        bits = (bits << 8) | (i < stamp.size() ? stamp[i] : 0);
    }
    // `from` counts from the most significant of the 48 bits: field(8, 5) shifts right by 35 and
    // keeps five bits.
    const auto field = [&](int from, int width) {
        return static_cast<int32_t>((bits >> (48 - from - width)) & ((1U << width) - 1));
    };
    const int32_t hour = field(8, 5);
    const int32_t minute = field(13, 6);
    const int32_t second = field(19, 6);
    const int32_t year = field(32, 7);
    const int32_t month = field(39, 4);
    const int32_t day = field(43, 5);
    return {second * 1000 + minute * 60000 + hour * 3600000, ((year + 2000) * 256 + month) * 256 + day};
}

std::optional<int> areaOfKind(int kind) {
    switch (kind) {
    case 1:
        return CConnection::statusArea;
    case 2:
        return CConnection::flagArea;
    case 3:
        return CConnection::processArea;
    default:
        return std::nullopt;
    }
}

int32_t recordsInRing(const EntryHead& entry, uint16_t ringSize) {
    if (ringSize == 0) {
        return 0;
    }
    // The second modulo handles a wrapped ring: size 100, first 98, last 3 gives -95, then 5, so 6
    // records. Equal indices count as one record.
    const int32_t distance = ((entry.lastIndex - entry.firstIndex) % ringSize + ringSize) % ringSize;
    return distance + 1;
}

} // namespace libraryprotocol
