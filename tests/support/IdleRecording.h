#pragma once

// An engine handle and a read channel that do nothing and hold no record, for fakes that need only
// a few of their operations: a fake derives from them and overrides what its test looks at.

#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <span>
#include <string_view>

class IdleEngineHandle : public ctr_engine_handle {
public:
    void startRecording() override {}
    void stopRecording() override {}
    void setBurstEvent() override {}
    void resetBurstEvent() override {}
    void setReceiveEvent() override {}
    void resetReceiveEvent() override {}
    bool isRecording() override { return false; }
    void recordOnce() override {}
    void clearRecording() override {}
    int32_t getLastRecord() override { return -1; }
    int32_t getPosition() override { return 0; }
    bool isPlaybackActive() override { return false; }
    void setPlaybackActive() override {}
    void clearPlaybackActive() override {}
    int32_t getRecordTime(int32_t) override { return 0; }
    int32_t getRecordDate(int32_t) override { return 0; }
    int32_t findRecord(int32_t, int32_t) override { return 0; }
    void stepForward(int32_t, int16_t) override {}
    void stepBackward(int32_t, int16_t) override {}
    void resetPosition(int16_t) override {}
    void gotoEnd(int16_t) override {}
    int16_t takeStepUnit() override { return 0; }
};

class IdleReadChannel : public rw_channel {
public:
    ctr_engine_handle* getHandle() override { return nullptr; }
    RecordBlock readRecords(const gid_vec&, int32_t, int32_t, int32_t) override { return {}; }
    RecordBlock readRecordsByTime(const gid_vec&, int32_t, int32_t, int32_t, int32_t, int32_t) override { return {}; }
    std::span<const uint8_t> readCurrentValues() override { return {}; }
    bool writeValues(const gid_vec&, std::span<const uint8_t>) override { return true; }
    void setName(std::string_view) override {}
    void requestCycle() override {}
    void sendStepData(int32_t) override {}
    bool isCyclePending() override { return false; }
};
