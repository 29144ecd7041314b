/*
 * Answers a controller's protocol commands from a state held in memory. The wrapped handler takes
 * these commands for address 0 and passes other requests on. A head is read in two steps: command
 * 22 with data fills selected_, then block requests cut pieces out of it. Records need command 22
 * without data first, which sets the protocol that command 23 reads. Both choices last between
 * requests under one mutex, so two readers taking turns overwrite each other's selection.
 */
#include "tools/ctrsim/ProtocolStore.h"

#include <algorithm>
#include <cstring>

namespace ctrsim {

namespace {

constexpr uint8_t protocolRequest = 22;
constexpr uint8_t recordRequest = 23;
constexpr uint8_t blockRequest = 165;
constexpr std::size_t blockSize = 240;

void put16(Bytes& bytes, std::size_t at, uint16_t value, int memoryFormat) {
    const uint8_t low = static_cast<uint8_t>(value & 0xFF);
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    bytes[at] = memoryFormat == 1 ? high : low;
    bytes[at + 1] = memoryFormat == 1 ? low : high;
}

Bytes frame(const Request& request, Bytes data) {
    Answer answer;
    answer.dst = request.src;
    answer.src = request.dst;
    answer.cmd1 = request.cmd1;
    answer.cmd2 = request.cmd2;
    answer.data = std::move(data);
    return concat({{acknowledge}, encode(answer)});
}

} // namespace

Bytes protocolStamp(int year, int month, int day, int hour, int minute, int second) {
    uint64_t bits = 0;
    // Each call shifts the earlier fields up and cuts its value to its width, so a large value
    // cannot spill into its neighbour. The order of the calls is the layout, and the widths must
    // add up to the stamp's 48 bits.
    const auto field = [&](uint64_t value, int width) { bits = (bits << width) | (value & ((1U << width) - 1)); };
    field(0, 8);
    field(static_cast<uint64_t>(hour), 5);
    field(static_cast<uint64_t>(minute), 6);
    field(static_cast<uint64_t>(second), 6);
    field(0, 7);
    field(static_cast<uint64_t>(year - 2000), 7);
    field(static_cast<uint64_t>(month), 4);
    field(static_cast<uint64_t>(day), 5);
    Bytes stamp(6);
    // The lowest byte goes to the end: 13:45:30 on 7 March 2008 gives 00 6D AF 00 10 67, where 10
    // 67 is 8 << 9 | 3 << 5 | 7.
    for (int i = 5; i >= 0; --i) {
        stamp[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
    return stamp;
}

// A length set in the protocol wins over the sum. A negative column size counts by its magnitude.
// The demo's columns of 2, 1, 4 and 4 bytes give 6 + 11 = 17.
uint16_t recordLengthOf(const SimProtocol& protocol) {
    if (protocol.recordLength != 0) {
        return protocol.recordLength;
    }
    std::size_t length = 6;
    for (const ProtocolColumn& column : protocol.columns) {
        length += static_cast<std::size_t>(std::abs(column.size));
    }
    return static_cast<uint16_t>(length);
}

Bytes protocolHead(const SimProtocol& protocol, int memoryFormat) {
    Bytes head(620, 0);
    std::memcpy(head.data(), "PROT", 4);
    put16(head, 6, protocol.ringSize, memoryFormat);
    put16(head, 12, static_cast<uint16_t>(protocol.columns.size()), memoryFormat);
    put16(head, 14, recordLengthOf(protocol), memoryFormat);
    // The second condition keeps a column's 12 bytes inside the head: 50 columns end at byte 616,
    // a 51st would need 628.
    for (std::size_t j = 0; j < protocol.columns.size() && 16 + 12 * j + 12 <= head.size(); ++j) {
        const ProtocolColumn& column = protocol.columns[j];
        put16(head, 16 + 12 * j, column.kind, memoryFormat);
        put16(head, 18 + 12 * j, static_cast<uint16_t>(column.size), memoryFormat);
        put16(head, 20 + 12 * j, column.id, memoryFormat);
    }
    return head;
}

ProtocolStore::ProtocolStore(ProtocolStoreState state) : state_(std::move(state)) {}

ProtocolStoreState ProtocolStore::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

Handler ProtocolStore::wrap(Handler inner) {
    return [this, inner = std::move(inner)](const Request& request) -> Bytes {
        const bool mine = request.dst == 0 && (request.cmd1 == protocolRequest || request.cmd1 == recordRequest ||
                                               request.cmd1 == blockRequest);
        // A request with a failed check also goes to the inner handler, so it cannot change the
        // selection. The inner handler runs without the lock.
        if (!mine || !request.checkOk) {
            return inner ? inner(request) : Bytes{acknowledge};
        }
        std::lock_guard lock(mutex_);
        return answer(request);
    };
}

Bytes ProtocolStore::answer(const Request& request) {
    if (request.cmd1 == protocolRequest) {
        const std::size_t index = request.cmd2;
        // The index is stored unchecked here; command 23 tests it against the list before use.
        // What the block requests read stays as it was.
        if (request.data.empty()) {
            state_.chosen = static_cast<int>(index);
            return frame(request, {});
        }
        if (index >= state_.protocols.size()) {
            // No such protocol: whatever is asked next reads zeros.
            selected_ = Bytes(request.data[0] == 0 ? 620 : 6, 0);
            return {acknowledge};
        }
        const SimProtocol& protocol = state_.protocols[index];
        if (request.data[0] == 0) {
            selected_ = protocolHead(protocol, state_.memoryFormat);
        } else {
            selected_ = Bytes(6, 0);
            put16(selected_, 0, protocol.firstIndex, state_.memoryFormat);
            put16(selected_, 2, protocol.lastIndex, state_.memoryFormat);
        }
        return {acknowledge};
    }
    if (request.cmd1 == blockRequest) {
        const std::size_t from = std::size_t{request.cmd2} * blockSize;
        const std::size_t length = request.data.empty() ? 0 : request.data[0];
        // Clipped to what is selected: a 620-byte head comes as 240, 240 and, from 480 on, 140
        // bytes. A block behind the end gets a frame without data.
        const std::size_t to = std::min(selected_.size(), from + length);
        return frame(request, from < to ? Bytes(selected_.begin() + static_cast<std::ptrdiff_t>(from),
                                                selected_.begin() + static_cast<std::ptrdiff_t>(to))
                                        : Bytes{});
    }
    // A record request: the records from the ring position on, as many as one answer holds.
    uint32_t position = 0;
    for (std::size_t i = 0; i < 4 && i < request.data.size(); ++i) {
        const std::size_t from = state_.memoryFormat == 1 ? 3 - i : i;
        position |= static_cast<uint32_t>(request.data[from]) << (8 * i);
    }
    state_.ringRequests.push_back(position);
    if (state_.chosen < 0 || static_cast<std::size_t>(state_.chosen) >= state_.protocols.size()) {
        return frame(request, {});
    }
    const SimProtocol& protocol = state_.protocols[static_cast<std::size_t>(state_.chosen)];
    Bytes records;
    uint32_t at = position;
    for (int n = 0; n < state_.recordsPerAnswer && protocol.ringSize > 0; ++n) {
        // Records are never split: one that would take the answer past 240 bytes ends it, as does
        // an empty place. Of 17-byte records at most 14 fit, 238 bytes.
        if (at >= protocol.ring.size() || protocol.ring[at].empty() ||
            records.size() + protocol.ring[at].size() > blockSize) {
            break;
        }
        records = concat({records, protocol.ring[at]});
        // Tested after the record is added, so the newest one is still sent. From position 6 with
        // five records allowed, the demo's protocol 0 gives places 6, 7, 0, 1 and 2.
        if (at == protocol.lastIndex) {
            break;
        }
        at = (at + 1) % protocol.ringSize;
    }
    return frame(request, records);
}

ProtocolStoreState demoProtocols(int memoryFormat) {
    ProtocolStoreState state;
    state.memoryFormat = memoryFormat;
    const auto value16 = [&](uint16_t value) {
        Bytes bytes(2);
        put16(bytes, 0, value, memoryFormat);
        return bytes;
    };
    const auto value32 = [&](uint32_t value) {
        Bytes bytes = concat({value16(static_cast<uint16_t>(value & 0xFFFF)), value16(static_cast<uint16_t>(value >> 16))});
        // In format 1 value16 has ordered the bytes within each half, but the low half still comes
        // first. Swapping the halves turns 03 E8 00 00 into 00 00 03 E8 for 1000.
        return memoryFormat == 1 ? Bytes{bytes[2], bytes[3], bytes[0], bytes[1]} : bytes;
    };
    SimProtocol first;
    first.ringSize = 8;
    // The first controller's analog value at status offset 0, its byte at 2 (bit 3: the tank is
    // full), its flag at 0 and its process value at 8.
    first.columns = {{1, 2, 0}, {1, 1, 2}, {2, 4, 0}, {3, 4, 8}};
    first.ring.assign(8, Bytes());
    const int seconds[5] = {30, 31, 31, 31, 33};
    // The ring's oldest record lies at place 6: the records run round its end.
    for (int n = 0; n < 5; ++n) {
        const std::size_t place = static_cast<std::size_t>((6 + n) % 8);
        // The shift binds before the or, so the byte is n with bit 3 set for odd n: 0, 9, 2, 11,
        // 4.
        first.ring[place] = concat({protocolStamp(2008, 3, 7, 13, 45, seconds[n]), value16(static_cast<uint16_t>(100 + n)),
                                    Bytes{static_cast<uint8_t>(n | (n % 2) << 3)}, value32(static_cast<uint32_t>(1000 + n)),
                                    value32(static_cast<uint32_t>(50 + n))});
    }
    first.firstIndex = 6;
    first.lastIndex = 2;
    SimProtocol second = first;
    second.ring.assign(8, Bytes());
    second.firstIndex = 0;
    second.lastIndex = 1;
    for (int n = 0; n < 2; ++n) {
        second.ring[static_cast<std::size_t>(n)] =
            concat({protocolStamp(2009, 1, 2, 8, 0, n), value16(static_cast<uint16_t>(200 + n)), Bytes{9},
                    value32(2000), value32(60)});
    }
    SimProtocol third = second;
    state.protocols = {first, second, third};
    return state;
}

} // namespace ctrsim
