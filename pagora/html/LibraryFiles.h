#pragma once

// The display library's message texts and their language, the base folder of its fonts and
// documentation pages, the one routine that opens those files and the one that reports a file
// problem. Reports go to the run's message sink: headless they are written to standard error, the
// program's windows show them in a topmost box.

#include "interfaces/PagoraHtml.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where the library's boxes go. Texts are Windows-1252.
class PagoraMessageSink {
public:
    virtual ~PagoraMessageSink() = default;
    virtual void show(std::string_view caption, std::string_view text) = 0;
};

// Writes "<caption>: <text>" to standard error; never waits for anyone.
class StandardErrorSink : public PagoraMessageSink {
public:
    void show(std::string_view caption, std::string_view text) override;
};

namespace pagoramsg {
constexpr int outOfDisplay = 5;
constexpr int error = 6;
constexpr int directory = 10;
constexpr int file = 11;
constexpr int missing = 12;
} // namespace pagoramsg

// Message `n` (0 to 12) in language 1 German, any other English; "Text fehlt" for other numbers.
std::string_view getMessText(int n, int16_t language);

class LibraryFiles {
public:
    explicit LibraryFiles(PagoraMessageSink& sink) : sink_(&sink) {}

    int16_t visLang = 1;

    void setSink(PagoraMessageSink& sink) { sink_ = &sink; }
    PagoraMessageSink& sink() { return *sink_; }
    std::string_view messText(int n) const { return getMessText(n, visLang); }

    // The base folder that environ.def in the current folder names on its first line (its line end
    // stripped); empty when there is no such file, it is empty or cannot be read, or its first line
    // runs past environLineLimit bytes (each reported once).
    // Read until a read finds a name.
    const std::string& readEnvironBase();
    // Whether environ.def was there but named no folder that could be taken (a FIFO, a device, a
    // read error, a first line longer than environLineLimit): the set's pages then went to the
    // default folders rather than to the ones the file meant.
    bool environUnusable() const { return environUnusable_; }

    // The folder that a folder code names: with environ.def its base, the base's "..\doc" and
    // "..\doc2"; without it the tool folder for the fonts and the project folder's siblings doc and
    // doc2. Resolved on the text, "\" taken as "/".
    std::filesystem::path folderOf(int16_t folder);
    // The file `name` (Windows-1252, "\" allowed) in that folder, with the case-insensitive fall-back.
    std::filesystem::path pathOf(std::string_view name, int16_t folder, bool forCreating);

    // Opens the file with a C file mode; null when it cannot be, reported unless `quiet`: -35 when
    // a documentation folder is missing, else -32 with the full path.
    FILE* openDocFile(std::string_view name, const char* mode, int16_t folder, int16_t quiet);
    // Opens a new, empty temporary file beside the file `name` of the folder, which the caller
    // renames over `target` once it is complete, so that a page is never seen half-written. Null
    // when it cannot be made or the target cannot be replaced (a folder of that name), reported as
    // openDocFile reports.
    FILE* openDocReplacement(std::string_view name, int16_t folder, std::filesystem::path& target,
                             std::filesystem::path& temporary);
    // Reads at most `limit` bytes of the file; none when it cannot be opened (reported unless quiet).
    std::optional<std::string> readDocFile(std::string_view name, int16_t folder, int16_t quiet, std::size_t limit);

    // Shows the message for a file problem or a numbered error in the sink and writes it to the log.
    void reportFileError(int16_t code, std::string_view text, int16_t number);
    // Reports the file `text` (its path) that could not be opened for the reason `why` (the
    // system's text): as missing when it is not there, else as what it is ("is a named pipe, not a
    // file", "No space left on device" ...).
    void reportFileProblem(std::string_view text, const std::string& why);
    // The body that reportFileError shows.
    std::string fileErrorText(int16_t code, std::string_view text, int16_t number) const;

private:
    // Reports that the file could not be opened for the reason `why` (the system's text): as
    // missing when it is not there, else as what it is.
    void reportOpenFailure(int16_t folder, const std::filesystem::path& path, const std::string& why);
    // Shows the body (Windows-1252) in the sink and writes it to the log as a line of its own.
    void reportBody(const std::string& body);

    PagoraMessageSink* sink_;
    std::string environBase_;
    bool environReported_ = false;
    bool environUnusable_ = false;
};

// The most of environ.def read for its first line: more is no folder name.
constexpr std::size_t environLineLimit = 4096;

// The base folder that the first bytes of environ.def name: their first line without its line end,
// ended as well by a zero byte.
std::string environBaseLine(std::string_view bytes);

// A path as Windows-1252 text for a message.
std::string pathText(const std::filesystem::path& path);
