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

} // namespace

Process::~Process() {
    release();
}

Process::Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(std::move(other.status_)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::move(other.status_);
    }
    return *this;
}

void Process::release() noexcept {
    if (pid_ > 0 && status_.state == ProcessStatus::State::Running && !collect(pid_, WNOHANG, status_)) {
        // The program goes on; someone still has to collect its end, or it stays a zombie for as
        // long as we run.
        try {
            std::thread([pid = pid_] {
                ProcessStatus ignored;
                collect(pid, 0, ignored);
            }).detach();
        } catch (const std::system_error&) {
            // Without a thread the child stays a zombie until we end, which is harmless.
        }
    }
    pid_ = -1;
}

Process Process::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& workingFolder) {
    Process process;
    const std::string& name = program.native();
    const bool searchPath = name.find('/') == std::string::npos;
    std::string file = name;
    if (!searchPath && program.is_relative()) {
        // The child changes its folder before it runs the program, so a relative name would be
        // looked for in the wrong place.
        std::error_code ignored;
        file = std::filesystem::absolute(program, ignored).native();
    }

    // posix_spawn's vector is not const for historic reasons; it does not write to it.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(name.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Signals that we block or ignore (a broken pipe, for one) would otherwise stay so in the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int result = searchPath ? posix_spawnp(&pid, file.c_str(), &actions, &attributes, argv.data(), environ)
                                  : posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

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
    Process opener = Process::start("xdg-open", {argument});
    return opener.started() ? std::string() : opener.wait(0).error;
}

} // namespace platform
