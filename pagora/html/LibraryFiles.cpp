#include "pagora/html/LibraryFiles.h"

#include "fundel/Fundel.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <utility>

namespace {

// German first, English second; Windows-1252.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> messTexts = {{
    {"Parameter wurden ver\xE4ndert und nicht abgespeichert", "Parameters are changed without restoring"},
    {"System-Parameter wurden ver\xE4ndert und nicht abgespeichert", "System-Parameters are changed without restoring"},
    {"Kalibrierdaten wurden ver\xE4ndert und nicht abgespeichert", "Kalibration data is changed without restoring"},
    {"Processdaten wurden ver\xE4ndert und nicht abgespeichert", "Process data is changed without restoring"},
    {"Startmodus - Target", "Start mode - target"},
    {"Visualisierer au\xDF"
     "erhalb des Displays",
     "visualizer out of display"},
    {"Fehler", "Error"},
    {"Fortf\xFChren", "Continue"},
    {"Neueinschalten", "Restart"},
    {"R\xFC"
     "cksetzen",
     "Reset"},
    {"Verzeichnis ", "Directory "},
    {"Datei ", "File "},
    {" fehlt", " missing"},
}};

// Windows-1252 names become UTF-8 file names, "\" a separator.
std::filesystem::path pathFromText(std::string_view text) {
    std::string utf8 = platform::windows1252ToUtf8(text);
    for (char& c : utf8) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(utf8);
}

bool opensForWriting(const char* mode) {
    return std::strpbrk(mode, "wa+") != nullptr;
}

} // namespace

void StandardErrorSink::show(std::string_view caption, std::string_view text) {
    std::cerr << platform::windows1252ToUtf8(caption) << ": " << platform::windows1252ToUtf8(text) << std::endl;
}

std::string_view getMessText(int n, int16_t language) {
    if (n < 0 || n >= static_cast<int>(messTexts.size())) {
        return "Text fehlt";
    }
    const auto& pair = messTexts[static_cast<std::size_t>(n)];
    return language == 1 ? pair.first : pair.second;
}

std::string pathText(const std::filesystem::path& path) {
    return platform::utf8ToWindows1252(path.string());
}

