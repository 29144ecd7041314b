#include "fundel/Fundel.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

class FundelTest : public ::testing::Test {
protected:
    void SetUp() override { FDsetProjectFolder(dir.path()); }

    std::string readAll(FILE* file) {
        std::string text;
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
        return text;
    }

    TempFolder dir;
    FundelRun fundel; // after the folder: its end writes the log buffer there
};

TEST_F(FundelTest, ProjectFolderFromCommandLine) {
    const std::string arg = "/P=" + dir.path().string() + "/";
    const char* argv[] = {"common", "/VIS", arg.c_str()};
    FDinit(3, argv);
    EXPECT_EQ(FDgetProjectFolder(), dir.path());
    EXPECT_EQ(FDgetenv(), dir.path().string()); // no closing separator

    // A switch counts only at the start of an argument: a Linux path may contain "/P=".
    const char* other[] = {"common", "/tmp/x/P=y"};
    FDinit(2, other);
    EXPECT_EQ(FDgetProjectFolder(), std::filesystem::current_path());
}

TEST_F(FundelTest, GetFileFindsNamesWrittenOnWindows) {
    dir.write("Config.INI", "ini");
    dir.write("Doc/Pictures/Logo.bmp", "bmp");
    struct Case {
        const char* name;
        const char* expected; // null: not there
    } cases[] = {
        {"config.ini", "ini"},
        {"CONFIG.ini", "ini"},
        {"doc\\pictures\\LOGO.BMP", "bmp"},
        {".\\Doc\\Pictures\\Logo.bmp", "bmp"},
        {"missing.txt", nullptr},
        {"C:\\project\\config.ini", nullptr},
    };
    for (const Case& c : cases) {
        FILE* file = FDgetFile(c.name, "rb", 0);
        if (!c.expected) {
            EXPECT_EQ(file, nullptr) << c.name;
            if (file) {
                std::fclose(file);
            }
            continue;
        }
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(readAll(file), c.expected) << c.name;
    }
}

// A project file that cannot be opened says why: missing, or what it is instead of a file.
TEST_F(FundelTest, GetFileSaysWhyAFileCannotBeOpened) {
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
    const std::pair<const char*, std::string> cases[] = {
        {"missing.txt", std::strerror(ENOENT)},
        {"pipe.txt", "is a named pipe, not a file"},
        {"zero.txt", "is a device, not a file"},
    };
    for (const auto& [name, why] : cases) {
        std::string error;
        EXPECT_EQ(FDgetFile(name, "rb", 0, &error), nullptr) << name;
        EXPECT_EQ(error, why) << name;
    }
}

TEST_F(FundelTest, GetFileWritesIntoTheExistingFileOfAnyCase) {
    dir.write("Windowstates.TXT", "old");
    FILE* file = FDgetFile("windowstates.txt", "w+b", 0);
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(dir.read("Windowstates.TXT"), "new");

    file = FDgetFile("sub\\fresh.txt", "wb", 0);
    EXPECT_EQ(file, nullptr); // no folder is made on the way
    file = FDgetFile("fresh.txt", "wb", 0);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::exists(dir / "fresh.txt"));
}

TEST_F(FundelTest, LogFileIsUtf8AndBeginsAnewEachRun) {
    dir.write("Common.log", "previous run\n");
    FDaddToLogFile("Bildschirmaufl\xF6sung: 1280 x 1024\r\n");
    FDaddToLogFile(u"Sprache \u65E5\r\n");
    FDaddToLogFileBuffer("Laufzeit: 12 ms\r\n");
    FDlastLogFileMess("Fehler \x80\r\n");
    EXPECT_EQ(FDgetLastLogFileMess(), "Fehler \x80\r\n");
    EXPECT_EQ(FDgetLogFileBuffer(), "Laufzeit: 12 ms\r\n");
    EXPECT_EQ(dir.read("Common.log"), "Bildschirmaufl\xC3\xB6sung: 1280 x 1024\r\nSprache \xE6\x97\xA5\r\n"
                                      "Fehler \xE2\x82\xAC\r\n");
    FDCloseQuellanFile(); // the end of the run writes the buffer out
    EXPECT_EQ(FDgetLogFileBuffer(), "");
    EXPECT_TRUE(dir.read("Common.log").ends_with("Fehler \xE2\x82\xAC\r\nLaufzeit: 12 ms\r\n"));
    EXPECT_EQ(FDgetLogFilePath(), dir / "Common.log");
}

