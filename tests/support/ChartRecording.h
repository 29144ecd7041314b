#pragma once

// A recording as the trend chart reads it, for the chart tests and the chart benchmark: a handle
// without records, and a read channel that hands out one prepared block for any range and notes
// what it was asked for.

#include "interfaces/gid_vec.h"
#include "support/IdleRecording.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace charttest {

class BlockChannel : public IdleReadChannel {
public:
    ctr_engine_handle* getHandle() override { return &store; }
    RecordBlock readRecords(const gid_vec&, int32_t, int32_t maxCount, int32_t step) override {
        indexReads.push_back({maxCount, step});
        return block;
    }
    RecordBlock readRecordsByTime(const gid_vec& ids, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        readIds = ids.ids();
        return block;
    }

    IdleEngineHandle store;
    RecordBlock block;
    // The ids of the last read by time; (count, step) of each read by index.
    std::vector<int> readIds;
    std::vector<std::pair<int32_t, int32_t>> indexReads;
};

// Appends a value's bytes as they lie in memory: little-endian here, as the host's blocks are.
inline void putLittle(std::vector<uint8_t>& out, const void* value, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace charttest
