#pragma once

// Starting other programs: always with an argument vector handed over as it is, never through a
// shell, so that no blank, quote or ';' in the data changes what runs.

#include "platform/Event.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ProcessStatus {
    enum class State {
        NotStarted, // the program could not be started; `error` says why
        Running,    // still running when the wait ended
        Exited,     // ended with `exitCode`
        Signalled,  // ended by `signal`
    };
    State state = State::NotStarted;
    int exitCode = 0;
    int signal = 0;
    std::string error;
};

// A started child, owned until its end is collected. Letting go of it (destroying it, or assigning
// another to it) never stops the program: it waits for a program that still runs to end and
// collects that end, so that no zombie is left and nothing of the Process outlives it. An owner
// that must not wait that long ends the program first.
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `program` with `arguments` (the ones after the program's name) in `workingFolder`, or
    // in ours when it is empty. A program name without '/' is looked for along PATH; a relative
    // one with '/' is taken relative to our working folder, not the child's. The child gets our
    // standard input, output and error and no other open file.
    static Process start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder = {});

    bool started() const noexcept { return pid_ > 0; }
    pid_t pid() const noexcept { return pid_; }

    // Waits up to `timeoutMs` for the program to end. Once it has ended, every later call returns
    // the same status.
    ProcessStatus wait(uint32_t timeoutMs = infinite);

private:
    void release() noexcept;

    pid_t pid_ = -1;
    ProcessStatus status_;
};

// Starts `program` with `arguments` and returns without waiting for it: no Process owns it and no
// zombie is left. Empty when the program started, else why it did not.
std::string startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Opens a document with the desktop's program for it and returns without waiting for that program,
// which no Process owns. Empty when the opener started, else why it did not.
std::string openDocument(const std::filesystem::path& document);

} // namespace platform
