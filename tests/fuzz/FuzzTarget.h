#pragma once

// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput; it is linked either with
// libFuzzer (scripts/fuzz.sh) or with the replay main, which feeds it the files of its corpus
// under ctest. A target keeps nothing of one input for the next: files it reads are written anew
// into the process's folder, and plug-in state lives in a FuzzRun made per input.

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder under $TMPDIR made on first use and removed when the process ends, the same for every
// input: making one per input would cost more than most readers. It holds "project/" (the project
// folder of the runs) and "ksml/" beside it, where language files are found.
const std::filesystem::path& processFolder();
std::filesystem::path projectFolder();

// Removes what an earlier input left in the process's folder; its two sub-folders stay, emptied.
void clearProcessFolder();

// Writes a file below the process's folder, replacing what is there.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The XML library starts up with its first parser and shuts down with its last; a run's parser
// lives for one input only, and starting the library for each would cost more than the parse.
// Keeps one parser for the rest of the process.
void keepXmlLibraryReady();

// The text up to the next line feed; `text` keeps what follows it.
inline std::string_view nextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

// The entries of a generated C initialiser of an array ("{a, b, }" or "{a, b}"): its non-blank
// parts between the commas. Nothing when the text is no brace list of ASCII characters.
inline std::size_t initialiserEntries(std::string_view init) {
    if (init.size() < 2 || init.front() != '{' || init.back() != '}') {
        return 0;
    }
    std::size_t entries = 0;
    bool filled = false;
    for (const char c : init.substr(1, init.size() - 2)) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return 0;
        }
        if (c == ',') {
            entries += filled ? 1 : 0;
            filled = false;
        } else if (c != ' ') {
            filled = true;
        }
    }
    return entries + (filled ? 1 : 0);
}

// Calls `apply`(name, value) for each "name=value" of a line of them separated by ";", as the
// targets that build a template take its attributes; items without "=" are skipped.
template <typename Apply> void forEachAttribute(std::string_view line, Apply apply) {
    while (!line.empty()) {
        const std::size_t end = line.find(';');
        const std::string_view item = line.substr(0, end);
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
        const std::size_t equals = item.find('=');
        if (equals != std::string_view::npos) {
            apply(item.substr(0, equals), item.substr(equals + 1));
        }
    }
}

// Stops the program with a message when a property of a reader does not hold; libFuzzer and the
// replay both report it as a crash with the input that caused it.
[[noreturn]] void fail(const std::string& what);
inline void check(bool condition, const char* what) {
    if (!condition) {
        fail(what);
    }
}

// Keeps a value that a target computes only to make the reader's results be read, so that the
// compiler cannot drop the reads.
inline void keep(uint64_t value) {
    volatile uint64_t sink = value;
    static_cast<void>(sink);
}

// The basic functions' state of one input, pointing at the cleared project folder.
class FundelFolder {
public:
    FundelFolder();
    FundelFolder(const FundelFolder&) = delete;
    FundelFolder& operator=(const FundelFolder&) = delete;

private:
    // Made before the project folder is set: the folder belongs to this state.
    FundelRun fundel_;
};

// A fresh run of the basic functions and of the plug-in for one input, whose error handler's
// lines are dropped: what the readers report is not what a fuzz run looks at, and thousands of
// inputs a second would flood standard output.
class FuzzRun {
public:
    FuzzRun();
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;

private:
    FundelFolder folder_;
    PlugInRun run_;
};

} // namespace fuzz
