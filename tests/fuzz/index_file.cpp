// The index file of a recording (".qlf"), which names the recording's three data files: a
// recording may come from anywhere, and the names it holds must not lead out of its folder.

#include "FuzzTarget.h"

#include "common/record/ctr_database.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    const std::filesystem::path index = fuzz::projectFolder() / "input.qlf";
    const std::string bytes(fuzz::bytesOf(data, size));
    fuzz::writeFile(index, bytes);

    const auto scope = std::make_shared<RecorderScope>([](const std::string&, const std::string&, int16_t, int16_t) {});
    const gid_vec ids(std::make_shared<element_table>());
    // Opening reads the index file and opens the data files it names.
    ctr_database database(index.string(), ids, 0, scope, {});
    for (const netcdf_db* file :
         {database.getParameterFile(), database.getMeasurementFile(), database.getEventFile()}) {
        if (file) {
            const std::filesystem::path path(file->getPath());
            fuzz::check(path.parent_path() == fuzz::projectFolder(), "a data file outside the recording's folder");
            fuzz::check(path.extension() == ".nc", "a data file that is no netCDF file");
        }
    }

    std::string names[3];
    ctr_database::versions versions;
    const bool read = database.readIndexFile(index.string(), names[0], names[1], names[2], &versions);
    fuzz::check(read == (database.getParameterFile() != nullptr), "the index file read two ways");
    fuzz::check(read || !versions.found, "versions from an index file that was not read");
    fuzz::check(platform::readFileBytes(index) == bytes, "the index file was changed");

    // Read as an opening reads it: the same answer for a file that is there, and a name that is
    // not there is refused without a file made for it.
    std::string opened[3];
    const bool readToOpen = database.readIndexFile(index.string(), opened[0], opened[1], opened[2], nullptr,
                                                   ctr_database::MissingIndex::refuse);
    fuzz::check(readToOpen == read, "the index file read two ways");
    const std::filesystem::path missing = fuzz::projectFolder() / "missing.qlf";
    fuzz::check(!database.readIndexFile(missing.string(), opened[0], opened[1], opened[2], nullptr,
                                        ctr_database::MissingIndex::refuse),
                "a missing index file taken for one");
    fuzz::check(!std::filesystem::exists(missing), "opening wrote a missing index file");
    return 0;
}
