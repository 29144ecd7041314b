// What the program leaves of a project that it cannot read, cannot write or cannot load: the
// files as they were, a message that names the file, and an exit that says it failed.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";
// Who the program runs as where the tests run as the superuser, whom no permission stops.
constexpr uid_t otherUser = 65534;
constexpr int notStarted = 127;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under the folder with its bytes (a link as its target), so that a run can be shown
// to have changed nothing.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            files[name] = std::to_string(info.st_mode & 07777) + " " + readAll(entry.path());
        } else {
            files[name] = "folder";
        }
    }
    return files;
}

// Where the tests run as the superuser, whom no permission stops, the program runs as another
// user: the folders it is to work in are handed to that user first.
void handToRunner(const std::filesystem::path& folder) {
    if (::geteuid() != 0) {
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        ::lchown(entry.path().c_str(), otherUser, otherUser);
    }
    ::lchown(folder.c_str(), otherUser, otherUser);
}

// Runs the program without a display on `arguments`, as that user where the tests run as the
// superuser, with fresh runtime, settings and temporary folders of its own; in `workingFolder` when
// one is given.
ProgramOutcome runAsUser(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder = {}) {
    const bool superuser = ::geteuid() == 0;
    const TempFolder home;
    const TempFolder outputs;
    handToRunner(home.path());
    const std::string outFile = (outputs / "out").string();
    const std::string errFile = (outputs / "err").string();
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers = spawnArguments(argv);
    const std::string runtime = "XDG_RUNTIME_DIR=" + home.path().string();
    const std::string config = "XDG_CONFIG_HOME=" + home.path().string();
    const std::string state = "XDG_STATE_HOME=" + home.path().string();
    const std::string temporary = "TMPDIR=" + home.path().string();
    const std::string homeVariable = "HOME=" + home.path().string();
    const std::string path = "PATH=/usr/bin:/bin";
    std::vector<char*> environment{const_cast<char*>(runtime.c_str()),      const_cast<char*>(config.c_str()),
                                   const_cast<char*>(state.c_str()),        const_cast<char*>(temporary.c_str()),
                                   const_cast<char*>(homeVariable.c_str()), const_cast<char*>(path.c_str()),
                                   nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
            ::_exit(notStarted);
        }
        if (superuser && (::setgroups(0, nullptr) != 0 || ::setgid(otherUser) != 0 || ::setuid(otherUser) != 0)) {
            ::_exit(notStarted);
        }
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
            ::_exit(notStarted);
        }
        ::execve(program.c_str(), pointers.data(), environment.data());
        ::_exit(notStarted);
    }
    ProgramOutcome outcome;
    if (pid < 0) {
        return outcome;
    }
    bool ended = false;
    const int status = reapWithin(pid, 240, &ended);
    outcome.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = outputs.read("out");
    outcome.err = outputs.read("err");
    return outcome;
}

// The program as the other user, or the reason it could not be started so (a checkout that only
// its owner may enter).
#define SKIP_WHEN_NOT_STARTED(outcome)                                                                                \
    if ((outcome).exitCode == notStarted && (outcome).err.empty()) {                                                   \
        GTEST_SKIP() << "the program cannot be run as user " << otherUser << " from " << program;                      \
    }

} // namespace

