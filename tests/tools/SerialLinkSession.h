#pragma once

// What the tests of ctr-session share: the program and how long a session whose controller must
// come online stays on the line; for the serial link, a copy of the serial-link fixture that the
// simulated controller serves, the lines of an output and the values a recording file holds as
// ncdump prints them.

#include "support/RecordedValues.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

// The seconds (`--seconds`) of a session whose steps need its controller online. The steps run as
// soon as the controller answered, but the first answer can take seconds on a busy machine, and a
// session gives up on it once its time is over.
inline const std::string onlineSeconds = "5";

// Where a struct.lst places `path` in its image; zeros when it lists no such path.
struct ListPlace {
    std::size_t offset = 0;
    std::size_t size = 0;
};
inline ListPlace placeInList(const std::filesystem::path& list, const std::string& path) {
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, type, size, memory, kind, name, scale, address;
        if (fields >> id >> type >> size >> memory >> kind >> name >> scale >> address && name == path) {
            return {std::stoul(address), std::stoul(size)};
        }
    }
    return {};
}

inline void copySerialLinkProject(const TempFolder& folder) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "serial-link";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt", "config.ini"}) {
        std::filesystem::copy_file(fixture / name, folder / name);
    }
}

// Gives the head line "<length> <key>" of the copy's struct.lst the length `to` (e.g. "64 ParamLen"
// to 48); false when the list has no such line.
inline bool changeStructListLength(const TempFolder& folder, const std::string& line, int to) {
    std::string list = folder.read("struct.lst");
    const std::size_t at = list.find(line);
    const std::size_t space = line.find(' ');
    if (at == std::string::npos || space == std::string::npos) {
        return false;
    }
    list.replace(at, space, std::to_string(to));
    folder.write("struct.lst", list);
    return true;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        found.push_back(line);
    }
    return found;
}

// The values of a variable of a recording file, in record order; none when ncdump cannot read it.
inline std::vector<std::string> valuesOf(const std::filesystem::path& file, const std::string& variable) {
    const Outcome outcome = runTool("/usr/bin/ncdump", {"-v", variable, file.string()});
    return outcome.exitCode == 0 ? ncdumpValues(outcome.out, variable) : std::vector<std::string>{};
}