TEST_F(FundelTest, LinesToTheModellingToolAreOneLineEach) {
    testing::internal::CaptureStdout();
    FDCommon2Quellan("[COMMON] Fehler 12\r\nin Zeile\r\n");
    FDCommon2Quellan("Gr\xFC\xDF");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[COMMON] Fehler 12  in Zeile\nGr\xC3\xBC\xC3\x9F\n");
}

TEST_F(FundelTest, EnvironmentReferences) {
    ::setenv("VORLANE_TEST_VAR", "/opt/x", 1);
    ::unsetenv("VORLANE_UNSET_VAR");
    struct Case {
        const char* text;
        int result;
        const char* expanded;
    } cases[] = {
        {"%VORLANE_TEST_VAR%\\tools\\a.exe", 1, "/opt/x\\tools\\a.exe"},
        {"plain", 1, "plain"},
        {"50% off", 1, "50% off"},
        {"%VORLANE_UNSET_VAR%\\a", 0, "%VORLANE_UNSET_VAR%\\a"},
    };
    for (const Case& c : cases) {
        std::string out = "nopath";
        EXPECT_EQ(FDSolveEnvironment(out, c.text), c.result) << c.text;
        EXPECT_EQ(out, c.expanded) << c.text;
    }
    ::unsetenv("KSML_SYS");
    EXPECT_EQ(FDgetenv("KSML_SYS"), VORLANE_DATA_DIR);
}

TEST_F(FundelTest, ExportFileAppearsWholeWhenFinished) {
    dir.write("module.c", "old content");
    ExportFile* file = newExportFile("MODULE.C");
    ASSERT_NE(file, nullptr);
    FDaddToFile(file, "/* one */\r\n");
    FDdisable_write(file);
    FDaddToFile(file, "dropped\r\n");
    FDenable_write(file);
    FDaddToFile(file, "int x;\r\n");
    EXPECT_EQ(dir.read("module.c"), "old content"); // nothing half-written while the run goes on
    EXPECT_TRUE(deleteExportFile(file));
    EXPECT_EQ(dir.read("module.c"), "/* one */\r\nint x;\r\n");

    EXPECT_EQ(newExportFile("C:\\out\\x.c"), nullptr);
}

