#pragma once

// Settings files in the Windows profile format ("[Section]" lines and "Key=Value" lines), read
// and written with the rules that settings written on Windows rely on:
// - section and key names match ignoring letter case; the first match counts;
// - blanks around names and values are dropped, and one pair of matching quotes around a value too;
// - a key or file that is missing gives the default, without its trailing blanks;
// - a write changes one line (or adds one, or removes a key or section) and keeps every other line
//   and comment as it was, through a temporary file and a rename;
// - a file that is there but cannot be read (no permission, too large, no regular file) reads as
//   empty, and no write replaces it: the write fails with the reason;
// - a symbolic link is written through to the file it names, never replaced by a file;
// - a file that begins with a UTF-16LE byte-order mark is read and written as UTF-16LE, any other
//   file as 8-bit Windows-1252 text; a new file is 8-bit with CR LF line ends.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue);

// Without a key the whole section is removed; without a value the key is removed. False, with
// the reason in `error` when given, when the file could not be read or written.
bool writeProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::optional<std::u16string_view> key, std::optional<std::u16string_view> value,
                        std::string* error = nullptr);

std::vector<std::u16string> readProfileSectionNames(const std::filesystem::path& file);
std::vector<std::u16string> readProfileKeys(const std::filesystem::path& file, std::u16string_view section);

// The same for narrow (Windows-1252) texts.
std::string readProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue);
bool writeProfileString(const std::filesystem::path& file, std::string_view section,
                        std::optional<std::string_view> key, std::optional<std::string_view> value,
                        std::string* error = nullptr);

// Why a settings file that is there cannot be read (the system's text, or the size limit);
// nothing when it reads or is not there at all.
std::optional<std::string> profileFileReadProblem(const std::filesystem::path& file);

// A settings file read once, for a reader that asks many keys of it: the file is read and its
// sections and keys indexed at the first read, and again only when the file on disk is no longer
// the one read (another file put in its place, or its size or times changed) or after `forget`.
// Answers as readProfileString and profileFileReadProblem do. Safe to use from several threads.
class ProfileFileCache {
public:
    ProfileFileCache();
    ~ProfileFileCache();
    ProfileFileCache(const ProfileFileCache&) = delete;
    ProfileFileCache& operator=(const ProfileFileCache&) = delete;

    std::u16string read(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view defaultValue);
    std::optional<std::string> readProblem(const std::filesystem::path& file);
    // The next read reads the file again, as after a write of its own that may leave the file's
    // size and times as they were.
    void forget();

private:
    struct Snapshot;
    Snapshot& current(const std::filesystem::path& file);

    std::mutex mutex_;
    std::unique_ptr<Snapshot> snapshot_;
};

// A whole number as GetPrivateProfileInt reads it: leading digits with an optional sign, the
// default when the key is missing, 0 when the value does not begin with a number.
int readProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int defaultValue);

} // namespace platform
