#pragma once

// Checks the includes of a library's folders against its layer table. The table has one line per
// layer, the lowest first; a line names the folders of the layer, and text from "#" on is a
// comment. A file may include its own folder and the folders of its layer and the layers below;
// an include of a higher folder, of a folder the table does not name, and a source folder the
// table does not name are violations.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

struct LayerTable {
    // The layer of each folder, 0 for the lowest.
    std::map<std::string, int, std::less<>> layerOf;
    // Faults of the table itself: a folder named twice.
    std::vector<std::string> faults;
};

inline LayerTable parseLayerTable(std::string_view text) {
    LayerTable table;
    std::istringstream lines{std::string(text)};
    std::string line;
    int layer = 0;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string folder;
        bool any = false;
        while (words >> folder) {
            any = true;
            if (!table.layerOf.emplace(folder, layer).second) {
                table.faults.push_back(folder + " is named twice in the layer table");
            }
        }
        if (any) {
            ++layer;
        }
    }
    return table;
}

// A source file by its path below the library's folder ("surface/VisObj.cpp") and its text.
struct SourceFile {
    std::string path;
    std::string contents;
};

struct Violation {
    std::string file;
    // 0 for a folder missing from the table.
    int line = 0;
    std::string from;
    std::string to;

    std::string text() const {
        if (line == 0) {
            return file + ": folder " + from + " is not in the layer table";
        }
        return file + ":" + std::to_string(line) + ": " + from + " may not include " + to;
    }
    bool operator==(const Violation&) const = default;
};

// The folder of a path below the library's folder ("app/frame" for "app/frame/X.cpp"); empty for a
// file directly in it.
inline std::string folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Every include of `files` against the order, in the order of the files and their lines; an
// include names its folder as `#include "<library>/<folder>/<file>"`, where a folder may lie below
// another ("app/frame").
inline std::vector<Violation> findViolations(const LayerTable& table, const std::vector<SourceFile>& files,
                                             std::string_view library = "lumeno") {
    const std::regex include("^\\s*#\\s*include\\s*\"" + std::string(library) + "/([^\"]+)/[^/\"]+\"");
    std::vector<Violation> found;
    std::set<std::string> reportedFolders;
    for (const SourceFile& file : files) {
        const std::string from = folderOf(file.path);
        const auto fromLayer = table.layerOf.find(from);
        if (fromLayer == table.layerOf.end()) {
            if (reportedFolders.insert(from).second) {
                found.push_back({file.path, 0, from.empty() ? std::string(library) : from, {}});
            }
            continue;
        }
        std::istringstream lines(file.contents);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            const std::string to = match[1];
            const auto toLayer = table.layerOf.find(to);
            if (toLayer == table.layerOf.end() || toLayer->second > fromLayer->second) {
                found.push_back({file.path, number, from, to});
            }
        }
    }
    return found;
}

// The sources (.h, .cpp, .def) below `root`, their paths relative to it, sorted by path.
inline std::vector<SourceFile> readSourceTree(const std::filesystem::path& root) {
    std::vector<SourceFile> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".def")) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().lexically_relative(root).generic_string(),
                         {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

} // namespace layers
