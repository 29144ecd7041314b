#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::Process;
using platform::ProcessStatus;
using State = platform::ProcessStatus::State;

namespace {

const fs::path printArgs = TEST_BIN_DIR "/print_args";
// Limit for waits that should end much sooner; a child that hangs then shows as a wrong state once
// the limit is over.
constexpr uint32_t generousMs = 20000;

class ProcessTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("process-test-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        // Children report their working folder and the tests compare it as text, so symbolic links
        // in the temporary path are resolved first.
        folder_ = fs::canonical(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    fs::path folder_;
};

} // namespace

TEST_F(ProcessTest, ArgumentsArriveUnchangedAndExitCodeComesBack) {
    const std::vector<std::string> tricky = {
        "with blanks  inside", "\"double quoted\"", "'single'", "a;b; rm -rf x", "$HOME", "*", "back\\slash", "",
        "line\nbreak",         "| & > <",
    };
    // An exit status carries eight bits, so 255 is the largest code that can come back.
    for (int exitCode : {0, 3, 255}) {
        SCOPED_TRACE(exitCode);
        const fs::path out = folder_ / "args.txt";
        // The helper takes its output file and its exit code first; what follows is what it
        // records.
        std::vector<std::string> arguments = {out.native(), std::to_string(exitCode)};
        arguments.insert(arguments.end(), tricky.begin(), tricky.end());

        Process child = Process::start(printArgs, arguments);
        ASSERT_TRUE(child.started());
        const ProcessStatus status = child.wait(generousMs);
        EXPECT_EQ(status.state, State::Exited);
        EXPECT_EQ(status.exitCode, exitCode);

        std::string expected = "cwd=" + fs::current_path().native() + "\n";
        // Each argument has a line of its own in brackets, so the empty one shows as "[]" and
        // could not be lost unnoticed.
        for (const std::string& argument : tricky) {
            expected += "[" + argument + "]\n";
        }
        EXPECT_EQ(readFile(out), expected);
    }
}

TEST_F(ProcessTest, RunsInItsOwnWorkingFolderWithoutMovingOurs) {
    const fs::path ours = fs::current_path();
    // A relative program name stays relative to our folder, not the child's.
    const fs::path relativeProgram = fs::relative(printArgs, ours);
    // A program name without a slash would be searched for on PATH, and the relative case would
    // then test something else.
    ASSERT_NE(relativeProgram.native().find('/'), std::string::npos);

    for (const fs::path& program : {printArgs, relativeProgram}) {
        SCOPED_TRACE(program);
        // The output name is relative too, so finding the file in folder_ shows that the child
        // itself ran there.
        Process child = Process::start(program, {"out.txt", "0"}, folder_);
        ASSERT_TRUE(child.started()) << child.wait(0).error;
        EXPECT_EQ(child.wait(generousMs).state, State::Exited);
        EXPECT_EQ(readFile(folder_ / "out.txt"), "cwd=" + folder_.native() + "\n");
        EXPECT_EQ(fs::current_path(), ours);
        // Without this the second round could pass on the file left by the first.
        fs::remove(folder_ / "out.txt");
    }
}

TEST_F(ProcessTest, ReportsWhyAProgramCouldNotStart) {
    struct Case {
        fs::path program;
        fs::path workingFolder;
    };
    // A missing path, a name not found on PATH and a missing working folder for a program that
    // does exist all give ENOENT.
    const Case cases[] = {
        {"/nonexistent/folder/program", {}},
        {"no-such-program-on-the-path", {}},
        {printArgs, "/nonexistent/working/folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.native() + " in " + c.workingFolder.native());
        Process child = Process::start(c.program, {"x", "0"}, c.workingFolder);
        EXPECT_FALSE(child.started());
        const ProcessStatus status = child.wait(generousMs);
        EXPECT_EQ(status.state, State::NotStarted);
        EXPECT_EQ(status.error, std::strerror(ENOENT));
    }
}

TEST_F(ProcessTest, TimeoutLeavesItRunningAndAKillShowsAsSignal) {
    Process sleeper = Process::start("/bin/sleep", {"60"});
    ASSERT_TRUE(sleeper.started());
    // A limit of 0 only asks for the state; the next wait lets 50 ms run out. Neither may end the
    // program or give it up.
    EXPECT_EQ(sleeper.wait(0).state, State::Running);
    EXPECT_EQ(sleeper.wait(50).state, State::Running);

    ASSERT_EQ(kill(sleeper.pid(), SIGTERM), 0);
    const ProcessStatus status = sleeper.wait(generousMs);
    EXPECT_EQ(status.state, State::Signalled);
    EXPECT_EQ(status.signal, SIGTERM);
    EXPECT_EQ(sleeper.wait(0).state, State::Signalled) << "the end stays known after it was collected";
}

int threadCount() {
    // Linux lists one entry per thread of the process in this folder.
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// A program that runs for a moment and then leaves a mark, which shows that it ran to its end.
Process startMarker(const fs::path& mark) {
    // The argument after the script becomes $0, so the path reaches the shell as data and needs no
    // quoting in the script. The pause leaves time to see the program still running.
    return Process::start("/bin/sh", {"-c", "sleep 0.3; echo done > \"$0\"", mark.native()});
}

TEST_F(ProcessTest, LettingGoWaitsForARunningProgramWithoutStoppingIt) {
    const int threadsBefore = threadCount();
    struct Case {
        const char* how;
        bool byAssignment;
    } cases[] = {{"destroyed", false}, {"another assigned", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path mark = folder_ / "mark.txt";
        fs::remove(mark);
        pid_t pid;
        {
            Process marker = startMarker(mark);
            ASSERT_TRUE(marker.started());
            // Kept for the check after the block, when the Process is gone.
            pid = marker.pid();
            EXPECT_EQ(marker.wait(0).state, State::Running);
            if (c.byAssignment) {
                // The new program is started first; the assignment then has to wait for the old
                // one, so the mark must be complete on the next line.
                marker = Process::start("true", {});
                EXPECT_EQ(readFile(mark), "done\n") << "the program ran to its end";
            }
        }
        EXPECT_EQ(readFile(mark), "done\n") << "the program ran to its end";
        int raw;
        // Once a child's end has been collected it is no longer a child of ours, so waitpid fails
        // with ECHILD. A 0 would mean that it still runs, and its pid that it was left as a
        // zombie.
        EXPECT_EQ(waitpid(pid, &raw, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "its end was collected";
    }
    EXPECT_EQ(threadCount(), threadsBefore) << "nothing keeps running for a Process that is gone";
}

TEST_F(ProcessTest, MovedProcessKeepsOwningItsProgram) {
    const fs::path mark = folder_ / "mark.txt";
    Process first = startMarker(mark);
    ASSERT_TRUE(first.started());
    const pid_t pid = first.pid();
    Process second = std::move(first);
    // Reading the moved-from object is intended: it must look like one that never started, or two
    // objects would wait for the same child.
    EXPECT_FALSE(first.started());
    EXPECT_EQ(first.wait(0).state, State::NotStarted) << "the moved-from Process owns nothing";
    EXPECT_EQ(second.pid(), pid);
    const ProcessStatus status = second.wait(generousMs);
    EXPECT_EQ(status.state, State::Exited);
    EXPECT_EQ(readFile(mark), "done\n");
}

TEST_F(ProcessTest, LettingGoCollectsAnEndedProgram) {
    pid_t pid;
    {
        Process quick = Process::start("true", {});
        ASSERT_TRUE(quick.started());
        pid = quick.pid();
        siginfo_t info{};
        // Waits for the end without collecting it, which is left to the Process.
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    }
    int raw;
    EXPECT_EQ(waitpid(pid, &raw, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "no zombie left behind";
}

TEST_F(ProcessTest, ChildGetsOnlyTheStandardFiles) {
    const int inheritable = open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE(inheritable, 0);
    struct Case {
        int fd;
        int exitCode; // of `test -e /proc/self/fd/N`: 0 when the child has it open
    };
    // Descriptors 1 and 2 show that the probe can find an open file; only then does exit code 1
    // for the third mean that it was closed.
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{inheritable, 1}}) {
        SCOPED_TRACE(c.fd);
        Process probe = Process::start("test", {"-e", "/proc/self/fd/" + std::to_string(c.fd)});
        const ProcessStatus status = probe.wait(generousMs);
        EXPECT_EQ(status.state, State::Exited);
        EXPECT_EQ(status.exitCode, c.exitCode);
    }
    close(inheritable);
}

TEST_F(ProcessTest, OpenDocumentHandsTheNameOverAsOneArgument) {
    // A stand-in opener first on PATH records what it was given.
    const fs::path record = folder_ / "opened.txt";
    {
        std::ofstream opener(folder_ / "xdg-open");
        // The record is written under another name and then moved, so the loop below, which looks
        // only for its existence, cannot read half of it.
        opener << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" << record.native()
               << ".tmp\"\nmv \"" << record.native() << ".tmp\" \"" << record.native() << "\"\n";
    }
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (folder_.native() + ":" + savedPath).c_str(), 1);

    struct Case {
        fs::path document;
        std::string received;
    };
    // The first name would fall apart if a shell split it at the blanks or the semicolon. The
    // second gets "./" in front so that the opener does not take it for an option.
    const Case cases[] = {
        {"/docs/my manual; v2.pdf", "[/docs/my manual; v2.pdf]\n"},
        {"-help.htm", "[./-help.htm]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        fs::remove(record);
        EXPECT_EQ(platform::openDocument(c.document), "");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // openDocument returns without waiting for the opener, so the record may appear only
        // later.
        while (!fs::exists(record) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(readFile(record), c.received);
    }
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ProcessTest, OpenDocumentWaitsNeitherForTheOpenerNorLeavesItToUs) {
    // A stand-in opener that records its parent and stays until the test lets it go.
    const fs::path record = folder_ / "opened.txt";
    const fs::path go = folder_ / "go";
    const fs::path finished = folder_ / "finished";
    {
        std::ofstream opener(folder_ / "xdg-open");
        // The script records its parent's id, then waits for the go file. Its loop ends by itself
        // after 2000 sleeps of 0.01 s, about 20 s, so a failed test leaves no opener running for
        // good.
        opener << "#!/bin/sh\necho $PPID > \"" << record.native() << ".tmp\"\nmv \"" << record.native() << ".tmp\" \""
               << record.native() << "\"\ni=0\nwhile [ ! -e \"" << go.native()
               << "\" ] && [ $i -lt 2000 ]; do sleep 0.01; "
               << "i=$((i+1)); done\ntouch \"" << finished.native() << "\"\n";
    }
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder_.native() + ":" + savedPath).c_str(), 1);

    EXPECT_EQ(platform::openDocument("/docs/manual.pdf"), "");
    // The go file does not exist yet, so the opener is still in its loop here.
    EXPECT_FALSE(fs::exists(finished)) << "openDocument returned while the opener still runs";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string parent = readFile(record);
    ASSERT_FALSE(parent.empty());
    EXPECT_NE(std::stoi(parent), getpid()) << "the opener is not our child, so it can never be our zombie";
    // The temporary stream creates the file and closes it at the end of the statement, which lets
    // the opener finish.
    std::ofstream(go).put('x');
    while (!fs::exists(finished) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fs::exists(finished));

    // Without an opener on the path, the reason comes back.
    setenv("PATH", (folder_ / "empty").c_str(), 1);
    // No folder of that name was created, so the search along PATH finds no opener at all.
    EXPECT_EQ(platform::openDocument("/docs/manual.pdf"), std::strerror(ENOENT));
    setenv("PATH", savedPath.c_str(), 1);
}
