/*
 * Keeps one temporary folder per process for the fuzz targets and brings it back to two empty
 * sub-folders before an input uses it. FundelFolder does that and then makes "project" the project
 * folder, while FuzzRun silences the error handler's lines. Trouble with the set-up itself ends
 * the process through fail().
 */
#include "FuzzTarget.h"

#include "lumeno/import/XmlDocument.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ErrorLineSink.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace fuzz {

namespace {

class DroppingLineSink : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view) override {}
    void addToLog(std::string_view) override {}
};

// Made on first use; destroyed with the other objects of the process when it exits.
std::unique_ptr<TempFolder> folder;
std::unique_ptr<XmlParser> idleParser;

} // namespace

// The folder is never replaced once made, so the reference holds until the process exits.
const std::filesystem::path& processFolder() {
    if (!folder) {
        folder = std::make_unique<TempFolder>();
    }
    return folder->path();
}

std::filesystem::path projectFolder() {
    return processFolder() / "project";
}

void keepXmlLibraryReady() {
    if (!idleParser) {
        idleParser = std::make_unique<XmlParser>();
    }
}

void clearProcessFolder() {
    const std::filesystem::path& root = processFolder();
    std::error_code ec;
    // The two sub-folders stay and are only emptied: making them anew for each input costs more
    // than many a reader.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::filesystem::path name = entry.path().filename();
        // A plain file named "project" fails this test and is removed whole, which frees the name
        // for create_directory below.
        if (entry.is_directory(ec) && (name == "project" || name == "ksml")) {
            for (const auto& inner : std::filesystem::directory_iterator(entry.path(), ec)) {
                std::filesystem::remove_all(inner.path(), ec);
            }
        } else {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
    // An existing folder is no error here; these calls matter on the first input or after an input
    // removed one.
    std::filesystem::create_directory(root / "project", ec);
    std::filesystem::create_directory(root / "ksml", ec);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) {
        fail("cannot write " + path.string());
    }
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::fflush(stderr);
    // abort() lets the fuzzer see a crash instead of going on with a half-prepared input.
    std::abort();
}

FundelFolder::FundelFolder() {
    clearProcessFolder();
    FDsetProjectFolder(projectFolder());
}

FuzzRun::FuzzRun() {
    errHandler().setLineSink(std::make_shared<DroppingLineSink>());
}

} // namespace fuzz