std::string environBaseLine(std::string_view bytes) {
    // The system ends a name at a zero byte: what follows one is not part of the folder, and a path
    // built on the text after it would name another place than the one opened.
    std::string line(bytes.substr(0, bytes.find_first_of(std::string_view("\n\0", 2))));
    // A file written by an editor ends its line with CR LF; neither belongs to the folder's name.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

const std::string& LibraryFiles::readEnvironBase() {
    if (!environBase_.empty()) {
        return environBase_;
    }
    std::error_code ignored;
    if (!std::filesystem::exists("environ.def", ignored)) {
        if (!environReported_) {
            environReported_ = true;
            FDaddToLogFile("environ.def not found: fonts from the tool folder, documentation beside the project "
                           "folder\r\n");
        }
        return environBase_;
    }
    // Only read: a read-only installation must not lose its base folder. Only a regular file is
    // read, so that a FIFO or a device in its place is not waited for. One byte past the limit tells
    // a first line that goes on from one that ends there.
    const platform::FileContent head = platform::readFileHead("environ.def", environLineLimit + 1);
    if (head.error.empty() && head.bytes.size() > environLineLimit &&
        std::string_view(head.bytes).substr(0, environLineLimit).find_first_of(std::string_view("\n\0", 2)) ==
            std::string_view::npos) {
        // The first line goes on past what a folder name can be: a name cut at the limit would put
        // the pages into a folder nobody named. They go to the default folders, as with a file
        // that cannot be read, and the set is not whole either.
        environUnusable_ = true;
        if (!environReported_) {
            environReported_ = true;
            const std::string body =
                "environ.def, line 1: longer than " + std::to_string(environLineLimit) + " bytes, no base folder taken";
            sink_->show(messText(pagoramsg::error), body);
            FDaddToLogFile(body + ": fonts from the tool folder, documentation beside the project folder\r\n");
        }
        return environBase_;
    }
    if (!head.error.empty()) {
        environUnusable_ = true;
        // The file is meant to name the base: the user is told, not left to find the pages elsewhere.
        if (!environReported_) {
            environReported_ = true;
            const std::string body = "environ.def : read/write error";
            sink_->show(messText(pagoramsg::error), body);
            FDaddToLogFile(body + " (" + head.error +
                           "): fonts from the tool folder, documentation beside the project folder\r\n");
        }
        return environBase_;
    }
    environBase_ = environBaseLine(head.bytes);
    return environBase_;
}

std::filesystem::path LibraryFiles::folderOf(int16_t folder) {
    const std::string& base = readEnvironBase();
    const char* sibling = folder == docfolder::doc ? "doc" : folder == docfolder::doc2 ? "doc2" : nullptr;
    if (base.empty()) {
        if (!sibling) {
            return pathFromText(FDgetenv("KSML_SYS"));
        }
        return (FDgetProjectFolder() / ".." / sibling).lexically_normal();
    }
    const std::filesystem::path root = pathFromText(base);
    if (!sibling) {
        return root;
    }
    return (root / ".." / sibling).lexically_normal();
}

std::filesystem::path LibraryFiles::pathOf(std::string_view name, int16_t folder, bool forCreating) {
    const std::filesystem::path dir = folderOf(folder);
    const platform::ResolvedPath resolved = platform::resolveIn(dir, platform::windows1252ToUtf8(name), forCreating);
    if (!resolved.path.empty()) {
        return resolved.path;
    }
    return (dir / pathFromText(name)).lexically_normal();
}

FILE* LibraryFiles::openDocFile(std::string_view name, const char* mode, int16_t folder, int16_t quiet) {
    const std::filesystem::path path = pathOf(name, folder, opensForWriting(mode));
    // A page or table of the project's may be a FIFO, a device or a link to any file of its user's:
    // only a regular file is read, and a written one replaces a link rather than writing through it.
    std::string why;
    if (FILE* file = platform::openFileStream(path, mode, &why)) {
        return file;
    }
    if (quiet == 0) {
        reportOpenFailure(folder, path, why);
    }
    return nullptr;
}

void LibraryFiles::reportOpenFailure(int16_t folder, const std::filesystem::path& path, const std::string& why) {
    std::error_code ignored;
    const bool docFolder = folder == docfolder::doc || folder == docfolder::doc2;
    if (docFolder && !std::filesystem::exists(folderOf(folder), ignored)) {
        reportFileError(-35, pathText(folderOf(folder)), 0);
    } else {
        reportFileProblem(pathText(path), why);
    }
}

void LibraryFiles::reportFileProblem(std::string_view text, const std::string& why) {
    if (why.empty() || platform::saysFileIsMissing(why)) {
        reportFileError(-32, text, 0);
        return;
    }
    // A file that is there but is a named pipe, a device or cannot be made is no missing file:
    // the reader is told what it is.
    reportBody(std::string(messText(pagoramsg::file)) + std::string(text) + ": " + why);
}

FILE* LibraryFiles::openDocReplacement(std::string_view name, int16_t folder, std::filesystem::path& target,
                                       std::filesystem::path& temporary) {
    target = pathOf(name, folder, true);
    std::error_code ignored;
    std::string why;
    if (!std::filesystem::is_directory(target, ignored) &&
        std::filesystem::is_directory(target.parent_path(), ignored)) {
        // "x" refuses a file that is there already: another writer's temporary file stays its own.
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            temporary =
                target.parent_path() / ("." + target.filename().string() + "." + std::to_string(attempt) + ".tmp");
            if (FILE* file = std::fopen(temporary.c_str(), "wxb")) {
                return file;
            }
            why = std::generic_category().message(errno);
            if (!std::filesystem::exists(temporary, ignored)) {
                break;
            }
        }
    } else if (std::filesystem::is_directory(target, ignored)) {
        why = std::generic_category().message(EISDIR);
    }
    temporary.clear();
    reportOpenFailure(folder, target, why);
    return nullptr;
}

std::optional<std::string> LibraryFiles::readDocFile(std::string_view name, int16_t folder, int16_t quiet,
                                                     std::size_t limit) {
    FILE* file = openDocFile(name, "rb", folder, quiet);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    char block[65536];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof block, limit - bytes.size());
        const std::size_t got = std::fread(block, 1, want, file);
        bytes.append(block, got);
        if (got < want) {
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

std::string LibraryFiles::fileErrorText(int16_t code, std::string_view text, int16_t number) const {
    if (code == -37) {
        return std::string(messText(number));
    }
    const int head = code == -35 ? pagoramsg::directory : pagoramsg::file;
    return std::string(messText(head)) + std::string(text) + std::string(messText(pagoramsg::missing));
}

void LibraryFiles::reportFileError(int16_t code, std::string_view text, int16_t number) {
    reportBody(fileErrorText(code, text, number));
}

void LibraryFiles::reportBody(const std::string& body) {
    sink_->show(messText(pagoramsg::error), body);
    // One line of the log for each report.
    FDaddToLogFile(platform::windows1252ToUtf16(body + "\r\n"));
}