TEST(ProjectFiles, ASettingsFileThatCannotBeReadSurvivesAnExportWithAMessageAndAFailure) {
    enum class Kind { Large, LinkToDevice, NoPermission };
    const struct Case {
        const char* name;
        Kind kind;
    } cases[] = {{"70 MiB", Kind::Large}, {"a link to /dev/zero", Kind::LinkToDevice}, {"no read permission", Kind::NoPermission}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder project;
        copySampleProject(project.path());
        const std::filesystem::path config = project / "config.ini";
        std::string large;
        switch (c.kind) {
        case Kind::Large:
            large = readAll(config) + std::string(70u << 20, ' ') + "\r\n[General]\r\nPORT=3\r\n";
            project.write("config.ini", large);
            break;
        case Kind::LinkToDevice:
            std::filesystem::remove(config);
            std::filesystem::create_symlink("/dev/zero", config);
            break;
        case Kind::NoPermission:
            break;
        }
        handToRunner(project.path());
        if (c.kind == Kind::NoPermission) {
            // Its owner, the program's user, may not read it.
            ::chmod(config.c_str(), 0);
        }
        const ProgramOutcome outcome = runAsUser({"/EXPCTR", "/P=" + project.path().string()});
        SKIP_WHEN_NOT_STARTED(outcome);
        EXPECT_NE(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.err.find("config.ini kann nicht gelesen werden: " + config.string() + " ("), std::string::npos)
            << outcome.err;
        switch (c.kind) {
        case Kind::Large:
            EXPECT_EQ(readAll(config), large);
            break;
        case Kind::LinkToDevice:
            ASSERT_TRUE(std::filesystem::is_symlink(config));
            EXPECT_EQ(std::filesystem::read_symlink(config), "/dev/zero");
            break;
        case Kind::NoPermission: {
            struct stat info {};
            ASSERT_EQ(::stat(config.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0u);
            ::chmod(config.c_str(), 0644);
            EXPECT_EQ(readAll(config), readAll(std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo" /
                                               "config.ini"));
            break;
        }
        }
    }
}

TEST(ProjectFiles, EveryExportOfAReadOnlyProjectSaysWhatItCannotWriteAndFails) {
    const std::vector<std::vector<std::string>> tools = {
        {"/EXPCTR"}, {"/EXPHTML"}, {"/EXPQHTML"}, {"/EXPJAVA"}, {"/EXPHTML", "/EXPJPG"}, {"/EXPJAVA", "/EXPJPG"}};
    const TempFolder project;
    copySampleProject(project.path());
    // Closed to writing for everyone, the program's user included.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(project.path())) {
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
    }
    ::chmod(project.path().c_str(), 0555);
    const std::map<std::string, std::string> before = snapshot(project.path());
    for (const std::vector<std::string>& tool : tools) {
        SCOPED_TRACE(tool.front() + (tool.size() > 1 ? " " + tool.back() : ""));
        std::vector<std::string> arguments = tool;
        arguments.push_back("/P=" + project.path().string());
        const ProgramOutcome outcome = runAsUser(arguments);
        SKIP_WHEN_NOT_STARTED(outcome);
        EXPECT_NE(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.err.find("\"" + project.path().string() + "\" cannot be written ("), std::string::npos)
            << outcome.err;
        EXPECT_NE(outcome.err.find((project / "Common.log").string()), std::string::npos) << outcome.err;
        EXPECT_EQ(snapshot(project.path()), before);
    }
    ::chmod(project.path().c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(project.path())) {
        ::chmod(entry.path().c_str(), 0755);
    }
}

// The sample as it is in the source tree, and a project whose model does not load: an export
// changes none of their files. The log is the run's own report and the one file it writes.
TEST(ProjectFiles, AnExportWritesNothingIntoTheProjectBesideItsResults) {
    const std::filesystem::path sample = std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo";
    {
        const TempFolder project;
        copySampleProject(project.path());
        handToRunner(project.path());
        const ProgramOutcome outcome = runAsUser({"/EXPCTR", "/P=" + project.path().string()});
        SKIP_WHEN_NOT_STARTED(outcome);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(readAll(project / "config.ini"), readAll(sample / "config.ini"));
    }
    for (const char* mode : {"/EXPCTR", "/EXPHTML", "/EXPJAVA"}) {
        SCOPED_TRACE(mode);
        const TempFolder project;
        copySampleProject(project.path());
        project.write("config.ini", readAll(sample / "config.ini") + "[Passwort]\r\nLevel1=0\r\n");
        project.write("modul.xml", "<MODEL");
        handToRunner(project.path());
        const std::map<std::string, std::string> before = snapshot(project.path());
        const ProgramOutcome outcome = runAsUser({mode, "/P=" + project.path().string()});
        SKIP_WHEN_NOT_STARTED(outcome);
        EXPECT_NE(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.err.find("Error 10004"), std::string::npos) << outcome.err;
        std::map<std::string, std::string> after = snapshot(project.path());
        after.erase("Common.log");
        EXPECT_EQ(after, before);
    }
}

