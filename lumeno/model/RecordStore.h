#pragma once

// The recording as the run-time system object and the charts reach it: the record store behind the
// host's read channel (its records in time order, the playback position, the navigation mark) and
// the read channel itself (blocks of records for an element-id list, and writes to the controller).
// The main program's objects implement both; tests fake them.

#include "interfaces/PlugInHost.h"
#include "lumeno/run/PackedDateTime.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class gid_vec;

class RecordStore {
public:
    virtual ~RecordStore() = default;
    // -1 while the store holds no record.
    virtual int32_t getLastIndex() = 0;
    // The record index that the playback stands on.
    virtual int32_t getPlaybackPosition() = 0;
    // The mark that the last navigation of the store left: 1 after a step by the record panel's
    // own buttons, otherwise the number the navigating caller gave. Taking it resets it to 0, so
    // each navigation is seen by one cycle only.
    virtual int16_t takeNavigationMark() = 0;
    // Milliseconds since midnight of record `index`.
    virtual int32_t getRecordTime(int32_t index) = 0;
    // Packed date (year << 16 | month << 8 | day) of record `index`.
    virtual int32_t getRecordDate(int32_t index) = 0;
    // The index of the record at that date and time of day.
    virtual int32_t findRecord(int32_t packedDate, int32_t milliseconds) = 0;
};

class RecordChannel {
public:
    virtual ~RecordChannel() = default;
    // The store behind the channel; made on the first call and kept by the channel.
    virtual RecordStore* getHandle() = 0;
    // At most `maxCount` records from `first` on, every `step`-th one.
    virtual RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) = 0;
    // At most `maxCount` records between the two times, both included.
    virtual RecordBlock readRecordsByTime(const gid_vec& ids, PackedDateTime start, PackedDateTime end,
                                          int32_t maxCount) = 0;
    // Puts the listed elements' values into the exchange engine's send buffer for the controller.
    virtual void writeValues(const gid_vec& ids, std::span<const uint8_t> values) = 0;
};