// While the output is held, finished files wait beside their targets: a commit puts all of them
// in place, a discard and the hold's end leave the old files and nothing else. A file finished
// twice counts with its later content; a file written with no hold goes straight in.
TEST_F(FundelTest, HeldOutputIsPutInPlaceOnlyWhenCommitted) {
    const auto finish = [](const char* name, const std::string& text) {
        ExportFile* file = newExportFile(name);
        FDaddToFile(file, text);
        return deleteExportFile(file);
    };
    dir.write("module.c", "old module");
    dir.write("struct.lst", "old list");
    const std::vector<std::string> oldEntries = folderEntries(dir.path());
    {
        OutputHold hold;
        EXPECT_THROW(OutputHold{}, std::logic_error);
        ASSERT_TRUE(finish("module.c", "first module"));
        ASSERT_TRUE(FDwriteOutputFile("struct.lst", "new list"));
        ASSERT_TRUE(finish("module.c", "second module"));
        EXPECT_EQ(dir.read("module.c"), "old module");
        EXPECT_EQ(dir.read("struct.lst"), "old list");
        hold.discard();
        EXPECT_EQ(folderEntries(dir.path()), oldEntries);

        ASSERT_TRUE(finish("module.c", "first module"));
        ASSERT_TRUE(finish("module.c", "third module"));
        ASSERT_TRUE(FDwriteOutputFile("struct.lst", "new list"));
        ASSERT_TRUE(finish("qlnum.h", "new header"));
        EXPECT_EQ(dir.read("module.c"), "old module");
        std::string unwritten = "none";
        EXPECT_TRUE(hold.commit(&unwritten));
        EXPECT_EQ(unwritten, "none");
        EXPECT_EQ(dir.read("module.c"), "third module");
        EXPECT_EQ(dir.read("struct.lst"), "new list");
        EXPECT_EQ(dir.read("qlnum.h"), "new header");

        // The hold goes on after a commit; its end removes what it still holds.
        ASSERT_TRUE(finish("module.c", "unfinished module"));
    }
    EXPECT_EQ(dir.read("module.c"), "third module");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"module.c", "qlnum.h", "struct.lst"}));
    ASSERT_TRUE(finish("module.c", "unheld module"));
    EXPECT_EQ(dir.read("module.c"), "unheld module");
}

// A file that cannot be put in place is named, and the ones after it stay as they were.
TEST_F(FundelTest, AHeldFileThatCannotBePutInPlaceIsNamed) {
    dir.write("b.c", "old b");
    OutputHold hold;
    ASSERT_TRUE(FDwriteOutputFile("a.c", "new a"));
    ASSERT_TRUE(FDwriteOutputFile("b.c", "new b"));
    ASSERT_TRUE(FDwriteOutputFile("c.c", "new c"));
    // A folder that takes the name meanwhile: the rename cannot replace it.
    std::filesystem::remove(dir / "b.c");
    std::filesystem::create_directory(dir / "b.c");
    std::string unwritten;
    EXPECT_FALSE(hold.commit(&unwritten));
    EXPECT_EQ(unwritten, "b.c");
    EXPECT_EQ(dir.read("a.c"), "new a");
    EXPECT_FALSE(std::filesystem::exists(dir / "c.c"));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"Common.log", "a.c", "b.c"}));
    EXPECT_NE(dir.read("Common.log").find("\"b.c\""), std::string::npos) << dir.read("Common.log");
}

