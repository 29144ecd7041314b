#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {

namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// Takes the child's end if it has come; false while it is still running.
bool collect(pid_t pid, int flags, ProcessStatus& status) {
    int raw = 0;
    pid_t result;
    do {
        result = waitpid(pid, &raw, flags);
    } while (result == -1 && errno == EINTR);
    if (result == 0) {
        return false;
    }
    if (result == -1) {
        // Someone else collected the child already; its code is lost, but waiting longer is
        // pointless.
        status.state = ProcessStatus::State::Exited;
        status.exitCode = -1;
        status.error = errnoText(errno);
    } else if (WIFSIGNALED(raw)) {
        status.state = ProcessStatus::State::Signalled;
        status.signal = WTERMSIG(raw);
    } else {
        status.state = ProcessStatus::State::Exited;
        status.exitCode = WEXITSTATUS(raw);
    }
    return true;
}

// Sleeps until the child ends or the deadline passes, without collecting it.
void sleepUntilEnded(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    // Called directly: this C library's declaration of the wrapper is not usable from C++.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0) {
        // Kernels without process descriptors: look again every few milliseconds.
        siginfo_t info{};
        while (steady_clock::now() < deadline) {
            info.si_pid = 0;
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
                return;
            }
            std::this_thread::sleep_for(std::min(milliseconds(10), ceil<milliseconds>(deadline - steady_clock::now())));
        }
        return;
    }
    pollfd watch{pidFd, POLLIN, 0};
    for (;;) {
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) {
            break;
        }
        const int ready = poll(&watch, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (ready != 0 && !(ready == -1 && errno == EINTR)) {
            break;
        }
    }
    close(pidFd);
}

// Everything a start needs, made before anything is started: the argument vector, the working
// folder, no open file beyond the standard ones, and the signal handling of a fresh program.
class SpawnPlan {
public:
    SpawnPlan(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& workingFolder)
        : name_(program.native()), searchPath_(name_.find('/') == std::string::npos), file_(name_) {
        if (!searchPath_ && program.is_relative()) {
            // The child changes its folder before it runs the program, so a relative name would be
            // looked for in the wrong place.
            std::error_code ignored;
            file_ = std::filesystem::absolute(program, ignored).native();
        }

        // posix_spawn's vector is not const for historic reasons; it does not write to it.
        argv_.reserve(arguments.size() + 2);
        argv_.push_back(const_cast<char*>(name_.c_str()));
        for (const std::string& argument : arguments) {
            argv_.push_back(const_cast<char*>(argument.c_str()));
        }
        argv_.push_back(nullptr);

        posix_spawn_file_actions_init(&actions_);
        if (!workingFolder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions_, workingFolder.c_str());
        }
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);

        // Signals that we block or ignore (a broken pipe, for one) would otherwise stay so in the
        // child.
        posix_spawnattr_init(&attributes_);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes_, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes_, &signals);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnPlan() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    // 0 once the program runs, else the error number. Takes no memory from the heap, so that the
    // child that fork makes of a threaded process may call it too.
    int spawn(pid_t& pid) {
        return searchPath_ ? posix_spawnp(&pid, file_.c_str(), &actions_, &attributes_, argv_.data(), environ)
                           : posix_spawn(&pid, file_.c_str(), &actions_, &attributes_, argv_.data(), environ);
    }

private:
    std::string name_;
    bool searchPath_;
    std::string file_;
    std::vector<char*> argv_;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Starts the program as the child of a short-lived child of ours, which ends as soon as the
// program runs: the system adopts the program and collects its end, so nobody here waits for it
// and no zombie is left. Empty when the program started, else why not.
std::string startUnowned(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    SpawnPlan plan(program, arguments, {});
    const pid_t intermediate = fork();
    if (intermediate < 0) {
        return errnoText(errno);
    }
    if (intermediate == 0) {
        pid_t started = -1;
        _exit(plan.spawn(started)); // error numbers fit into an exit code
    }
    ProcessStatus status;
    collect(intermediate, 0, status);
    if (status.state == ProcessStatus::State::Exited && status.exitCode == 0) {
        return {};
    }
    return status.state == ProcessStatus::State::Exited && status.exitCode > 0 ? errnoText(status.exitCode)
                                                                               : "the starter ended abnormally";
}

} // namespace

Process::~Process() {
    release();
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, {})) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::exchange(other.status_, {});
    }
    return *this;
}

void Process::release() noexcept {
    if (pid_ > 0 && status_.state == ProcessStatus::State::Running) {
        // Collected here, by the owner, rather than by a thread that would outlive it; left
        // uncollected, the ended program would stay a zombie for as long as we run.
        collect(pid_, 0, status_);
    }
    pid_ = -1;
}

Process Process::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& workingFolder) {
    Process process;
    SpawnPlan plan(program, arguments, workingFolder);
    pid_t pid = -1;
    const int result = plan.spawn(pid);
    if (result != 0) {
        process.status_.error = errnoText(result);
    } else {
        process.pid_ = pid;
        process.status_.state = ProcessStatus::State::Running;
    }
    return process;
}

ProcessStatus Process::wait(uint32_t timeoutMs) {
    if (pid_ <= 0 || status_.state != ProcessStatus::State::Running) {
        return status_;
    }
    if (timeoutMs == infinite) {
        collect(pid_, 0, status_);
        return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!collect(pid_, WNOHANG, status_) && timeoutMs > 0) {
        sleepUntilEnded(pid_, deadline);
        collect(pid_, WNOHANG, status_);
    }
    return status_;
}

std::string openDocument(const std::filesystem::path& document) {
    std::string argument = document.native();
    // The opener would read a name that starts with '-' as an option.
    if (!argument.empty() && argument.front() == '-') {
        argument.insert(0, "./");
    }
    // Desktop openers may stay until the document is closed again; nothing waits for them.
    return startUnowned("xdg-open", {argument});
}

std::string startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    return startUnowned(program, arguments);
}

} // namespace platform
