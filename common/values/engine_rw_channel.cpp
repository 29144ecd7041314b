/*
 * Gives a client of the engine access to its records, current values and cycle control, mostly by
 * passing calls straight on. Current values go through the channel's own block, while a write gets
 * a temporary block of its own.
 */
#include "common/values/engine_rw_channel.h"

#include <algorithm>
#include <string>
#include <vector>

engine_rw_channel::engine_rw_channel(ExchangeEngine& engine, const gid_vec& ids)
    : channel(&engine, ids), engine_(engine) {}

// The handle is made at the first request and then reused. The engine owns it, so it must not be
// deleted here.
ctr_engine_handle* engine_rw_channel::getHandle() {
    if (!handle_) {
        handle_ = engine_.createHandle(*this);
    }
    return handle_;
}

RecordBlock engine_rw_channel::readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) {
    return engine_.readRecords(ids, first, maxCount, step);
}

RecordBlock engine_rw_channel::readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime,
                                                 int32_t endDate, int32_t endTime, int32_t maxCount) {
    return engine_.readRecordsByTime(ids, startDate, startTime, endDate, endTime, maxCount);
}

// The span points into the channel's own block, stamp first: the next call overwrites what it
// shows, and it must not outlive the channel.
std::span<const uint8_t> engine_rw_channel::readCurrentValues() {
    engine_.readCurrentValues(getIds(), valueBlock());
    return {reinterpret_cast<const uint8_t*>(valueBlock()), valueBlockSize()};
}

bool engine_rw_channel::writeValues(const gid_vec& ids, std::span<const uint8_t> values) {
    if (values.empty()) {
        return false;
    }
    // The engine takes each element's size of bytes (a text ends by its length); a block that
    // gives fewer reads zeros behind its end, never past it.
    std::size_t reach = values.size();
    for (const int id : ids.ids()) {
        const struct_entry* entry = ids.findEntry(id);
        // Two elements of 4 and 2 bytes with 4 bytes given make 4 + 12 + 10 = 26. A negative size
        // counts as 0, since the cast would turn it into a huge number; an id without entry adds
        // nothing.
        reach += entry ? static_cast<std::size_t>(std::max<int16_t>(entry->size, 0)) + sizeof(double) : 0;
    }
    std::vector<char> block(reach, 0);
    std::copy(values.begin(), values.end(), block.begin());
    // Unlike the block of readCurrentValues, this one has no stamp: the first value starts at byte
    // 0.
    return engine_.writeValues(ids, block.data());
}

void engine_rw_channel::setName(std::string_view name) {
    engine_.setName(std::string(name));
}

void engine_rw_channel::requestCycle() {
    engine_.requestCycle();
}

void engine_rw_channel::sendStepData(int32_t step) {
    engine_.sendStepData(step);
}

bool engine_rw_channel::isCyclePending() {
    return engine_.isCyclePending();
}
