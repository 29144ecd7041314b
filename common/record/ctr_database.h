#pragma once

// One recording as the exchange engine sees it: an index file (".qlf") and three recorder files
// in the same folder, named by it: the parameter file (elements of area P), the measurement file
// (area M) and the event file (area E).
//
// The index file, byte for byte, each line ending in a line feed but the last:
//     # controller database v1.0 *DO NOT EDIT*
//     <parameter file name>
//     <measurement file name>
//     <event file name>
//     (an empty line)
//     DEVICE_ID <the project's device id>
//     VERS_SOFT <the project's software version>
//     COMMON_VERS <the program version, three decimals>
// The names are plain "*.nc" file names; a name that would lead out of the recording's folder is
// not taken.

#include "common/record/RecorderScope.h"
#include "common/record/netcdf_db.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ctr_database {
public:
    struct versions {
        int16_t deviceId = -1;
        int16_t softwareVersion = -1;
        double programVersion = -1.0;
        bool found = false; // a version line was read
    };
    // The project's device id and software version, and the program version, as they are when an
    // index file is written.
    using VersionSource = std::function<versions()>;

    // Opens the recording of `indexPath`. `scope` is shared with every recorder file of the process.
    ctr_database(const std::string& indexPath, const gid_vec& allIds, int eventTolerance,
                 std::shared_ptr<RecorderScope> scope, VersionSource projectVersions);
    ~ctr_database();
    ctr_database(const ctr_database&) = delete;
    ctr_database& operator=(const ctr_database&) = delete;

    // Reads the index file and opens its three files in place; a missing index file is written
    // with the default names first. An index file that cannot be read is reported and left as it
    // is: false.
    bool open(const std::string& indexPath, const gid_vec& allIds, int eventTolerance);
    // Writes a new index file with the default names and opens new files by it. Always false, so
    // that opening a recording without a valid index file answers false.
    bool create(const std::string& indexPath, const gid_vec& allIds, int eventTolerance);
    void close();

    // Files that were recorded into, still open.
    using Files = std::vector<std::unique_ptr<netcdf_db>>;
    // Opens (or makes) the three files of another index file beside the ones in use, then swaps
    // them in one by one, each under its own lock: a writer never waits while a file is made or
    // closed, and a record written meanwhile lands in one of the two sets. Answers the files that
    // were in use, still open, since closing them may wait for the disk. Nothing, and the files
    // in use stay, when the index file cannot be read or a file does not open.
    std::optional<Files> switchTo(const std::string& indexPath, const gid_vec& allIds, int eventTolerance);

    // What readIndexFile does with an index file that is not there.
    enum class MissingIndex {
        // Writes it with the default names: a recording about to be saved or recorded into.
        write,
        // Reports it, naming the file, and writes nothing: a recording to be opened.
        refuse,
    };
    // The three names (and, when `v` is given, the versions) of an index file. A missing one is
    // written with the default names or refused, as `missing` says; one that does not begin with
    // the header line or ends before its names is reported: false.
    bool readIndexFile(const std::string& indexPath, std::string& parameterName, std::string& measurementName,
                       std::string& eventName, versions* v, MissingIndex missing = MissingIndex::write);
    // Whether the three data files named in `names`, beside the index file, may be recorder files,
    // looked at where they lie before anything copies or opens them (netcdf_db::fileProblem).
    // The first that may not is reported with its name and why: false. A missing file is left to
    // whoever opens it.
    bool checkDataFiles(const std::string& indexPath, const std::string (&names)[3]) const;
    bool writeIndexFile(const std::string& indexPath, const std::string& parameterName,
                        const std::string& measurementName, const std::string& eventName);
    // The index file's name without its folder, cut at its last ".", with "_p.nc", "_m.nc", "_e.nc".
    static void defaultFileNames(const std::string& indexPath, std::string& parameterName, std::string& measurementName,
                                 std::string& eventName);

    netcdf_db* getParameterFile() const { return parameterFile_.get(); }
    netcdf_db* getMeasurementFile() const { return measurementFile_.get(); }
    netcdf_db* getEventFile() const { return eventFile_.get(); }
    const std::string& getIndexPath() const { return indexPath_; }

    void setEventTolerance(int ms);

private:
    std::string indexPath_;
    std::unique_ptr<netcdf_db> parameterFile_;
    std::unique_ptr<netcdf_db> measurementFile_;
    std::unique_ptr<netcdf_db> eventFile_;
    std::shared_ptr<RecorderScope> scope_;
    VersionSource projectVersions_;
};