// A run without windows has no main window to place and no desktop to measure: the placement
// stored by the last run with windows, on a desktop larger than the stand-in of a run without a
// display, stays as it was after every export.
TEST(ProjectFiles, EveryExportLeavesTheStoredWindowPlacementByteForByte) {
    std::string stored;
    // 1920 x 1080, then a placement record whose every byte differs from its neighbour's.
    for (const int16_t half : {int16_t{1920}, int16_t{1080}}) {
        stored.push_back(static_cast<char>(half & 0xFF));
        stored.push_back(static_cast<char>(half >> 8));
    }
    for (int i = 0; i < 44; ++i) {
        stored.push_back(static_cast<char>(i * 7 + 1));
    }
    const std::vector<std::vector<std::string>> exports = {
        {"/EXPCTR"}, {"/EXPHTML"}, {"/EXPQHTML"}, {"/EXPJAVA"}, {"/EXPHTML", "/EXPJPG"}, {"/EXPJAVA", "/EXPJPG"}};
    for (const std::vector<std::string>& tool : exports) {
        SCOPED_TRACE(tool.front() + (tool.size() > 1 ? " " + tool.back() : ""));
        const TempFolder project;
        copySampleProject(project.path());
        project.write("Windowstates.txt", stored);
        handToRunner(project.path());
        std::vector<std::string> arguments = tool;
        arguments.push_back("/P=" + project.path().string());
        const ProgramOutcome outcome = runAsUser(arguments);
        SKIP_WHEN_NOT_STARTED(outcome);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(readAll(project / "Windowstates.txt"), stored);
    }
}

// A project handed over by someone else, with a link to a file of its user's outside its folders in
// the place of every file that an export writes (its log, the controller's sources and lists, every
// page and picture of the documentation beside it): the export writes its files in the links'
// places and leaves the files they name as they were.
TEST(ProjectFiles, NoExportWritesThroughALinkOutOfItsFolders) {
    for (const char* mode : {"/EXPCTR", "/EXPHTML"}) {
        SCOPED_TRACE(mode);
        // The documentation goes beside the project: the root holds both.
        const TempFolder root;
        const TempFolder outside;
        const std::filesystem::path project = root / "demo";
        std::filesystem::create_directory(project);
        copySampleProject(project);
        handToRunner(root.path());
        const std::map<std::string, std::string> before = snapshot(root.path());
        const ProgramOutcome first = runAsUser({mode, "/P=" + project.string()});
        SKIP_WHEN_NOT_STARTED(first);
        ASSERT_EQ(first.exitCode, 0) << first.err;

        // Each written file's name, with the user's file that its link names and that file's bytes.
        std::map<std::string, std::pair<std::filesystem::path, std::string>> kept;
        for (const auto& [name, content] : snapshot(root.path())) {
            const auto earlier = before.find(name);
            if (content == "folder" || (earlier != before.end() && earlier->second == content)) {
                continue;
            }
            const std::filesystem::path theirs = outside / ("file" + std::to_string(kept.size()));
            std::ofstream(theirs, std::ios::binary) << "a file of the user's in place of " << name;
            kept[name] = {theirs, readAll(theirs)};
            std::filesystem::remove(root / name);
            std::filesystem::create_symlink(theirs, root / name);
        }
        EXPECT_TRUE(kept.contains("demo/Common.log"));
        EXPECT_TRUE(kept.contains(std::string(mode) == "/EXPCTR" ? "demo/struct.lst" : "doc/vismenu.htm"));
        handToRunner(root.path());
        handToRunner(outside.path());

        const ProgramOutcome second = runAsUser({mode, "/P=" + project.string()});
        EXPECT_EQ(second.exitCode, 0) << second.err;
        for (const auto& [name, theirs] : kept) {
            EXPECT_EQ(readAll(theirs.first), theirs.second) << name << " was written through its link";
        }
    }
}

