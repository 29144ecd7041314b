#include "common/record/ctr_database.h"

#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <array>

namespace {

constexpr std::string_view headerLine = "# controller database v1.0 *DO NOT EDIT*";
// The header is read as the first line of at most 255 characters with its line end.
constexpr std::size_t longestFirstLine = 255;

std::size_t lastSeparator(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator != std::string::npos ? separator : path.rfind(':');
}

// The folder of the index path with its last separator, or nothing for a bare name.
std::string folderOf(const std::string& indexPath) {
    const std::size_t separator = lastSeparator(indexPath);
    return separator == std::string::npos ? std::string() : indexPath.substr(0, separator + 1);
}

// A name that stays in the recording's folder: no separator, no drive, no "..", no control
// character, and a netCDF file's extension.
bool isPlainDataFileName(const std::string& name) {
    if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".nc") != 0) {
        return false;
    }
    if (name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

// The number of a version line: from its first digit on, with a sign written just before it.
std::string_view numberOf(std::string_view line) {
    const std::size_t digit = line.find_first_of("0123456789");
    if (digit == std::string_view::npos) {
        return {};
    }
    const std::size_t start = digit > 0 && (line[digit - 1] == '-' || line[digit - 1] == '+') ? digit - 1 : digit;
    return line.substr(start);
}

struct IndexLine {
    std::string_view text;
    bool ended = false; // a line feed followed it
};

// The lines of an index file; a carriage return before the line feed is not part of the line.
std::vector<IndexLine> splitLines(std::string_view bytes) {
    std::vector<IndexLine> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        const bool ended = end != std::string_view::npos;
        if (ended && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back({line, ended});
        bytes = ended ? bytes.substr(end + 1) : std::string_view();
    }
    return lines;
}

std::string fileTextOf(const std::string& path) {
    return platform::utf8ToWindows1252(platform::toOsPath(path).string());
}

} // namespace

ctr_database::ctr_database(const std::string& indexPath, const gid_vec& allIds, int eventTolerance,
                           std::shared_ptr<RecorderScope> scope, VersionSource projectVersions)
    : scope_(std::move(scope)), projectVersions_(std::move(projectVersions)) {
    open(indexPath, allIds, eventTolerance);
    indexPath_ = indexPath;
}

ctr_database::~ctr_database() = default;

void ctr_database::defaultFileNames(const std::string& indexPath, std::string& parameterName,
                                    std::string& measurementName, std::string& eventName) {
    const std::size_t separator = lastSeparator(indexPath);
    std::string base = separator == std::string::npos ? indexPath : indexPath.substr(separator + 1);
    if (const std::size_t point = base.rfind('.'); point != std::string::npos) {
        base.resize(point);
    }
    parameterName = base + "_p.nc";
    measurementName = base + "_m.nc";
    eventName = base + "_e.nc";
}

bool ctr_database::writeIndexFile(const std::string& indexPath, const std::string& parameterName,
                                  const std::string& measurementName, const std::string& eventName) {
    const versions current = projectVersions_ ? projectVersions_() : versions{0, 0, 0.0, false};
    std::string bytes;
    bytes.append(headerLine).append("\n");
    bytes.append(parameterName).append("\n");
    bytes.append(measurementName).append("\n");
    bytes.append(eventName).append("\n");
    bytes.append("\n");
    bytes.append(platform::formatC("DEVICE_ID %i\n", current.deviceId));
    bytes.append(platform::formatC("VERS_SOFT %i\n", current.softwareVersion));
    bytes.append(platform::formatC("COMMON_VERS %.3f", current.programVersion));
    if (!platform::writeFileAtomic(platform::toOsPath(indexPath), bytes)) {
        scope_->reportError(fileTextOf(indexPath) + ": die Indexdatei kann nicht geschrieben werden");
        return false;
    }
    return true;
}

bool ctr_database::readIndexFile(const std::string& indexPath, std::string& parameterName, std::string& measurementName,
                                 std::string& eventName, versions* v, MissingIndex missing) {
    const std::filesystem::path osPath = platform::toOsPath(indexPath);
    const std::string fileText = fileTextOf(indexPath);
    std::error_code ec;
    if (!std::filesystem::exists(osPath, ec) && !ec) {
        if (missing == MissingIndex::refuse) {
            scope_->reportError(fileText + ": die Datei gibt es nicht");
            return false;
        }
        defaultFileNames(indexPath, parameterName, measurementName, eventName);
        return writeIndexFile(indexPath, parameterName, measurementName, eventName);
    }
    const platform::FileContent content = platform::readWholeFile(osPath);
    if (!content.error.empty()) {
        scope_->reportError(fileText + ": " + platform::utf8ToWindows1252(content.error));
        return false;
    }
    const std::vector<IndexLine> lines = splitLines(content.bytes);
    if (lines.empty() || !lines[0].ended || lines[0].text.size() + 1 > longestFirstLine ||
        lines[0].text != headerLine) {
        scope_->reportError(fileText + ", Zeile 1: keine Indexdatei einer Aufzeichnung");
        return false;
    }
    if (lines.size() < 4) {
        scope_->reportError(fileText + ", Zeile " + std::to_string(lines.size() + 1) +
                            ": die Indexdatei endet vor dem Namen der " +
                            std::array{"Parameter", "Mess", "Ereignis"}[lines.size() - 1] + "datei");
        return false;
    }
    std::array<std::string, 3> defaults;
    defaultFileNames(indexPath, defaults[0], defaults[1], defaults[2]);
    std::array<std::string, 3> names;
    for (std::size_t k = 0; k < names.size(); ++k) {
        names[k] = std::string(lines[k + 1].text);
        if (!isPlainDataFileName(names[k])) {
            scope_->reportWarning(fileText + ", Zeile " + std::to_string(k + 2) + ": \"" + names[k] +
                                  "\" ist kein Dateiname einer Aufzeichnung, es gilt \"" + defaults[k] + "\"");
            names[k] = defaults[k];
        }
    }
    parameterName = names[0];
    measurementName = names[1];
    eventName = names[2];
    if (v) {
        for (std::size_t k = 4; k < lines.size(); ++k) {
            const std::string_view line = lines[k].text;
            const std::string_view number = numberOf(line);
            if (line.find("DEVICE_ID") != std::string_view::npos) {
                if (!number.empty()) {
                    v->deviceId = static_cast<int16_t>(platform::atoiC(number));
                    v->found = true;
                }
            } else if (line.find("VERS_SOFT") != std::string_view::npos) {
                if (!number.empty()) {
                    v->softwareVersion = static_cast<int16_t>(platform::atoiC(number));
                    v->found = true;
                }
            } else if (line.find("COMMON_VERS") != std::string_view::npos) {
                if (!number.empty()) {
                    v->programVersion = platform::atofC(number);
                    v->found = true;
                }
            }
        }
    }
    return true;
}

