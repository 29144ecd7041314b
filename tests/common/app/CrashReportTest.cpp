/*
 * Crashes a child process on purpose and checks both things it leaves behind: the signal that
 * ended it and the text added to a log. The parent fills the log, forks, waits and reads the file
 * back, so the file and the exit status are the sole links between the two processes. The last
 * test calls the text builder directly, with a module and offset of its own choosing.
 */
#include "platform/CrashReporter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `crash` in a child process with the reporter installed; the child's end signal.
int crashInChild(const std::filesystem::path& log, void (*crash)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        platform::installCrashReporter();
        platform::setCrashReportFile(log);
        crash();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crash that returns ends in _exit(0), which gives -1 here and so matches none of the
    // expected signals.
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(StartSteps, ACrashIsReportedInTheLogAndEndsTheProcessByItsSignal) {
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"null pointer",
         [] {
             volatile int* nowhere = nullptr;
             *nowhere = 1;
         },
         SIGSEGV,
         "The thread tried to read from or write to a virtual address for which it does not have the "
         "appropriate access. \n"},
        {"integer division",
         [] {
             // volatile keeps the compiler from working out or dropping the division, so it really
             // happens at run time.
             volatile int zero = 0;
             volatile int result = 7 / zero;
             (void)result;
         },
         SIGFPE, "The thread tried to divide an integer value by an integer divisor of zero. \n"},
        {"abort", [] { std::abort(); }, SIGABRT, "\nError ????\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write("Common.log", "earlier lines\n");
        EXPECT_EQ(crashInChild(folder.path() / "Common.log", c.crash), c.signal) << c.name;
        const std::string log = folder.read("Common.log");
        EXPECT_TRUE(log.starts_with("earlier lines\n\nERROR : Detected Exception in ")) << log;
        EXPECT_NE(log.find(" at RVA 0x"), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with(c.description)) << log;
    }
}

TEST(StartSteps, TheCrashReportNamesModuleAndOffset) {
    EXPECT_EQ(platform::crashReportText(SIGILL, ILL_ILLOPC, "/usr/bin/common", 0x1A2B),
              "\nERROR : Detected Exception in /usr/bin/common at RVA 0x00001A2B\n"
              "The thread tried to execute an invalid instruction. \n");
    // The first 51 characters are the fixed first line with module "m" and offset 0x00000000, its
    // line feed included; the description starts right after.
    EXPECT_EQ(platform::crashReportText(SIGFPE, FPE_FLTUND, "m", 0).substr(51),
              "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding "
              "type.  \n");
}

} // namespace
