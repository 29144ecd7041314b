#pragma once

// One file of the HTML documentation while it is written: its bytes go into a temporary file in
// its folder, which replaces the file when the page is closed, so that an export that stops early
// or fails to write leaves the previous page whole. Pages are UTF-16LE, each code unit two bytes,
// low byte first; every write and the close are checked.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class LibraryFiles;

class DocPage {
public:
    // Null when the page cannot be made, reported as the library reports a file it cannot open.
    static std::unique_ptr<DocPage> open(LibraryFiles& files, std::string_view name, int16_t folder);
    // A page that was never closed is dropped: its temporary file goes, the old file stays.
    ~DocPage();
    DocPage(const DocPage&) = delete;
    DocPage& operator=(const DocPage&) = delete;

    void write(std::u16string_view text);
    // The byte-order mark FF FE.
    void writeBom();
    // Bytes as they are, for the one 8-bit file of the set.
    void writeBytes(std::string_view bytes);
    // Puts the page in place of its file. False, with the reason in the log, when a write or the
    // close failed; the old file then stays.
    bool close();

    const std::filesystem::path& target() const { return target_; }

private:
    DocPage(FILE* file, std::filesystem::path target, std::filesystem::path temporary);

    FILE* file_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::string failure_; // the first write error
};
