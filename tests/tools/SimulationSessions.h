#pragma once

// What the ctr-session tests on a project's simulation library share: the values a --read printed,
// an element's struct.lst line, and the CSV file that the record panel's timed export writes of a
// short recording.

#include "tools/LumenoDumpRun.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The values ctr-session --read printed, by element path.
inline std::map<std::string, std::string> valuesRead(const std::string& out) {
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos) {
            values[line.substr(first + 1, second - first - 1)] = line.substr(second + 1);
        }
    }
    return values;
}

// The id of the struct.lst line of `path`, with its type word and size; empty when none.
struct ListedLine {
    std::string id;
    std::string type;
    std::string size;
};
inline ListedLine listed(const std::filesystem::path& list, const std::string& path) {
    std::ifstream in(list, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            fields.push_back(cell);
        }
        if (fields.size() == 8 && fields[5] == path) {
            return {std::to_string(std::stoi(fields[0])), fields[1], fields[2]};
        }
    }
    return {};
}

// Records the simulation of `project` for a moment and lets the record panel's timed export write
// its CSV file into `exports`; the session's outcome and the files the folder then holds.
struct RecordedExport {
    Outcome outcome;
    std::vector<std::filesystem::path> files;
};
inline RecordedExport exportRecordedSimulation(const std::filesystem::path& project,
                                               const std::filesystem::path& exports) {
    std::ofstream(project / "recordsettings.txt", std::ios::binary | std::ios::trunc)
        << "0?12?0?0?0?1???1?12?0?0?1?2?csv_%d?" + exports.string() + "/?1?1?0?200?500?0?0?1?1?";
    RecordedExport result;
    result.outcome = runTool(TEST_BIN_DIR "/ctr-session", {"--project", project.string(), "--sim", "--panel",
                                                           "receive,record,wait:1500,tick,wait:500"});
    for (const auto& entry : std::filesystem::directory_iterator(exports)) {
        result.files.push_back(entry.path());
    }
    return result;
}
