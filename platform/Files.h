#pragma once

#include "platform/InputLimits.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The whole content of a file, or nothing when it cannot be read (readWholeFile says when).
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

struct FileContent {
    std::string bytes;
    // Empty when the file was read, else the system's text for why not ("Permission denied",
    // "Is a directory", "Input/output error" ...).
    std::string error;
};
// Reads the whole file into memory of the file's size, with no copy on the way: large files are
// held once. Only a regular file is read, and only up to `sizeLimit` bytes: a FIFO would block, a
// device may never end, and either is refused at once, as is a larger file.
FileContent readWholeFile(const std::filesystem::path& path, std::uint64_t sizeLimit = maxProjectFileBytes);

// The first `count` bytes of a regular file (fewer when it is shorter), for a format whose reader
// needs only its head: a larger file is no error. Refused, without waiting, as readWholeFile does.
FileContent readFileHead(const std::filesystem::path& path, std::size_t count);

// Holds the file open while `use` runs with a path that opens this very file (whatever is put at its
// name meanwhile) and its size, when it is a regular file. Else gives why not ("is a named pipe, not
// a file", "is a device, not a file", the system's text when it is missing, a folder or not readable) without
// calling `use`. Nothing waits: a FIFO is told at once, not opened for a writer.
std::optional<std::string> withRegularFile(const std::filesystem::path& path,
                                           const std::function<void(const std::filesystem::path&, std::uint64_t)>& use);

// Whether `why`, a reason that the openers and readers above give, says that the file is not there;
// any other reason (a named pipe, a device, no right to read) is no missing file.
bool saysFileIsMissing(std::string_view why);

// Opens the file as std::fopen does with `mode` ("r", "rb", "r+b", "w", "w+", "a" ...), but only a
// regular file and without waiting: a FIFO or a device is refused (as what it is), as is a
// folder. Written with "w" or "a", a symbolic link in the file's place is replaced by a new file and
// what it names stays as it was; changed in place with "r+", a link is refused. Nothing, with the
// reason in `error` when given, when the file was not opened.
std::FILE* openFileStream(const std::filesystem::path& path, std::string_view mode, std::string* error = nullptr);

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so a
// failed or interrupted write leaves the old file whole. A symbolic link in its place is replaced by
// the file: what the link names stays as it was. False, with the system's text in `error` when given, when
// anything failed; the temporary file is then removed again.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// writeFileAtomic in two steps, so that several files can be put in place together once every one
// of them was written: the new content waits, flushed to the disk, in a temporary file beside its
// target, which stays as it was until the temporary is renamed onto it or removed.
struct StagedFile {
    std::filesystem::path temporary;
    std::filesystem::path target; // the path given: a link there is replaced, not written through
};
// Nothing, with the system's text in `error` when given, when the content could not be written
// (nothing is then left behind).
std::optional<StagedFile> stageFileBeside(const std::filesystem::path& path, std::string_view bytes,
                                          std::string* error = nullptr);
// The same with content that comes in pieces, so that a long one is never held whole: `next` points
// its argument at the next piece (valid until its next call) and answers whether more follow, or
// stop, which removes what was written and gives nothing (the error's text says it was cancelled).
enum class Piece { more, last, stop };
std::optional<StagedFile> stageFileBeside(const std::filesystem::path& path,
                                          const std::function<Piece(std::string_view&)>& next,
                                          std::string* error = nullptr);
// Renames the temporary onto the target. False, with the system's text in `error` when given, when
// that failed; the temporary is then removed and the target stays as it was.
bool putStagedFile(const StagedFile& staged, std::string* error = nullptr);
// Removes the temporary; the target stays as it was.
void dropStagedFile(const StagedFile& staged);

// True when the file exists, is no folder, and we may read it.
bool isReadableFile(const std::filesystem::path& path);

// True when a new file can be created in the folder; the probe leaves nothing behind. When not,
// `error`, when given, gets the system's text for why.
bool canCreateFilesIn(const std::filesystem::path& folder, std::string* error = nullptr);
// True when the folder exists and our rights let us write in it; asks without touching the folder,
// for a run that must leave a read-only project exactly as it was.
bool mayWriteIn(const std::filesystem::path& folder);