bool ctr_database::checkDataFiles(const std::string& indexPath, const std::string (&names)[3]) const {
    const std::string folder = folderOf(indexPath);
    for (const std::string& name : names) {
        const std::filesystem::path osPath = platform::toOsPath(folder + name);
        std::error_code ec;
        if (!std::filesystem::exists(osPath, ec)) {
            continue;
        }
        if (const std::optional<std::string> problem = netcdf_db::fileProblem(osPath)) {
            scope_->reportError("DB-Problem : " + fileTextOf(folder + name) + " ist keine lesbare Aufzeichnungsdatei (" +
                                *problem + "), die Aufzeichnung wird nicht ge\xF6" "ffnet");
            return false;
        }
    }
    return true;
}

bool ctr_database::open(const std::string& indexPath, const gid_vec& allIds, int eventTolerance) {
    std::string names[3];
    if (!readIndexFile(indexPath, names[0], names[1], names[2], nullptr)) {
        // An index file that is there but cannot be read keeps its names: it is not replaced.
        std::error_code ec;
        if (std::filesystem::exists(platform::toOsPath(indexPath), ec)) {
            scope_->reportError(fileTextOf(indexPath) + ": die Aufzeichnung wird nicht ge\xF6"
                                                        "ffnet, die Indexdatei bleibt unver\xE4ndert");
            return false;
        }
        return create(indexPath, allIds, eventTolerance);
    }
    const std::string folder = folderOf(indexPath);
    const gid_vec lists[3] = {allIds.parameterIds(), allIds.measurementIds(), allIds.eventIds()};
    std::unique_ptr<netcdf_db>* files[3] = {&parameterFile_, &measurementFile_, &eventFile_};
    for (int k = 0; k < 3; ++k) {
        const std::string path = folder + names[k];
        if (*files[k]) {
            (*files[k])->open(path);
        } else {
            *files[k] = std::make_unique<netcdf_db>(path, lists[k], k == 2 ? eventTolerance : 0, scope_);
            // A new recording starts empty; a file outside the private folder may hold a saved
            // recording and is never emptied on the way.
            if (scope_->mayReplace(platform::toOsPath(path))) {
                (*files[k])->clear();
            }
        }
    }
    return true;
}

bool ctr_database::create(const std::string& indexPath, const gid_vec& allIds, int eventTolerance) {
    std::string names[3];
    defaultFileNames(indexPath, names[0], names[1], names[2]);
    if (writeIndexFile(indexPath, names[0], names[1], names[2])) {
        const std::string folder = folderOf(indexPath);
        parameterFile_.reset();
        measurementFile_.reset();
        eventFile_.reset();
        parameterFile_ = std::make_unique<netcdf_db>(folder + names[0], allIds.parameterIds(), 0, scope_);
        measurementFile_ = std::make_unique<netcdf_db>(folder + names[1], allIds.measurementIds(), 0, scope_);
        eventFile_ = std::make_unique<netcdf_db>(folder + names[2], allIds.eventIds(), eventTolerance, scope_);
    }
    return false;
}

std::optional<ctr_database::Files> ctr_database::switchTo(const std::string& indexPath, const gid_vec& allIds,
                                                          int eventTolerance) {
    std::string names[3];
    if (!parameterFile_ || !measurementFile_ || !eventFile_ ||
        !readIndexFile(indexPath, names[0], names[1], names[2], nullptr)) {
        return std::nullopt;
    }
    const std::string folder = folderOf(indexPath);
    const gid_vec lists[3] = {allIds.parameterIds(), allIds.measurementIds(), allIds.eventIds()};
    Files next;
    for (int k = 0; k < 3; ++k) {
        next.push_back(std::make_unique<netcdf_db>(folder + names[k], lists[k], k == 2 ? eventTolerance : 0, scope_));
        if (!next.back()->isOpen()) {
            return std::nullopt;
        }
    }
    netcdf_db* files[3] = {parameterFile_.get(), measurementFile_.get(), eventFile_.get()};
    for (int k = 0; k < 3; ++k) {
        files[k]->swapFile(*next[k]);
    }
    return next;
}

void ctr_database::close() {
    for (netcdf_db* file : {parameterFile_.get(), measurementFile_.get(), eventFile_.get()}) {
        if (file) {
            file->close();
        }
    }
}

void ctr_database::setEventTolerance(int ms) {
    if (eventFile_) {
        eventFile_->setMatchTolerance(ms);
    }
}
