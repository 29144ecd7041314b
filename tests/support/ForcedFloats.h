#pragma once

// The elements of a compiled project whose model forces a float (FTYPE 6): their struct.lst lines
// read "FLOAT 4" as those of signed 32-bit numbers do, and only the model tells them apart. The
// compiled program's test harness (cycles.c) takes their names after the list.

#include "support/ProgramRun.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// As lumeno-dump --read-struct-lst reads the list `structList` in the project, which gets it as its
// struct.lst when it lies elsewhere.
inline std::vector<std::string> forcedFloatElements(const std::filesystem::path& project,
                                                    const std::filesystem::path& structList) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::equivalent(structList, project / "struct.lst", error)) {
        fs::copy_file(structList, project / "struct.lst", fs::copy_options::overwrite_existing);
    }
    const ProgramOutcome read =
        runProgram(std::string(TEST_BIN_DIR) + "/lumeno-dump", {"--project", project.string(), "--read-struct-lst"});
    std::vector<std::string> names;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        std::string path;
        std::string forced;
        if (words >> word >> path >> forced && word == "forced" && forced == "6") {
            names.push_back(path);
        }
    }
    return names;
}
