/*
 * Reads, writes, copies, moves and deletes files through POSIX calls, giving the reason of a
 * failure as text where the caller can use one. Opening for content goes through two helpers that
 * accept a regular file and check its type on the open descriptor. New content for a target is
 * written under a temporary name in the target's own folder and then renamed over it, so another
 * program finds the old content or the new, not a part. Staging splits this in two: a file from
 * stageFileBeside must later go to putStagedFile or dropStagedFile. The process folders carry a
 * process number in their names, which is how leftovers are found again.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Opens a new file beside `path` for the content. Created with open() rather than mkstemp() so
// that the kernel applies the umask: reading the umask means setting it for a moment, which
// changes the mode of files that other threads create meanwhile. The name stays within the 255
// bytes of a folder entry even when the target's own name is that long.
int createTemporaryBeside(const std::filesystem::path& path, std::string& temporary) {
    // A bare name such as "a.txt" has an empty parent path, so the current folder is named
    // outright.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A dot and six hexadecimal digits. With NAME_MAX at 255 the base keeps at most 248 bytes;
    // "a.txt" gives a name like ".a.txt.03f9c2".
    constexpr std::size_t suffixLength = 7;
    std::string base = "." + path.filename().string();
    base.resize(std::min<std::size_t>(base.size(), NAME_MAX - suffixLength));
    // One generator per thread needs no lock. Names may still collide between threads or
    // processes; O_EXCL is what makes the file new.
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[suffixLength + 1];
        std::snprintf(suffix, sizeof suffix, ".%06x", static_cast<unsigned>(random() & 0xFFFFFF));
        temporary = (folder / (base + suffix)).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another try. Any other error would come again, so -1 goes
        // back at once with errno still set for the caller.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    // Reached after a hundred taken names, with errno still EEXIST from the last open.
    return -1;
}

// Why a file of this mode is no regular file, in words that say what it is: a caller that reads
// "not found" for a named pipe looks for the wrong fault.
std::string notARegularFileText(mode_t mode) {
    if (S_ISDIR(mode)) {
        return std::generic_category().message(EISDIR);
    }
    if (S_ISFIFO(mode)) {
        return "is a named pipe, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device, not a file";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket, not a file";
    }
    return "not a regular file";
}

// Opens a regular file for reading, or gives -1 with the reason in `why`. Without O_NONBLOCK,
// opening a FIFO waits for a writer that may never come; a regular file reads the same either way.
// The type is asked of the open file, so nothing can be put in its place between look and open.
int openRegularFile(const std::filesystem::path& path, struct stat& info, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::generic_category().message(errno);
        return -1;
    }
    // Cleared so that a zero st_mode after the call means fstat filled nothing in. On success the
    // callers take size and mode from here instead of asking again by name.
    info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        const bool known = info.st_mode != 0;
        ::close(fd);
        why = known ? notARegularFileText(info.st_mode) : std::generic_category().message(error != 0 ? error : EINVAL);
        return -1;
    }
    return fd;
}

// Opens a regular file to write with `flags` (O_WRONLY or O_RDWR, O_CREAT, O_TRUNC, O_APPEND ...),
// or gives -1 with the reason in `why`. A symbolic link in the file's place is removed first when
// `replaceLink` (a new file takes its place), else refused: writing through it would change
// whatever file it names, anywhere its user may write. A FIFO or a device is refused without
// waiting for a reader.
int openWritableRegularFile(const std::filesystem::path& path, int flags, bool replaceLink, std::string& why) {
    struct stat info {};
    // A failing lstat is no error yet: the file may simply not exist, and the open below either
    // creates it or gives the reason.
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            if (!replaceLink) {
                why = "a symbolic link";
                return -1;
            }
            // ENOENT means the link went away by itself in the meantime, which is just as good.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                why = std::generic_category().message(errno);
                return -1;
            }
        } else if (!S_ISREG(info.st_mode)) {
            why = notARegularFileText(info.st_mode);
            return -1;
        }
    }
    // O_NOFOLLOW makes the open fail with ELOOP if a link appeared since the look above.
    // O_NONBLOCK makes a FIFO without a reader fail at once. The umask narrows 0666 when the file
    // is created.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (fd < 0) {
        why = errno == ELOOP ? std::string("a symbolic link") : std::generic_category().message(errno);
        return -1;
    }
    // Asked of the open file: something put in its place since the look above is caught here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = notARegularFileText(info.st_mode);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // O_NONBLOCK was wanted for the open alone and is off again here, so later reads and writes
    // behave as on an ordinary descriptor.
    return fd;
}

} // namespace

// The first character and a '+' anywhere in `mode` choose the open flags; other letters matter
// only to fdopen. "a+", for example, opens with O_RDWR, O_CREAT and O_APPEND. Links are treated
// differently by mode: "r" follows one, "r+" refuses it, "w" and "a" replace it with a new file,
// so appending to a link starts from empty.
std::FILE* openFileStream(const std::filesystem::path& path, std::string_view mode, std::string* error) {
    const auto fail = [error](std::string why) -> std::FILE* {
        if (error) {
            *error = std::move(why);
        }
        return nullptr;
    };
    const bool update = mode.find('+') != std::string_view::npos;
    const int access = update ? O_RDWR : O_WRONLY;
    int fd = -1;
    std::string why;
    // front() on an empty view is undefined, so '?' stands in and leads to the EINVAL case.
    switch (mode.empty() ? '?' : mode.front()) {
    case 'r':
        if (update) {
            // The file's own content is changed in place: a link is not followed out of the folder.
            fd = openWritableRegularFile(path, O_RDWR, false, why);
        } else {
            struct stat info {};
            fd = openRegularFile(path, info, why);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            }
        }
        break;
    case 'w':
        fd = openWritableRegularFile(path, access | O_CREAT | O_TRUNC, true, why);
        break;
    case 'a':
        fd = openWritableRegularFile(path, access | O_CREAT | O_APPEND, true, why);
        break;
    default:
        return fail(std::generic_category().message(EINVAL));
    }
    if (fd < 0) {
        return fail(why);
    }
    // The string copy supplies the terminating zero that a view need not have. fdopen does not
    // truncate; for "w" the open above has done so. From here on the stream owns the descriptor,
    // and fclose closes it.
    std::FILE* file = ::fdopen(fd, std::string(mode).c_str());
    if (!file) {
        // Saved first, because close may change errno.
        const int code = errno;
        ::close(fd);
        return fail(std::generic_category().message(code));
    }
    return file;
}

// Matches only the bare system text for ENOENT, as the opening helpers give it. A reason with a
// path or other words added does not match.
bool saysFileIsMissing(std::string_view why) {
    return why == std::generic_category().message(ENOENT);
}

// Nothing returned means `use` has run; a reason means it was not called. The path it receives is
// good only during the call, since the descriptor behind it is closed straight afterwards.
std::optional<std::string> withRegularFile(const std::filesystem::path& path,
                                           const std::function<void(const std::filesystem::path&, std::uint64_t)>& use) {
    struct stat info {};
    std::string why;
    const int fd = openRegularFile(path, info, why);
    if (fd < 0) {
        return why;
    }
    // Opening the descriptor's entry opens the file this descriptor holds, not what now bears its name.
    use(std::filesystem::path("/proc/self/fd") / std::to_string(fd), static_cast<std::uint64_t>(info.st_size));
    ::close(fd);
    return std::nullopt;
}

// Drops the reason and keeps only success or failure. An empty file is a success and gives an
// empty string, not nullopt.
std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    FileContent content = readWholeFile(path);
    if (!content.error.empty()) {
        return std::nullopt;
    }
    return std::move(content.bytes);
}

// A non-empty `error` is the mark of failure, and `bytes` is then empty. The limit is tested
// twice: against the reported size before memory is taken, and again as the content grows past
// that size.
FileContent readWholeFile(const std::filesystem::path& path, std::uint64_t sizeLimit) {
    FileContent content;
    const auto failure = [&content](std::string why) {
        content.bytes.clear();
        content.error = std::move(why);
        // The result is moved out of the captured `content`, so a caller of this lambda has to
        // return its value at once and not touch `content` again.
        return std::move(content);
    };
    const auto systemFailure = [&failure](int error) { return failure(std::generic_category().message(error)); };
    const std::string tooLarge = "larger than the limit of " + std::to_string(sizeLimit) + " bytes";
    struct stat info {};
    std::string why;
    const int fd = openRegularFile(path, info, why);
    if (fd < 0) {
        return failure(why);
    }
    if (static_cast<std::uint64_t>(info.st_size) > sizeLimit) {
        ::close(fd);
        return failure(tooLarge);
    }
    // The size the system gives is where the reading begins: a file may change while it is read,
    // and files of the system's own (/proc) say 0 and have content all the same.
    content.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    for (;;) {
        char tail[4096];
        // While the buffer has room, bytes are read straight into it. Once it is full, `tail`
        // takes the next read, so noticing the end costs no growth. A file of 10 bytes fills the
        // buffer, then one read into `tail` gives 0 and the loop ends. A /proc file reporting size
        // 0 goes through `tail` from the first read.
        const bool full = got == content.bytes.size();
        char* const into = full ? tail : content.bytes.data() + got;
        const std::size_t room = full ? sizeof tail : content.bytes.size() - got;
        const ssize_t n = ::read(fd, into, room);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return systemFailure(error);
        }
        if (full) {
            // Tested before appending, so the content held never exceeds the limit: with a limit
            // of 100, 98 bytes held and 5 more read, 103 fails. Reads into the buffer itself need
            // no test, as its size already passed.
            if (got + static_cast<std::size_t>(n) > sizeLimit) {
                ::close(fd);
                return failure(tooLarge);
            }
            content.bytes.append(tail, static_cast<std::size_t>(n));
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts the zero bytes left over when the file became shorter during reading: with 100 reported
    // and 60 read, 40 go.
    content.bytes.resize(got);
    return content;
}

// Gives the first `count` bytes, or fewer without an error when the file ends earlier. On failure
// `error` is set and `bytes` is empty.
FileContent readFileHead(const std::filesystem::path& path, std::size_t count) {
    FileContent content;
    struct stat info {};
    const int fd = openRegularFile(path, info, content.error);
    if (fd < 0) {
        return content;
    }
    content.bytes.resize(count);
    std::size_t got = 0;
    // One read may deliver less than was asked for, so only a 0 counts as the end of the file.
    while (got < count) {
        const ssize_t n = ::read(fd, content.bytes.data() + got, count - got);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            content.error = std::generic_category().message(errno);
            content.bytes.clear();
            ::close(fd);
            return content;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.bytes.resize(got);
    return content;
}

// Wraps the whole content as a single piece marked last, so both overloads share the same writing
// and clean-up.
std::optional<StagedFile> stageFileBeside(const std::filesystem::path& path, std::string_view bytes,
                                          std::string* error) {
    return stageFileBeside(
        path,
        [bytes](std::string_view& piece) {
            piece = bytes;
            return Piece::last;
        },
        error);
}

// Calls `next` for piece after piece and writes each before asking for another, so a view has to
// stay valid only until the next call. Bytes that come with Piece::last are still written; those
// that come with Piece::stop are dropped and the result is ECANCELED. On success the target is
// still untouched, and the caller holds a complete temporary file.
std::optional<StagedFile> stageFileBeside(const std::filesystem::path& path,
                                          const std::function<Piece(std::string_view&)>& next, std::string* error) {
    const auto fail = [error](int code) -> std::optional<StagedFile> {
        if (error) {
            *error = std::generic_category().message(code);
        }
        return std::nullopt;
    };
    // A link in the file's place is replaced by the file, never written through: a project handed
    // over by someone else may hold links to any file its user may write, and an output stays in
    // its folder.
    StagedFile staged;
    staged.target = path;
    // Found out now: the rename could never replace a folder.
    struct stat existing {};
    // lstat looks at the entry itself, so a link to a folder is not refused here: the rename
    // replaces the link.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return fail(EISDIR);
    }
    std::string temporary;
    const int fd = createTemporaryBeside(staged.target, temporary);
    if (fd < 0) {
        return fail(errno);
    }
    staged.temporary = temporary;
    int code = 0;
    // Keeps the first error only. A close that fails after a failed write must not hide why the
    // write failed.
    const auto check = [&code](bool done) {
        if (!done && code == 0) {
            code = errno != 0 ? errno : EIO;
        }
        return done;
    };
    bool ok = true;
    for (Piece piece = Piece::more; ok && piece == Piece::more;) {
        std::string_view bytes;
        piece = next(bytes);
        if (piece == Piece::stop) {
            ok = false;
            code = ECANCELED;
        }
        for (std::size_t written = 0; ok && written < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes counts as a failure too; otherwise the loop could go round
            // forever without progress.
            ok = check(n > 0);
            if (ok) {
                written += static_cast<std::size_t>(n);
            }
        }
    }
    // A replaced file keeps its permissions; a new one, or one in place of a link, got the umask's
    // when it was created.
    if (ok && ::lstat(staged.target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // 07777 keeps the set-ID and sticky bits beside the ordinary permissions. It comes after
        // the writing because Linux may clear set-ID bits when a file is written to.
        ok = check(::fchmod(fd, existing.st_mode & 07777) == 0);
    }
    // The content has to reach the disk before the rename. Otherwise a power loss could leave the
    // target's name on a file with missing content.
    ok = ok && check(::fsync(fd) == 0);
    // close stands on the left of && so that the descriptor is closed even after an earlier
    // failure. Its own result counts, as some file systems report a write error only here.
    ok = check(::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(code);
    }
    return staged;
}

// The temporary file lies in the target's folder, so the rename normally stays within one file
// system and swaps the content in a single step. A failed rename removes the temporary file, so
// `staged` is used up either way.
bool putStagedFile(const StagedFile& staged, std::string* error) {
    if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        const int code = errno;
        ::unlink(staged.temporary.c_str());
        if (error) {
            *error = std::generic_category().message(code);
        }
        return false;
    }
    return true;
}

// The other way to end a staging. The target was not changed, so removing the temporary file is
// all there is to undo.
void dropStagedFile(const StagedFile& staged) {
    ::unlink(staged.temporary.c_str());
}

// Whichever step fails fills `error`. Without a staged file the rename is not tried, and the old
// content stays.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    const std::optional<StagedFile> staged = stageFileBeside(path, bytes, error);
    return staged && putStagedFile(*staged, error);
}

// Copies into a temporary file beside the target and renames it at the end, so a stop or an error
// leaves the old target as it was. `how.stop` is asked before each read, hence at most about 4 MiB
// are copied after it would first say yes.
bool copyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error,
                    const CopyOptions& how) {
    auto fail = [error](int code) {
        if (error) {
            *error = std::generic_category().message(code);
        }
        return false;
    };
    struct stat info {};
    std::string why;
    const int in = openRegularFile(source, info, why);
    if (in < 0) {
        if (error) {
            *error = why;
        }
        return false;
    }
    std::string temporary;
    const int out = createTemporaryBeside(target, temporary);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return fail(code);
    }
    int code = 0;
    // 4 shifted left by 20 is 4194304 bytes, too much for the stack of many threads, so it lives
    // on the heap.
    std::vector<char> buffer(std::size_t{4} << 20);
    for (;;) {
        if (how.stop && how.stop()) {
            code = ECANCELED;
            break;
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A read of 0 is the end of the source and leaves the code at 0, which lets the steps
            // after the loop go on.
            code = n < 0 ? errno : 0;
            break;
        }
        // A write may take only part of the buffer; the next one starts where it stopped. The
        // buffer is not refilled until all `n` bytes are out.
        for (ssize_t written = 0; code == 0 && written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            code = w > 0 ? 0 : (w < 0 ? errno : EIO);
            written += w > 0 ? w : 0;
        }
        if (code != 0) {
            break;
        }
    }
    ::close(in);
    // The owner can always read and write the copy: a source of mode 0444 gives 0644. fchmod is
    // not narrowed by the umask, and the mask of 0777 leaves out set-ID and sticky bits.
    if (code == 0 && ::fchmod(out, (info.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0) {
        code = errno;
    }
    // Without the flush other programs still see the old or the new file whole, but a power loss
    // soon after may cost the new content.
    if (code == 0 && how.flush && ::fsync(out) != 0) {
        code = errno;
    }
    // Closed whatever happened before, while an earlier error keeps its place in `code`.
    if (::close(out) != 0 && code == 0) {
        code = errno;
    }
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        code = errno;
    }
    if (code != 0) {
        ::unlink(temporary.c_str());
        return fail(code);
    }
    return true;
}

// fsync concerns the file, not just this descriptor, so on Linux a read-only one also flushes what
// was written through others.
bool flushFileToDisk(const std::filesystem::path& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int code = fd < 0 ? errno : 0;
    if (code == 0 && ::fsync(fd) != 0) {
        code = errno;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (code != 0 && error) {
        *error = std::generic_category().message(code);
    }
    return code == 0;
}

// Flushes the source, sets its mode and then renames it, in that order, so the target's name
// appears on content already on disk with its final permissions. If the rename fails, the source
// stays but may have the new mode.
bool moveFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error) {
    if (!flushFileToDisk(source, error)) {
        return false;
    }
    int code = 0;
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) {
        code = errno;
    } else if (!S_ISREG(info.st_mode)) {
        code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    } else if (::chmod(source.c_str(), (info.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0) {
        code = errno;
    } else if (::rename(source.c_str(), target.c_str()) != 0) {
        code = errno;
    }
    // rename cannot cross file systems. The copy is made whole beside the target first, and the
    // source is removed only after that worked; if it did not, copyFileAtomic has already filled
    // `error`.
    if (code == EXDEV) {
        if (!copyFileAtomic(source, target, error)) {
            return false;
        }
        ::unlink(source.c_str());
        return true;
    }
    if (code != 0 && error) {
        *error = std::generic_category().message(code);
    }
    return code == 0;
}

// mkdtemp writes the chosen characters over the X's in `pattern` itself, so the string must be
// writable and afterwards holds the finished path.
std::optional<std::filesystem::path> makePrivateFolder(const std::filesystem::path& parent, std::string_view prefix) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700 whatever the umask.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

// Prefix "job-" in process 4321 gives a name like "job-4321-a1B2c3". foldersOfEndedProcesses takes
// this form apart, so the two must change together.
std::optional<std::filesystem::path> makeProcessFolder(const std::filesystem::path& parent, std::string_view prefix) {
    return makePrivateFolder(parent, std::string(prefix) + std::to_string(::getpid()) + "-");
}

// Only lists the folders; removing them is up to the caller. A parent that cannot be opened gives
// an empty list.
std::vector<std::filesystem::path> foldersOfEndedProcesses(const std::filesystem::path& parent,
                                                           std::string_view prefix) {
    std::vector<std::filesystem::path> ended;
    std::error_code ec;
    std::filesystem::directory_iterator entries(parent, ec);
    if (ec) {
        return ended;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        // prefix, digits, "-", six characters: what mkdtemp made of makeProcessFolder's pattern.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        // For "4321-a1B2c3" the dash is at 4 and the size is 11, which is 4 + 7. At most nine
        // digits are accepted, so the number fits a 32-bit pid_t and stol cannot overflow.
        if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7 ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                         [](char c) { return c >= '0' && c <= '9'; }) ||
            dash > 9) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
        struct stat info {};
        // lstat keeps links out even when they lead to a folder, and the owner test keeps out
        // folders of other users that happen to bear the prefix.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves it
        // gone; EPERM means it runs under another user. Zero is left out because kill would take
        // it as the caller's process group. If the system has given the number to a new process,
        // the folder is passed over until that one ends too.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        ended.push_back(entry.path());
    }
    // A directory is read in no fixed order; sorting makes the result repeatable.
    std::sort(ended.begin(), ended.end());
    return ended;
}

// Unlike foldersOfEndedProcesses it does not look at process numbers, so folders of running
// processes, this one included, are listed too.
std::vector<std::filesystem::path> ownFoldersNamed(const std::filesystem::path& parent, std::string_view prefix) {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    std::filesystem::directory_iterator entries(parent, ec);
    if (ec) {
        return folders;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        if (!entry.path().filename().string().starts_with(prefix)) {
            continue;
        }
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
            folders.push_back(entry.path());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// stat follows links, so a link to a readable file counts. Anything but a folder passes, pipes and
// devices included, which openRegularFile would still refuse.
bool isReadableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Finds out by really creating a file, which also notices a lack of space for new entries that the
// permission check in mayWriteIn does not see. mkostemp puts the chosen name into `probe`, and
// that name is removed again.
bool canCreateFilesIn(const std::filesystem::path& folder, std::string* error) {
    std::string probe = (folder / ".write-test-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) {
            *error = std::generic_category().message(errno);
        }
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Creating an entry needs search permission on the folder as well as write permission. access
// judges by the real user, not the effective one.
bool mayWriteIn(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool removeFileEvenIfReadOnly(const std::filesystem::path& path) {
    std::error_code ec;
    // remove gives false for an absent file as well as for a failure, so the entry is looked up
    // again. symlink_status asks about a link itself, so one whose target is gone still counts as
    // present.
    if (std::filesystem::remove(path, ec) || !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return true;
    }
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    std::filesystem::remove(path, ec);
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Steps down one folder at a time, each opened relative to the descriptor of the one before, so
// renaming a folder or putting a link in its place cannot lead the removal elsewhere. A file or
// folder that is already absent counts as success.
bool removeRegularFileBelow(const std::filesystem::path& folder, std::string_view relative, std::string* error) {
    const auto fail = [&](std::string reason) {
        if (error) {
            *error = std::move(reason);
        }
        return false;
    };
    // Starts with one empty part, so "a/b.txt" gives "a" and "b.txt". An empty path, a leading or
    // trailing slash and a double slash each leave an empty part, which is refused below.
    std::vector<std::string> parts(1);
    for (const char c : relative) {
        if (c == '/') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    if (std::any_of(parts.begin(), parts.end(),
                    [](const std::string& part) { return part.empty() || part == "." || part == ".."; })) {
        return fail("not a plain path below the folder");
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return errno == ENOENT ? true : fail(std::generic_category().message(errno));
    }
    // Handles all parts but the last, which names the file. One folder descriptor is open at a
    // time: the parent is closed as soon as the child has been tried.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int openError = errno;
        ::close(dir);
        if (next < 0) {
            // O_NOFOLLOW on a link gives ELOOP, and O_DIRECTORY on one ENOTDIR where the link
            // names a file.
            return openError == ENOENT ? true
                                       : fail(parts[i] + ": " +
                                              (openError == ELOOP || openError == ENOTDIR
                                                   ? std::string("no folder of its own")
                                                   : std::generic_category().message(openError)));
        }
        dir = next;
    }
    struct stat info {};
    bool removed = false;
    std::string reason;
    // Looks at the entry itself, so a link is reported as a link instead of being judged by what
    // it names.
    if (::fstatat(dir, parts.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        removed = errno == ENOENT;
        reason = std::generic_category().message(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = S_ISLNK(info.st_mode) ? "a symbolic link" : "no regular file";
    } else if (::unlinkat(dir, parts.back().c_str(), 0) == 0 || errno == ENOENT) {
        removed = true;
    } else {
        reason = std::generic_category().message(errno);
    }
    ::close(dir);
    // `reason` is used only when `removed` is false; the text set for an absent file is never
    // shown.
    return removed || fail(std::move(reason));
}

AppendOnlyFile::~AppendOnlyFile() {
    close();
}

// The source is left with -1, so its destructor does not close the descriptor that has moved here.
AppendOnlyFile::AppendOnlyFile(AppendOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendOnlyFile& AppendOnlyFile::operator=(AppendOnlyFile&& other) noexcept {
    // Without this test, moving an object to itself would close its file and leave it with -1.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// A failed open gives an object holding -1, without the reason; each append to it then returns
// false.
AppendOnlyFile AppendOnlyFile::beginAnew(const std::filesystem::path& path) {
    AppendOnlyFile file;
    std::string why;
    file.fd_ = openWritableRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, true, why);
    return file;
}

// Differs from beginAnew only in leaving out O_TRUNC: existing content stays, and a missing file
// is created.
AppendOnlyFile AppendOnlyFile::continueAt(const std::filesystem::path& path) {
    AppendOnlyFile file;
    std::string why;
    file.fd_ = openWritableRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, true, why);
    return file;
}

// O_APPEND puts each write at the file's current end, even if another process has added to it
// meanwhile. After false, the first part of `bytes` may already be in the file.
bool AppendOnlyFile::append(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Setting -1 makes a second close, or the destructor after one, do nothing; the number may by then
// belong to another file.
void AppendOnlyFile::close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
}

} // namespace platform