// Removes the file. When that fails, the file is made writable for its owner and removed once
// more, since a file marked read-only on a Windows-made project refuses its first removal there.
// True when the file is gone, also when it was not there.
bool removeFileEvenIfReadOnly(const std::filesystem::path& path);

// Removes the regular file at `relative` below `folder` (parts joined by "/", none empty, "." or
// ".."), never through a symbolic link: neither a folder on the way below `folder` nor the file
// may be a link, so that a link put in the place of a file or folder that we wrote leaves whatever
// it names untouched. True when the file was removed or is not there; false, with the reason in
// `error` when given, when something else stands there or the system refused.
bool removeRegularFileBelow(const std::filesystem::path& folder, std::string_view relative,
                            std::string* error = nullptr);

// How copyFileAtomic copies.
struct CopyOptions {
    // Asked before each piece of a few MiB; true stops the copy, which then fails: a copy of
    // gigabytes must not hold back a program that is asked to end.
    std::function<bool()> stop;
    // Whether the copy is flushed to the disk before it takes the target's name. A scratch copy that
    // no crash has to survive goes without: flushing gigabytes can take longer than any wait.
    bool flush = true;
};

// Copies the file to `target` through a temporary file beside it that is flushed to the disk and
// then renamed, so a failed or interrupted copy leaves the old target whole. A source that is not a
// regular file (a FIFO) is refused without waiting for it. The copy is writable
// for its owner whatever the source's mode. False, with the system's text in `error` when given,
// when anything failed or the copy was stopped; the temporary file is then removed again.
bool copyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target,
                    std::string* error = nullptr, const CopyOptions& how = {});

// Writes what the system still holds of the file to the disk and waits for it. False, with the
// system's text in `error` when given, when the file cannot be opened or the disk refused.
bool flushFileToDisk(const std::filesystem::path& path, std::string* error = nullptr);

// Moves the file to `target`, replacing what is there, so that the target is either the old file
// or all of the new one, flushed to the disk and writable for its owner. Within one file system
// the file is renamed, else it is copied as copyFileAtomic does and then removed. False, with the
// system's text in `error` when given, when it could not be put there; the source then stays.
bool moveFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target,
                    std::string* error = nullptr);

// Makes a new folder under `parent` that only the user may enter (mode 0700), named `prefix`
// followed by six random characters. Nothing when it could not be made.
std::optional<std::filesystem::path> makePrivateFolder(const std::filesystem::path& parent, std::string_view prefix);

// The same, named `prefix`, this process's id, "-" and six random characters, so that a later
// start can tell a folder whose process is gone (killed before it could remove it).
std::optional<std::filesystem::path> makeProcessFolder(const std::filesystem::path& parent, std::string_view prefix);

// The folders under `parent` that makeProcessFolder made with `prefix` for processes that no longer
// run, in name order. Only this user's folders, never a link; a folder whose process still runs (or
// whose id another process has taken since) is not among them.
std::vector<std::filesystem::path> foldersOfEndedProcesses(const std::filesystem::path& parent,
                                                           std::string_view prefix);

// The folders right under `parent` whose names begin with `prefix` and that belong to this user,
// links left out, in name order; none when `parent` cannot be read.
std::vector<std::filesystem::path> ownFoldersNamed(const std::filesystem::path& parent, std::string_view prefix);

// A file that is only ever written at its end, like a log: each text goes after what is there,
// even when another program appends to the same file meanwhile. Not inherited by started programs.
// Only a regular file is opened: a symbolic link in its place is replaced by the file, and a FIFO
// or a device is not opened at all.
class AppendOnlyFile {
public:
    AppendOnlyFile() = default;
    ~AppendOnlyFile();
    AppendOnlyFile(AppendOnlyFile&& other) noexcept;
    AppendOnlyFile& operator=(AppendOnlyFile&& other) noexcept;
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    // Creates the file, or empties an existing one, and opens it; isOpen() tells whether that worked.
    static AppendOnlyFile beginAnew(const std::filesystem::path& path);
    // Opens the file to append to what it holds, creating it when missing.
    static AppendOnlyFile continueAt(const std::filesystem::path& path);

    bool isOpen() const noexcept { return fd_ >= 0; }
    // False when not all of the bytes could be written (or the file is not open).
    bool append(std::string_view bytes);
    void close() noexcept;

private:
    int fd_ = -1;
};

} // namespace platform