// The log goes with the run's files: a compilation into another folder writes nothing into the
// project.
TEST_F(FundelTest, TheLogGoesIntoTheOutputFolder) {
    const TempFolder out;
    FDsetOutputFolder(out.path());
    FDaddToLogFile("compiled\r\n");
    EXPECT_EQ(FDgetLogFilePath(), out / "Common.log");
    EXPECT_EQ(out.read("Common.log"), "compiled\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    FDsetOutputFolder({});
    FDaddToLogFile("viewed\r\n");
    EXPECT_EQ(dir.read("Common.log"), "viewed\r\n");
}

// A run that must leave the project as it was keeps its log in the user's state folder, whatever
// the project or output folder would take.
TEST_F(FundelTest, ALogKeptOutOfTheProjectGoesToTheUserStateFolder) {
    const TempFolder state;
    const ScopedVariable variable("XDG_STATE_HOME", state.path().c_str());
    FDkeepLogOutOfProject();
    EXPECT_EQ(FDgetLogFilePath(), state / "vorlane/Common.log");
    FDaddToLogFile("viewed\r\n");
    EXPECT_EQ(FDgetLogFilePath(), state / "vorlane/Common.log");
    EXPECT_EQ(state.read("vorlane/Common.log"), "viewed\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Why the last output file failed is kept with its name and path, for the message that names it:
// the system's reason when it could not be made, written or put in place.
TEST_F(FundelTest, TheLastOutputFileThatFailedIsKeptWithItsPathAndReason) {
    EXPECT_EQ(FDlastOutputFailure().path, std::filesystem::path());
    struct Case {
        const char* what;
        std::function<bool()> fail;
        const char* name;
    };
    const Case cases[] = {
        {"a folder in its place",
         [&] {
             std::filesystem::create_directory(dir / "module.c");
             return newExportFile("module.c") == nullptr;
         },
         "module.c"},
        {"a folder that took its place while it was held",
         [&] {
             OutputHold hold;
             const bool written = FDwriteOutputFile("b.c", "new b");
             std::filesystem::create_directory(dir / "b.c");
             return written && !hold.commit();
         },
         "b.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.fail());
        const OutputFailure failure = FDlastOutputFailure();
        EXPECT_EQ(failure.name, c.name);
        EXPECT_EQ(failure.path, dir / c.name);
        EXPECT_EQ(failure.reason, std::strerror(EISDIR));
    }
}

// A small file system of the test's own, filled: a write there fails for want of space. Nothing
// when the system lets the test mount none.
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directory(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=16k") == 0;
        if (mounted_) {
            std::FILE* filler = std::fopen((folder_ / "filler").c_str(), "wb");
            const std::string block(4096, 'x');
            while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                   std::fflush(filler) == 0) {
            }
            if (filler) {
                std::fclose(filler);
            }
        }
    }
    ~FullDisk() {
        if (mounted_) {
            ::umount(folder_.c_str());
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// An output file that a full disk cannot take is logged, on a line of its own, with that reason.
TEST_F(FundelTest, AnOutputFileThatAFullDiskCannotTakeIsLoggedWithTheReason) {
    const FullDisk full(dir / "full");
    if (!full.mounted()) {
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    }
    EXPECT_FALSE(FDwriteOutputFileAt(dir / "full" / "module.c", std::string(65536, 'c')));
    EXPECT_EQ(FDlastOutputFailure().reason, std::strerror(ENOSPC));
    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("konnte nicht geschrieben werden (" + std::string(std::strerror(ENOSPC)) + ")\r\n"),
              std::string::npos)
        << log;
}

TEST_F(FundelTest, WritableProjectFolder) {
    EXPECT_TRUE(FDistErrofFileSchreibbar());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    FDsetProjectFolder(dir / "does-not-exist");
    EXPECT_FALSE(FDistErrofFileSchreibbar());
}

TEST_F(FundelTest, SameProjectFolderAgainKeepsTheLogAnotherBeginsItsOwn) {
    const TempFolder other;
    other.write("Common.log", "previous run\n");
    FDaddToLogFile("first\r\n");
    FDsetProjectFolder(dir.path() / ""); // the same folder, written differently
    FDaddToLogFile("second\r\n");
    EXPECT_EQ(dir.read("Common.log"), "first\r\nsecond\r\n");

    FDsetProjectFolder(other.path());
    FDaddToLogFile("third\r\n");
    EXPECT_EQ(other.read("Common.log"), "third\r\n");
    EXPECT_EQ(dir.read("Common.log"), "first\r\nsecond\r\n");
}

// A second start while the one instance runs finds that instance's log: it adds its lines and
// leaves what it found whole, wherever its log goes.
TEST_F(FundelTest, ARunThatFindsAnotherRunsLogAppendsToIt) {
    const TempFolder state;
    const ScopedVariable variable("XDG_STATE_HOME", state.path().c_str());
    state.write("vorlane/Common.log", "the other run in the state folder\n");
    dir.write("Common.log", "the other run\n");
    FDappendToFoundLog();
    FDaddToLogFile("second start\r\n");
    EXPECT_EQ(dir.read("Common.log"), "the other run\nsecond start\r\n");
    FDsetProjectFolder(dir / "does-not-exist");
    FDaddToLogFile("elsewhere\r\n");
    EXPECT_EQ(state.read("vorlane/Common.log"), "the other run in the state folder\nelsewhere\r\n");
}

TEST_F(FundelTest, LogThatCannotGoIntoTheProjectGoesToTheUserStateFolder) {
    const TempFolder state;
    const ScopedVariable variable("XDG_STATE_HOME", state.path().c_str());
    FDsetProjectFolder(dir / "does-not-exist");
    FDaddToLogFile("Zeile\r\n");
    EXPECT_EQ(FDgetLogFilePath(), state / "vorlane/Common.log");
    EXPECT_EQ(state.read("vorlane/Common.log"), "Zeile\r\n");
}

TEST_F(FundelTest, NewRunStartsEmptyAndEndsByWritingItsBufferToItsLog) {
    FDaddToLogFile("outer\r\n");
    FDaddToLogFileBuffer("outer kept\r\n");
    FDlastLogFileMess("outer last\r\n");

    const TempFolder inner;
    {
        const FundelRun run;
        EXPECT_EQ(FDgetProjectFolder(), std::filesystem::current_path());
        EXPECT_EQ(FDgetLogFileBuffer(), "");
        EXPECT_EQ(FDgetLastLogFileMess(), "");
        FDsetProjectFolder(inner.path());
        FDaddToLogFile("inner\r\n");
        FDaddToLogFileBuffer("inner kept\r\n");
        EXPECT_EQ(inner.read("Common.log"), "inner\r\n");
    }
    EXPECT_EQ(inner.read("Common.log"), "inner\r\ninner kept\r\n") << "the end writes out the buffer";

    // The earlier run goes on where it was, its log not begun anew.
    EXPECT_EQ(FDgetProjectFolder(), dir.path());
    EXPECT_EQ(FDgetLogFileBuffer(), "outer kept\r\n");
    EXPECT_EQ(FDgetLastLogFileMess(), "outer last\r\n");
    FDaddToLogFile("outer again\r\n");
    EXPECT_EQ(dir.read("Common.log"), "outer\r\nouter last\r\nouter again\r\n");
}

TEST_F(FundelTest, RunThatEndsBeforeALaterOneIsTakenOutOfTheChain) {
    const TempFolder middleFolder;
    const TempFolder lastFolder;
    auto middle = std::make_unique<FundelRun>();
    FDsetProjectFolder(middleFolder.path());
    auto last = std::make_unique<FundelRun>();
    FDsetProjectFolder(lastFolder.path());

    middle.reset();
    EXPECT_EQ(FDgetProjectFolder(), lastFolder.path()) << "the newest run stays in use";
    last.reset();
    EXPECT_EQ(FDgetProjectFolder(), dir.path()) << "the fixture's run, not the ended one's";
}

// The test program makes no run of its own: without one, the functions that need the project
// folder or the log are an error that names what is missing, and nothing is written anywhere.
TEST(FundelWithoutRun, EveryFunctionOfTheRunIsAnErrorNamingIt) {
    const TempFolder dir;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"FDsetProjectFolder", [&] { FDsetProjectFolder(dir.path()); }},
        {"FDgetProjectFolder", [] { FDgetProjectFolder(); }},
        {"FDaddToLogFile", [] { FDaddToLogFile("Zeile\r\n"); }},
        {"FDaddToLogFileBuffer", [] { FDaddToLogFileBuffer("Zeile\r\n"); }},
        {"FDlastLogFileMess", [] { FDlastLogFileMess("Zeile\r\n"); }},
        {"FDgetLogFilePath", [] { FDgetLogFilePath(); }},
        {"FDCloseQuellanFile", [] { FDCloseQuellanFile(); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " answered without a run";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "no run is bound for the basic functions (project folder and log)") << name;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A run made afterwards starts clean, as it would in a program's main.
    const FundelRun run;
    FDsetProjectFolder(dir.path());
    FDaddToLogFile("Zeile\r\n");
    EXPECT_EQ(dir.read("Common.log"), "Zeile\r\n");
}

} // namespace
