#pragma once

// The read and write access of everybody but the data source to the exchange engine: each
// operation goes to the engine, the current values into the channel's own value block.

#include "common/values/channel.h"

#include <cstdint>
#include <span>
#include <string_view>

class engine_rw_channel : public channel, public rw_channel {
public:
    engine_rw_channel(ExchangeEngine& engine, const gid_vec& ids);

    // Asks the engine for a handle on the first call only; the engine keeps it.
    ctr_engine_handle* getHandle() override;
    RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) override;
    RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                  int32_t endTime, int32_t maxCount) override;
    std::span<const uint8_t> readCurrentValues() override;
    // The engine's answer; false, writing nothing, without values.
    bool writeValues(const gid_vec& ids, std::span<const uint8_t> values) override;
    void setName(std::string_view name) override;
    void requestCycle() override;
    void sendStepData(int32_t step) override;
    bool isCyclePending() override;

private:
    ExchangeEngine& engine_;
    ctr_engine_handle* handle_ = nullptr;
};