// A project's file that is a FIFO or a link to /dev/zero: every export refuses it by its name, on
// standard error, and fails, where it had waited for a writer for good or read without end; the
// documentation's base folder falls back to its default, as without the file, says so, and the
// export ends with 1 as the pages did not go where the file meant.
TEST(ProjectFiles, AFifoOrADeviceAsAProjectFileIsRefusedByNameAndTheExportFails) {
    struct Case {
        const char* mode;
        const char* file;
        bool fails; // else the run goes on without the file, as it does when the file is missing
    };
    const Case cases[] = {
        {"/EXPCTR", "canopenconf.txt", true}, {"/EXPCTR", "modul.xml", true},  {"/EXPCTR", "config.ini", true},
        {"/EXPCTR", "statmach.txt", true},    {"/EXPHTML", "modul.xml", true}, {"/EXPJAVA", "modul.xml", true},
        {"/EXPHTML", "environ.def", true},
        // A palette file of the project stands before the tool folder's copy: the pictures would
        // lack its colours.
        {"/EXPHTML", "16Coltab.bmp", true},   {"/EXPHTML", "256Coltab.bmp", true},
    };
    for (const Case& c : cases) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(c.mode) + " " + c.file + (fifo ? " as a FIFO" : " linked to /dev/zero"));
            const TempFolder root;
            const std::filesystem::path project = root / "demo";
            std::filesystem::create_directory(project);
            copySampleProject(project);
            std::filesystem::remove(project / c.file);
            if (fifo) {
                ASSERT_EQ(::mkfifo((project / c.file).c_str(), 0666), 0);
            } else {
                std::filesystem::create_symlink("/dev/zero", project / c.file);
            }
            handToRunner(root.path());
            // environ.def is looked for in the folder the program starts in.
            const ProgramOutcome outcome = runAsUser({c.mode, "/P=" + project.string()}, project);
            SKIP_WHEN_NOT_STARTED(outcome);
            EXPECT_EQ(outcome.exitCode != 0, c.fails) << outcome.err;
            EXPECT_NE(outcome.err.find(c.file), std::string::npos) << outcome.err;
        }
    }
}

// An environ.def that cannot be read and one whose first line runs past what a folder name can be
// fail alike: either way the pages went to the default folders, not to the ones the file meant, so
// the documentation export names the file and ends with 1.
TEST(ProjectFiles, AnEnvironDefWithoutAUsableFirstLineFailsTheDocumentationExport) {
    struct Case {
        const char* name;
        bool tooLong; // else unreadable: no read permission for the program
    };
    const Case cases[] = {{"first line of 5000 bytes", true}, {"no read permission", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder root;
        const std::filesystem::path project = root / "demo";
        std::filesystem::create_directory(project);
        copySampleProject(project);
        const std::filesystem::path environ = project / "environ.def";
        {
            std::ofstream out(environ, std::ios::binary);
            out << (root / "base").string() << std::string(c.tooLong ? 5000 : 0, 'w') << "\r\n";
        }
        if (!c.tooLong) {
            std::filesystem::permissions(environ, std::filesystem::perms::none);
        }
        handToRunner(root.path());
        // environ.def is looked for in the folder the program starts in.
        const ProgramOutcome outcome = runAsUser({"/EXPHTML", "/P=" + project.string()}, project);
        SKIP_WHEN_NOT_STARTED(outcome);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("environ.def"), std::string::npos) << outcome.err;
    }
}
