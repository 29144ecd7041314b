#pragma once

// What the drivers share before and around a run of the plug-in library: the project folder
// they were given, checked and made the run's, and the library's run itself.

#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

// The library's run from piStartLibrary to piStopLibrary, ended on every way out of main.
class LibraryRun {
public:
    LibraryRun() { piStartLibrary(); }
    ~LibraryRun() { piStopLibrary(); }
    LibraryRun(const LibraryRun&) = delete;
    LibraryRun& operator=(const LibraryRun&) = delete;
};

// Makes `project` the project folder and answers it as an absolute path; nothing, said on
// standard error under the tool's name, when it is no folder.
inline std::optional<std::filesystem::path> enterProjectFolder(std::string_view tool,
                                                               const std::filesystem::path& project) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(project, error);
    if (project.empty() || error || !std::filesystem::is_directory(folder)) {
        std::cerr << tool << ": no project folder \"" << project.string() << "\"\n";
        return std::nullopt;
    }
    FDsetProjectFolder(folder);
    return folder;
}
