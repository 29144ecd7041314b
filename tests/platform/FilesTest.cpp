/*
 * Runs the platform file functions against real files in temporary folders and checks what is left
 * on disk afterwards. A test usually prepares files through TempFolder, calls one function over a
 * table of cases, then compares content, error text and the folder's entries. Listing the entries
 * exactly is what reveals a temporary file left behind by a write, copy or staging that succeeded,
 * failed or was stopped. A few tests change state of the whole process, such as the umask or the
 * file size limit, and put it back before they check results, because a failed ASSERT leaves the
 * test at once.
 */
#include "platform/Files.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type that
// st_mode also holds. A path that cannot be examined gives 0, so a missing file fails the
// comparison with its expected mode instead of passing unnoticed.
mode_t permissions(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

using Names = std::vector<std::string>;

// The same file is written four times, beginning with the longest text: a write that reused the
// old file without cutting it would leave a tail of the earlier content. The last round checks
// that empty content gives an empty file, not a failure.
TEST(FilesAtomicWrite, ReplacesContent) {
    const TempFolder dir;
    const auto file = dir / "out.c";
    // The length is given because a string built from the literal alone would end at its leading
    // NUL. The four bytes also show that line ends and bytes above 127 are stored unchanged.
    const std::string binary("\0\r\n\xFF", 4);
    for (const std::string& content :
         {std::string("first version, the longest\r\n"), std::string("second\r\n"), binary, std::string()}) {
        ASSERT_TRUE(writeFileAtomic(file, content));
        EXPECT_EQ(readFileBytes(file), content);
        // Checked in every round, so that a leftover from a replacement shows as well as one from
        // the first creation.
        EXPECT_EQ(folderEntries(dir.path()), Names{"out.c"});
    }
}

TEST(FilesAtomicWrite, LongestFileName) {
    const TempFolder dir;
    // 255 bytes is the longest file name that common Linux file systems accept. A temporary name
    // made by adding a suffix to the target's name would be too long and the write would fail. The
    // second write covers replacing such a file, not just creating it.
    const std::string name(255, 'n');
    ASSERT_TRUE(writeFileAtomic(dir / name, "x"));
    ASSERT_TRUE(writeFileAtomic(dir / name, "y"));
    EXPECT_EQ(readFileBytes(dir / name), "y");
    EXPECT_EQ(folderEntries(dir.path()), Names{name});
}

TEST(FilesAtomicWrite, ReplacedFileKeepsItsModeNewFileFollowsUmask) {
    const TempFolder dir;
    // The umask belongs to the whole process, so both results are kept in variables and asserted
    // after it is restored; an ASSERT in between would return with 022 still set. Under 022 a file
    // asked for with 0666 gets 0644.
    const mode_t previous = ::umask(022);
    const bool newWritten = writeFileAtomic(dir / "new.txt", "x");
    dir.write("kept.txt", "x");
    ::chmod((dir / "kept.txt").c_str(), 0604);
    // The file has 0604 by now, a mode that the umask would not give a new file. If the
    // replacement took its mode from the umask, the check below would see 0644.
    const bool keptWritten = writeFileAtomic(dir / "kept.txt", "y");
    ::umask(previous);

    ASSERT_TRUE(newWritten);
    ASSERT_TRUE(keptWritten);
    EXPECT_EQ(permissions(dir / "new.txt"), 0644u);
    EXPECT_EQ(permissions(dir / "kept.txt"), 0604u);
}

// Failures chosen so that they also fail for root, under whom tests may run.
TEST(FilesAtomicWrite, FailureLeavesNoTemporaryFile) {
    const TempFolder dir;
    dir.write("Target/inside.txt", "inside");

    // The parent folder does not exist, so there is nowhere to create even a temporary file.
    EXPECT_FALSE(writeFileAtomic(dir / "Missing" / "x.txt", "new"));
    EXPECT_FALSE(writeFileAtomic(dir / "Target", "new")); // the rename cannot replace a folder

    EXPECT_EQ(folderEntries(dir.path()), Names{"Target"});
    // The folder itself is listed too, since a leftover could lie inside the target as well as
    // beside it.
    EXPECT_EQ(folderEntries(dir / "Target"), Names{"inside.txt"});
    EXPECT_EQ(dir.read("Target/inside.txt"), "inside");
}

// Makes writes beyond `bytes` fail with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    // Saves the limit and the signal handler, then lowers the limit. The signal is ignored first,
    // so that there is no moment in which an oversized write could end the process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // SIGXFSZ ends a process by default. Once it is ignored, the write call itself returns the
        // error, which is the path the test wants to reach.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard limit stays as it was, since a process without
        // privileges could not raise it again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse order: the limit is lifted before the old handler returns, so the default
    // action never meets the low limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another guard's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Makes a write fail part of the way through its content, not at opening: 65536 bytes are offered
// where a file may hold 4096. The old file must survive because the new content goes elsewhere
// until it is complete.
TEST(FilesAtomicWrite, FailedWriteLeavesOldFileWhole) {
    const TempFolder dir;
    const std::string old = "old content\r\n";
    dir.write("settings.ini", old);
    // Starts as true, so that the check below can pass only through the call's own answer.
    bool written = true;
    {
        // The inner scope lifts the limit before the checks, so that neither reading back nor the
        // test's own output runs under it.
        const FileSizeLimit limit(4096);
        written = writeFileAtomic(dir / "settings.ini", std::string(65536, 'n'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(dir.read("settings.ini"), old);
    EXPECT_EQ(folderEntries(dir.path()), Names{"settings.ini"});
}

// A folder is a case of its own because Linux lets it be opened for reading and refuses only the
// read itself; an opened file alone is therefore no proof of content. The last check shows that a
// file inside that folder is still read.
TEST(FilesRead, MissingFileOrFolderGivesNothing) {
    const TempFolder dir;
    dir.write("Sub/file.txt", "x");
    EXPECT_EQ(readFileBytes(dir / "absent.txt"), std::nullopt);
    EXPECT_EQ(readFileBytes(dir / "Sub"), std::nullopt);
    EXPECT_EQ(readFileBytes(dir / "Sub/file.txt"), "x");
}

TEST(FilesRead, WholeFileOrWhyNot) {
    const TempFolder dir;
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        // The cast keeps the low byte, so the values run 0, 7, 14 and so on, and wrap at i = 37,
        // where 259 becomes 3. As 7 is odd, each of the 256 byte values occurs, NUL and line ends
        // included, and a block lost or misplaced by other than a multiple of 256 bytes changes
        // the content.
        large[i] = static_cast<char>(i * 7);
    }
    dir.write("large.bin", large);
    dir.write("empty.txt", "");
    dir.write("Sub/file.txt", "x");
    struct Case {
        std::filesystem::path path;
        std::optional<std::string> bytes; // none: only that it is not empty
        // Empty means that the read must succeed. This is how an empty file is told from a failed
        // read, since both give empty bytes.
        std::string error;
    };
    const Case cases[] = {
        {dir / "large.bin", large, ""},
        {dir / "empty.txt", std::string(), ""},
        // The system gives no size for its own files, which have content all the same.
        {"/proc/self/status", std::nullopt, ""},
        {dir / "absent.txt", std::string(), "No such file or directory"},
        {dir / "Sub", std::string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        const FileContent content = readWholeFile(c.path);
        EXPECT_EQ(content.error, c.error) << c.path;
        if (c.bytes) {
            EXPECT_EQ(content.bytes, *c.bytes) << c.path;
        } else {
            // The process status differs from one read to the next, so the test looks for a label
            // the text contains instead of comparing it whole.
            EXPECT_NE(content.bytes.find("Name:"), std::string::npos) << c.path;
        }
    }
}

// A FIFO would block the reader until a writer comes, a device never ends: neither is waited for.
TEST(FilesRead, OnlyRegularFilesWithinTheLimitAreRead) {
    const TempFolder dir;
    dir.write("ten.txt", "0123456789");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link is named like an ordinary project file. The expected error speaks of a device, so
    // it is the link's target that is judged, not the link or its name.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.xml");
    struct Case {
        std::filesystem::path path;
        std::uint64_t limit;
        std::string bytes;
        std::string error;
    };
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. For the status
    // file, whose reported size is 0, the limit has to act on the bytes actually read, as a check
    // of the size alone would let it through.
    const Case cases[] = {
        {dir / "ten.txt", 10, "0123456789", ""},
        {dir / "ten.txt", 9, "", "larger than the limit of 9 bytes"},
        // The system's own files give no size; their content counts all the same.
        {"/proc/self/status", 9, "", "larger than the limit of 9 bytes"},
        {dir / "fifo", 10, "", "is a named pipe, not a file"},
        {dir / "zero.xml", 10, "", "is a device, not a file"},
        {"/dev/zero", maxProjectFileBytes, "", "is a device, not a file"},
    };
    for (const Case& c : cases) {
        const FileContent content = readWholeFile(c.path, c.limit);
        EXPECT_EQ(content.error, c.error) << c.path;
        // A file over the limit gives no bytes at all, not its first nine, so a caller cannot take
        // a cut file for a whole one.
        EXPECT_EQ(content.bytes, c.bytes) << c.path;
    }
}

// Mode 0 shuts out even the owner, while the folder can still be searched. The error must
// therefore be about permission and not about a missing file.
TEST(FilesRead, AFileWithoutReadPermissionSaysSo) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads a file whatever its permissions say";
    }
    const TempFolder dir;
    dir.write("secret.txt", "x");
    ::chmod((dir / "secret.txt").c_str(), 0);
    EXPECT_EQ(readWholeFile(dir / "secret.txt").error, "Permission denied");
}

// One column serves both canCreateFilesIn and mayWriteIn, so the two must agree on each of these
// paths. The last path goes through a regular file as if it were a folder, which must give a plain
// no from all three functions.
TEST(FilesProbe, ReadableFilesAndFoldersForNewFiles) {
    const TempFolder dir;
    dir.write("Sub/file.txt", "x");
    struct Case {
        std::string name;
        bool readableFile;
        bool canCreateIn;
    } cases[] = {
        {"Sub/file.txt", true, false},
        {"Sub", false, true},
        {"absent", false, false},
        {"Sub/file.txt/below", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isReadableFile(dir / c.name), c.readableFile);
        EXPECT_EQ(canCreateFilesIn(dir / c.name), c.canCreateIn);
        EXPECT_EQ(mayWriteIn(dir / c.name), c.canCreateIn);
    }
    EXPECT_EQ(folderEntries(dir / "Sub"), Names{"file.txt"}) << "the probe leaves nothing behind";
}

TEST(FilesRemove, ReadOnlyFilesGoMissingOnesCountAsGoneFoldersWithContentStay) {
    const TempFolder dir;
    dir.write("plain.txt", "x");
    dir.write("readonly.txt", "x");
    ::chmod((dir / "readonly.txt").c_str(), 0444);
    dir.write("Full/inside.txt", "x");
    struct Case {
        std::string name;
        // Expected of the returned value and of the disk alike, so a success reported for a file
        // still there fails the test. A file that was never there counts as gone, which lets a
        // caller remove without looking first.
        bool gone;
    } cases[] = {
        {"plain.txt", true},
        {"readonly.txt", true},
        {"absent.txt", true},
        {"Full", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removeFileEvenIfReadOnly(dir / c.name), c.gone);
        EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.gone);
    }
    // A removal that descended into the folder before failing would have taken this file with it.
    EXPECT_EQ(dir.read("Full/inside.txt"), "x");
}

TEST(FilesFlush, AFileThereIsFlushedAMissingOneSaysWhy) {
    const TempFolder dir;
    dir.write("written.nc", "records");
    // The same string is passed to both calls: it must still be empty after the success and be
    // filled by the failure.
    std::string error;
    EXPECT_TRUE(flushFileToDisk(dir / "written.nc", &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(dir.read("written.nc"), "records");
    EXPECT_FALSE(flushFileToDisk(dir / "absent.nc", &error));
    // The expected text is taken from the system's message for ENOENT instead of being spelled
    // out.
    EXPECT_EQ(error, std::generic_category().message(ENOENT));
}

TEST(FilesMove, ReplacesTheTargetWholeOrLeavesTheSource) {
    const TempFolder dir;
    dir.write("old.nc", "before");
    dir.write("Full/inside.txt", "x");
    struct Case {
        std::string target;
        bool moved;
    } cases[] = {
        {"new.nc", true},
        {"old.nc", true},
        {"missing/new.nc", false},
        {"Full", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Written anew in each round because a successful move has used it up. It is then made
        // read-only, which must not hinder the move.
        dir.write("source.nc", "records");
        ::chmod((dir / "source.nc").c_str(), 0444);
        std::string error;
        EXPECT_EQ(moveFileAtomic(dir / "source.nc", dir / c.target, &error), c.moved);
        EXPECT_EQ(std::filesystem::exists(dir / "source.nc"), !c.moved);
        // The error text is filled exactly when the move fails, so a caller may rely on either
        // sign.
        EXPECT_EQ(error.empty(), c.moved);
        if (c.moved) {
            EXPECT_EQ(dir.read(c.target), "records");
            // The source had 0444. The moved file has to be writable by its owner again, whether
            // the target was new or replaced.
            EXPECT_EQ(permissions(dir / c.target), 0644U);
        }
        // After a failed move the read-only source is still there and would stand in the way of
        // the next round's write. After a successful one there is nothing to remove, which this
        // call accepts without an error.
        std::filesystem::remove(dir / "source.nc");
    }
    // Leaves out the error argument, which is optional. The source is missing, and the target from
    // the first round must keep its content.
    EXPECT_FALSE(moveFileAtomic(dir / "absent.nc", dir / "new.nc"));
    EXPECT_EQ(dir.read("new.nc"), "records");
    EXPECT_EQ(dir.read("Full/inside.txt"), "x");
    EXPECT_EQ(folderEntries(dir.path()), (Names{"Full", "new.nc", "old.nc"}));
}

// A copy asked to stop stops between its pieces, fails with why, keeps the old target whole and
// leaves no part of itself behind; one never asked runs to its end.
TEST(FilesCopy, AStoppedCopyLeavesTheOldTargetAndNoPartOfItself) {
    const TempFolder dir;
    // Three pieces and a bit, so that the copy is asked more than once.
    const std::string records((std::size_t{13} << 20) + 5, 'r');
    dir.write("source.nc", records);
    struct Case {
        const char* name;
        int stopAfter; // pieces copied before the stop; -1 never stops
        bool flush;
    } cases[] = {{"stopped at once", 0, true}, {"stopped after two pieces", 2, false}, {"never stopped", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each round, so that the check of the old content does not depend on the
        // order of the cases.
        dir.write("target.nc", "before");
        int asked = 0;
        CopyOptions how;
        // Compares the count before raising it, so the answer is true on the question that follows
        // stopAfter pieces. With 2 the answers are false, false, true; with -1 the count never
        // matches.
        how.stop = [&asked, &c] { return asked++ == c.stopAfter; };
        how.flush = c.flush;
        std::string error;
        EXPECT_EQ(copyFileAtomic(dir / "source.nc", dir / "target.nc", &error, how), c.stopAfter < 0);
        EXPECT_EQ(dir.read("target.nc"), c.stopAfter < 0 ? records : std::string("before"));
        EXPECT_EQ(error.empty(), c.stopAfter < 0) << error;
        // Two names and no more: a part of the stopped copy would appear here as a third.
        EXPECT_EQ(folderEntries(dir.path()), (Names{"source.nc", "target.nc"}));
        // A stop must end the questions: stopAfter 2 leaves asked at 3. A copy that runs through
        // asks five times for these 13 MiB and 5 bytes, a number that depends on the size of the
        // pieces, so a change of that size has to be followed here.
        EXPECT_EQ(asked, c.stopAfter < 0 ? 5 : c.stopAfter + 1);
    }
}

TEST(FilesStaged, ContentInPiecesArrivesWholeOrAStopLeavesTheOldTargetAndNoPartOfItself) {
    const TempFolder dir;
    // The empty piece in the middle checks that no bytes does not mean the end; that is told by
    // the returned Piece value alone. The large piece is 1 MiB.
    const std::vector<std::string> pieces{"head\n", "", std::string(1 << 20, 'a'), "tail"};
    struct Case {
        const char* name;
        int stopAt; // the call that answers stop; -1 never
    } cases[] = {{"stopped at once", 0}, {"stopped after three pieces", 3}, {"never stopped", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("out.csv", "before");
        std::size_t asked = 0;
        // Hands out one piece per call as a view into pieces, which outlives the staging, so
        // nothing is copied here. The last content comes together with Piece::last: after "tail"
        // asked is 4, the number of pieces, and no further call is needed.
        const auto next = [&](std::string_view& piece) {
            // Stops before a piece is set or counted. With stopAt 3 the first three pieces have
            // been handed over and "tail" never is. The cast keeps the comparison signed, so that
            // -1 matches no count.
            if (static_cast<int>(asked) == c.stopAt) {
                return Piece::stop;
            }
            piece = pieces[asked++];
            return asked == pieces.size() ? Piece::last : Piece::more;
        };
        std::string error;
        // Staging writes the content beside the target, and putStagedFile then puts it in the
        // target's place. When staging gives nothing, the second step is left out and the old file
        // must be untouched.
        const std::optional<StagedFile> staged = stageFileBeside(dir / "out.csv", next, &error);
        ASSERT_EQ(staged.has_value(), c.stopAt < 0) << error;
        if (staged) {
            EXPECT_TRUE(putStagedFile(*staged));
        }
        // The second piece is empty and so is missing from the sum.
        EXPECT_EQ(dir.read("out.csv"), c.stopAt < 0 ? pieces[0] + pieces[2] + pieces[3] : std::string("before"));
        EXPECT_EQ(folderEntries(dir.path()), Names{"out.csv"});
    }
}

// A rename cannot cross from one file system to another, so the move has to copy and then delete
// the source. The checks cover both halves, and also that the copy leaves no temporary file beside
// the target.
TEST(FilesMove, AcrossFileSystemsTheFileIsCopiedAndTheSourceRemoved) {
    const TempFolder dir;
    // On Linux this is usually a file system of its own, held in memory.
    const std::filesystem::path other = "/dev/shm";
    if (!std::filesystem::is_directory(other)) {
        GTEST_SKIP() << "no second file system";
    }
    // This folder is shared by the whole machine, so the process id keeps test runs going on at
    // the same time apart.
    const std::filesystem::path source = other / ("move-test-" + std::to_string(::getpid()) + ".nc");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is moved.
    std::ofstream(source) << "records";
    EXPECT_TRUE(moveFileAtomic(source, dir / "saved.nc"));
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(dir.read("saved.nc"), "records");
    EXPECT_EQ(folderEntries(dir.path()), (Names{"saved.nc"}));
}

TEST(FilesAppendOnly, BeginsAnewAndAppendsAfterOtherWriters) {
    const TempFolder dir;
    dir.write("Common.log", "previous run\n");
    AppendOnlyFile log = AppendOnlyFile::beginAnew(dir / "Common.log");
    ASSERT_TRUE(log.isOpen());
    // The previous content is gone as soon as the log is opened, before anything is appended.
    EXPECT_EQ(dir.read("Common.log"), "");
    EXPECT_TRUE(log.append("first\n"));
    {
        // A second writer adds six bytes and closes at the end of the scope. The log's next append
        // has to land at offset 12, after them; a writer that kept its own position would go on at
        // 6 and overwrite them.
        std::ofstream other(dir / "Common.log", std::ios::binary | std::ios::app);
        other << "other\n";
    }
    AppendOnlyFile moved = std::move(log);
    // The moved-from object is used on purpose: it must count as closed and refuse to append,
    // leaving the file to the new owner.
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.append("lost\n"));
    EXPECT_TRUE(moved.append(std::string("second\0\n", 8)));
    moved.close();
    EXPECT_FALSE(moved.append("after close\n"));
    // 20 bytes are 6 for "first", 6 for "other" and 8 for "second" with its NUL, line ends
    // included. The refused texts must not appear.
    EXPECT_EQ(dir.read("Common.log"), std::string("first\nother\nsecond\0\n", 20));

    // A failure to open is told by an object that is not open, so callers have to ask isOpen or
    // look at what append returns.
    EXPECT_FALSE(AppendOnlyFile::beginAnew(dir / "Missing" / "Common.log").isOpen());
}

// A project handed over by someone else may hold, in the place of any file written into it, a link
// to a file of its user's anywhere: every way of writing replaces the link with its file, or (for a
// change in place) refuses it, and what the link names stays as it was.
TEST(FilesLinks, NoWriteGoesThroughALinkOutOfItsFolder) {
    struct Case {
        const char* how;
        std::function<bool(const std::filesystem::path&)> write;
        bool replaces; // else refused, the link staying
    };
    const Case cases[] = {
        {"writeFileAtomic", [](const std::filesystem::path& p) { return writeFileAtomic(p, "ours"); }, true},
        {"stageFileBeside",
         [](const std::filesystem::path& p) {
             // Staging alone does not touch the link; it is replaced when the staged file is put
             // in place.
             const std::optional<StagedFile> staged = stageFileBeside(p, "ours");
             return staged && putStagedFile(*staged);
         },
         true},
        {"AppendOnlyFile::beginAnew",
         [](const std::filesystem::path& p) { return AppendOnlyFile::beginAnew(p).append("ours"); }, true},
        {"AppendOnlyFile::continueAt",
         [](const std::filesystem::path& p) { return AppendOnlyFile::continueAt(p).append("ours"); }, true},
        {"openFileStream w+b",
         [](const std::filesystem::path& p) {
             std::FILE* file = openFileStream(p, "w+b");
             const bool written = file && std::fputs("ours", file) >= 0;
             // The file is closed before written is looked at, so it is closed even after a failed
             // fputs. The result of fclose counts because buffered text may reach the file only
             // then.
             return file && std::fclose(file) == 0 && written;
         },
         true},
        {"openFileStream a",
         [](const std::filesystem::path& p) {
             std::FILE* file = openFileStream(p, "a");
             const bool written = file && std::fputs("ours", file) >= 0;
             return file && std::fclose(file) == 0 && written;
         },
         true},
        {"openFileStream r+b",
         [](const std::filesystem::path& p) {
             // This mode changes an existing file in place, so there is no new file that could
             // take the link's place. The stream must be null and the reason must name the link.
             std::string why;
             std::FILE* file = openFileStream(p, "r+b", &why);
             EXPECT_EQ(why, "a symbolic link");
             return file != nullptr && std::fclose(file) == 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // New folders for each case, so that a link already replaced by one way of writing cannot
        // make the next one pass.
        const TempFolder project;
        const TempFolder outside;
        outside.write("kept.txt", "the user's");
        std::filesystem::create_symlink(outside / "kept.txt", project / "module.c");
        EXPECT_EQ(c.write(project / "module.c"), c.replaces);
        EXPECT_EQ(outside.read("kept.txt"), "the user's");
        // Looks at the link itself, not at what it names.
        EXPECT_EQ(std::filesystem::is_symlink(project / "module.c"), !c.replaces);
        if (c.replaces) {
            // Just the new text, in the appending cases too: the content behind the link is not
            // carried over into the new file.
            EXPECT_EQ(project.read("module.c"), "ours");
        }
        EXPECT_EQ(folderEntries(project.path()), Names{"module.c"});
    }
}

// A reader of a project's file meets a FIFO or a device as soon as it opens it: neither is waited
// for, and a writer refuses them too.
TEST(FilesStreams, OnlyRegularFilesOpenAndNothingWaits) {
    const TempFolder dir;
    dir.write("table.txt", "0123456789");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp");
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::filesystem::path path;
        const char* mode;
        // Empty means that the file must open; otherwise the stream is null and the reason must
        // match exactly.
        std::string error;
    };
    const Case cases[] = {
        {dir / "table.txt", "rb", ""},
        {dir / "table.txt", "r+", ""},
        {dir / "fifo", "rb", "is a named pipe, not a file"},
        {dir / "fifo", "r+b", "is a named pipe, not a file"},
        {dir / "fifo", "w+b", "is a named pipe, not a file"},
        {dir / "zero.bmp", "r", "is a device, not a file"},
        {dir / "folder", "rb", "Is a directory"},
        {dir / "folder", "wb", "Is a directory"},
        {dir / "absent", "rb", "No such file or directory"},
    };
    for (const Case& c : cases) {
        // The mode is part of the trace because several cases share a path.
        SCOPED_TRACE(c.path.filename().string() + " " + c.mode);
        std::string why;
        std::FILE* file = openFileStream(c.path, c.mode, &why);
        EXPECT_EQ(file != nullptr, c.error.empty());
        EXPECT_EQ(why, c.error);
        if (file) {
            char bytes[4] = {};
            // The cases that open name the same file and allow reading. Both must start at its
            // beginning with the content intact, which also shows that "r+" did not cut it.
            EXPECT_EQ(std::fread(bytes, 1, 4, file), 4u);
            EXPECT_EQ(std::string(bytes, 4), "0123");
            std::fclose(file);
        }
    }
    // Only the head: what follows it is no concern of the reader, however long.
    EXPECT_EQ(readFileHead(dir / "table.txt", 4).bytes, "0123");
    // Asking for more than there is gives the whole file without an error. A longer file is no
    // error either, unlike with the limit of readWholeFile.
    EXPECT_EQ(readFileHead(dir / "table.txt", 40).bytes, "0123456789");
    EXPECT_EQ(readFileHead(dir / "fifo", 4).error, "is a named pipe, not a file");
    EXPECT_EQ(readFileHead(dir / "zero.bmp", 4).error, "is a device, not a file");
}

} // namespace
