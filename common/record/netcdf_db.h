#pragma once

// A recorder file kept as a classic netCDF file (no attributes): the record axis "endless", the
// int variables "timeline" (milliseconds since midnight) and "dateline" (packed date), and one
// variable "g<id>" per element of the list over the record axis; a STRING of length L also runs
// over the dimension "d<L>", which all STRING elements of that length share. Unsigned values keep
// their bits in the signed netCDF type of their width.
//
// A record is in the file, and counted there, when appendRecord returns: a recorder that is killed
// leaves a file that reads to its last record.

#include "common/record/RecorderScope.h"
#include "common/record/afr_sync.h"
#include "common/record/db.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

// How a recorder file keeps an element's value (netcdf_db.cpp).
enum class RecordStorage : uint8_t;

class netcdf_db : public db {
public:
    // Opens the file at `path`, creating it when it is not there. `scope` is shared by all the
    // recorder files of the process.
    netcdf_db(const std::string& path, const gid_vec& list, int tolerance, std::shared_ptr<RecorderScope> scope);
    ~netcdf_db() override;

    int readRange(const gid_vec& list, int32_t startDate, int32_t startTime, int32_t endDate, int32_t endTime,
                  int count, std::vector<uint8_t>& out) override;
    bool readRecordOf(const gid_vec& list, int index, uint8_t* image) override;
    bool readRecord(int index, uint8_t* image) override;
    // Records first, first + step ... (count of them) for a caller's list, as readRecordOf gives each,
    // into consecutive record images of `recordSize` bytes from `images` on. Each variable's values
    // of the block are read at once: a chunked file unpacks a chunk once for them all.
    bool readRecordsOf(const gid_vec& list, int first, int count, int step, uint8_t* images, std::size_t recordSize);
    // False when the record could not be written whole: no file, a file that is not open for
    // records, or a failed write (reported once per file).
    bool appendRecord(uint8_t* values) override;
    int32_t getTime(int index) override;
    int32_t getDate(int index) override;
    int findRecord(int32_t date, int32_t time) override;
    void clear() override;
    bool defineVariables(const gid_vec& list) override;
    bool checkVariables(const gid_vec& list) override;

    // Opens or creates the file at `path`, which becomes the file's path. A file that does not fit
    // the element list, or is no recorder file at all, is replaced by an empty one only in the
    // scope's private folder; anywhere else it is reported and left as it is, and nothing is open.
    void open(const std::string& path);
    void close();
    // Why the file at the system path cannot be a recorder file, looked at without reading its
    // values and without waiting: not a regular file (a FIFO), a file the netCDF library cannot
    // open (foreign, empty or cut), or a head whose counts or chunks do not fit the file's size.
    // Nothing when it may be one.
    static std::optional<std::string> fileProblem(const std::filesystem::path& path);
    // How many records the recorder file at the system path holds, as its head counts them (a
    // recorder killed between records leaves the count of those it wrote whole); nothing when it
    // cannot be a recorder file (fileProblem) or has no record axis.
    static std::optional<std::size_t> recordCount(const std::filesystem::path& path);
    // Exchanges the open files of the two, with all that is known of them; the element lists,
    // markers and record limits stay where they are. Done under both files' locks, so that a
    // record appended meanwhile goes whole into one of the files.
    void swapFile(netcdf_db& other);
    // Closes the file once its records are on the disk. The flush runs without any lock held:
    // closing a long file that was just written may otherwise wait for the disk inside the
    // netCDF library's lock, which every recorder file of the process needs. False when the
    // flush failed; the file is closed all the same.
    bool flushAndClose();
    // Closes the file and copies it to `newPath`, replacing what is there. Recording goes on in
    // the temporary file afterwards: in this one when its own path names "temporary", else in the
    // copy when that one does; otherwise the file stays closed. False when the copy failed.
    bool copyTo(const std::string& newPath);

    bool isEmpty() const { return lastIndex_.load() == -1; }
    int getLastIndex() const { return lastIndex_.load(); }
    // Writes the no-value markers of the event-area elements of `list` into a record image; the
    // stamp and the bytes of the other elements stay as they are.
    void fillNoValues(const gid_vec& list, uint8_t* image) const;
    // With a limit of n, record n - 1 is overwritten by every further record.
    void setRecordLimit(int limit);
    int getRecordLimit() const { return recordLimit_; }

private:
    struct Slot;
    using Storage = RecordStorage;

    void openLocked(const std::string& path);
    void createLocked(int mode);
    void forgetFile();
    void repairTimeAxis();
    std::string mismatchOf(const gid_vec& list);
    std::vector<Slot> slotsOf(const gid_vec& list) const;
    // How a file made now keeps the entry's value: by its type and its element's forced type.
    Storage storageFor(const struct_entry& entry) const;
    int32_t stampPartAt(int index, int32_t RecordStamp::*part, int netcdf_db::*variable);
    int32_t readStampPart(int variable, int index, bool* ok = nullptr);
    void readValues(const std::vector<Slot>& slots, int index, uint8_t* image);
    std::string fileText() const;

    std::atomic<int> lastIndex_{-1};
    RecordStamp first_;
    RecordStamp last_;
    int fileId_ = -1;
    int timeVariable_ = -1;
    int dateVariable_ = -1;
    std::map<int, int> variables_;       // element id to netCDF variable id
    std::map<int, Storage> fileStorage_; // element id to how the open file keeps its value
    std::vector<Slot> ownSlots_;         // the own list's elements, in list order
    afr_sync::critical_section lock_;

    std::shared_ptr<RecorderScope> scope_;
    bool writeFailureReported_ = false;
};
