/*
 * Stands in for an exchange engine without any controller: requests are appended to lists or
 * counted, and reads are answered from fields the test fills beforehand. Channels reach it through
 * the handles it creates and keeps, each with its own recording switch, playback flag and
 * position. A name set earlier is attached to every later write, and the begin and end of a burst
 * set a flag that is stored with each burst record. Nothing here locks, so a test and its channels
 * have to take turns.
 */
#pragma once

// An exchange engine for the channel and value-interface tests: it records what its channels ask
// of it and answers from what the test put into it.

#include "common/values/ExchangeEngine.h"
#include "common/values/channel.h"
#include "interfaces/gid_vec.h"
#include "support/IdleRecording.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

// A handle that notes the recording switch, the playback position and the step unit.
class FakeHandle : public IdleEngineHandle {
public:
    void startRecording() override { recording = true; }
    void stopRecording() override { recording = false; }
    bool isRecording() override { return recording; }
    // Only the position goes back to 0; the recording switch and lastRecord stay as they are.
    void clearRecording() override { position = 0; }
    int32_t getLastRecord() override { return lastRecord; }
    int32_t getPosition() override { return position; }
    bool isPlaybackActive() override { return playback; }
    void setPlaybackActive() override { playback = true; }
    void clearPlaybackActive() override { playback = false; }
    void stepForward(int32_t count, int16_t unit) override { move(position + count, unit); }
    void stepBackward(int32_t count, int16_t unit) override { move(position - count, unit); }
    void resetPosition(int16_t unit) override { move(0, unit); }
    void gotoEnd(int16_t unit) override { move(lastRecord, unit); }
    // Reading the unit also resets it to 0, so a second call without a step in between returns 0.
    int16_t takeStepUnit() override { return std::exchange(stepUnit, int16_t{0}); }

    rw_channel* owner = nullptr;
    bool recording = false;
    bool playback = false;
    // With the initial -1, gotoEnd ends at position 0, because move cuts negative targets off.
    int32_t lastRecord = -1;
    int32_t position = 0;
    int16_t stepUnit = 0;

private:
    // Every step, reset and jump to the end comes through here. The lower bound is 0 and there is
    // no upper one: from position 3, stepping back 5 gives 0, while stepping forward 5 gives 8
    // even if lastRecord is 4. The unit is noted even when the position does not change.
    void move(int32_t to, int16_t unit) {
        stepUnit = unit;
        position = std::max(to, 0);
    }
};

class FakeEngine : public ExchangeEngine {
public:
    struct Write {
        std::string name;
        std::vector<int> ids;
        std::vector<char> values;
    };

    RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) override {
        // The arguments are only noted; the answer is the whole of `records`, whatever range or
        // step was asked for.
        recordReads.push_back({ids.ids(), first, maxCount, step});
        return records;
    }
    RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                  int32_t endTime, int32_t maxCount) override {
        timeReads.push_back({ids.ids(), startDate, startTime, endDate, endTime, maxCount});
        return records;
    }
    // Copies `current` into the block, as far as both reach.
    char* readCurrentValues(const gid_vec& ids, char* block) override {
        // The block must hold the total length plus 8 bytes. With a total length of 6 and 10 bytes
        // in `current`, the limit is 14 and 10 bytes are copied; the rest of the block keeps its
        // old content.
        const std::size_t size = static_cast<std::size_t>(std::max(ids.getTotalLength(), 0)) + 8;
        std::memcpy(block, current.data(), std::min(size, current.size()));
        ++currentReads;
        return block;
    }
    bool writeValues(const gid_vec& ids, const char* block) override {
        // Unlike a burst record, the block is taken without 8 further bytes. The write is noted
        // before the answer is given, so a refused one appears in `writes` too.
        const std::size_t size = static_cast<std::size_t>(std::max(ids.getTotalLength(), 0));
        writes.push_back({name, ids.ids(), std::vector<char>(block, block + size)});
        return writeAnswer;
    }
    void setName(const std::string& newName) override { name = newName; }
    void requestCycle() override { ++cycleRequests; }
    void sendStepData(int32_t step) override { steps.push_back(step); }
    bool isCyclePending() override { return cyclePending; }
    ctr_engine_handle* createHandle(rw_channel& channel) override {
        // The engine owns the handle and the caller gets a bare pointer, which stays valid as the
        // vector grows but not beyond the engine's life.
        handles.push_back(std::make_unique<FakeHandle>());
        handles.back()->owner = &channel;
        return handles.back().get();
    }

    void beginBurst() override {
        ++burstsBegun;
        inBurst = true;
    }
    // Keeps the record as its list lays it out.
    void writeBurstRecord(const gid_vec& ids, const char* record) override {
        const std::size_t size = static_cast<std::size_t>(std::max(ids.getTotalLength(), 0)) + 8;
        burstRecords.emplace_back(record, record + size);
        // Kept in step with burstRecords: the same index tells whether that record came between
        // beginBurst and endBurst.
        burstRecordsInBurst.push_back(inBurst);
    }
    void endBurst() override {
        ++burstsEnded;
        inBurst = false;
    }

    bool addMessageChannel(message_channel* channel) override {
        messageChannels.push_back(channel);
        return true;
    }
    bool removeMessageChannel(message_channel* channel) override {
        const auto found = std::find(messageChannels.begin(), messageChannels.end(), channel);
        if (found == messageChannels.end()) {
            return false;
        }
        // Takes out the first match only, so a channel added twice is still listed once
        // afterwards.
        messageChannels.erase(found);
        return true;
    }

    burst_write_channel* getBurstWriteChannel() override { return burstChannel.get(); }
    burst_write_channel* createBurstWriteChannel(const gid_vec& ids) override {
        ++burstChannelsMade;
        // A new channel replaces the previous one and destroys it, so pointers handed out earlier
        // become invalid.
        burstChannel = std::make_unique<burst_write_channel>(this, ids);
        return burstChannel.get();
    }

    void setRecordingModified(bool modified) override { recordingModified = modified; }
    bool isRecordingModified() override { return recordingModified; }
    int writeParameterRecord() override {
        ++parameterRecords;
        return 1;
    }
    void setBurstEvent() override { ++burstEvents; }

    struct IndexRead {
        std::vector<int> ids;
        int32_t first, maxCount, step;
    };
    struct TimeRead {
        std::vector<int> ids;
        int32_t startDate, startTime, endDate, endTime, maxCount;
    };

    // What the engine answers.
    RecordBlock records;
    std::vector<char> current;
    bool writeAnswer = true;
    bool cyclePending = false;

    // What it was asked.
    std::string name;
    std::vector<IndexRead> recordReads;
    std::vector<TimeRead> timeReads;
    int currentReads = 0;
    std::vector<Write> writes;
    int cycleRequests = 0;
    std::vector<int32_t> steps;
    std::vector<std::unique_ptr<FakeHandle>> handles;
    int burstsBegun = 0;
    int burstsEnded = 0;
    bool inBurst = false;
    std::vector<std::vector<char>> burstRecords;
    std::vector<bool> burstRecordsInBurst;
    std::vector<message_channel*> messageChannels;
    std::unique_ptr<burst_write_channel> burstChannel;
    int burstChannelsMade = 0;
    bool recordingModified = false;
    int parameterRecords = 0;
    int burstEvents = 0;
};

} // namespace enginetest
