#pragma once

// A recorder file: the records of one recording area, each a time stamp and one value for every
// element of the file's element list, appended at the end, read by index, searched by stamp and
// read as a thinned range.
//
// A record image is the byte block that callers exchange with a file for one record: the packed
// date (4 bytes), the milliseconds since midnight (4 bytes), then the value of each element of a
// list in list order, each taking its entry's size, in the machine's byte order. Ids that the
// element table does not know take no bytes.

#include "interfaces/gid_vec.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class db {
public:
    db(const std::string& path, const gid_vec& list, int tolerance);
    virtual ~db();
    db(const db&) = delete;
    db& operator=(const db&) = delete;

    virtual bool isOpen() const;
    // The records of `list` between two stamps, thinned to at most `count`: answers their number
    // n and fills `out` with n + 1 record images of the list; 0 (and `out` untouched) when either
    // stamp has no record.
    virtual int readRange(const gid_vec& list, int32_t startDate, int32_t startTime, int32_t endDate, int32_t endTime,
                          int count, std::vector<uint8_t>& out) = 0;
    // Record `index` for a caller's list; elements that the file lacks keep their bytes.
    virtual bool readRecordOf(const gid_vec& list, int index, uint8_t* image) = 0;
    virtual bool readRecord(int index, uint8_t* image) = 0;
    // `values` points at the values of a record image of the file's own list; its stamp is the
    // eight bytes before it, and a stamp that was refused is replaced there.
    virtual bool appendRecord(uint8_t* values) = 0;
    virtual int32_t getTime(int index) = 0;
    virtual int32_t getDate(int index) = 0;
    // The index of the record at or near the stamp, -1 when there is none.
    virtual int findRecord(int32_t date, int32_t time) = 0;
    virtual void clear() = 0;
    virtual bool defineVariables(const gid_vec& list) = 0;
    virtual bool checkVariables(const gid_vec& list) = 0;

    const std::string& getPath() const { return path_; }
    const gid_vec& getList() const { return list_; }
    int getMatchTolerance() const { return tolerance_.load(); }
    // In stamp units; 0 means no limit.
    void setMatchTolerance(int tolerance) { tolerance_.store(tolerance); }

protected:
    std::string path_;
    gid_vec list_;
    std::atomic<bool> open_{false};
    std::atomic<int> tolerance_;
    int recordLimit_ = 16'777'216;
};
