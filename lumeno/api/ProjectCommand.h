#pragma once

// The project's commands and batches, run without a shell: what a command text names is split into
// words and handed over as an argument vector, so no character of it is ever read as command
// syntax.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The words of a command text: separated by blanks and tabs; a double-quoted part belongs to its
// word without its quotes, blanks and all; nothing else is special. An unclosed quote runs to the
// end of the text.
std::vector<std::string> splitCommandWords(std::string_view command);

// How long a project command may take before the caller goes on; it is not ended then.
inline constexpr uint32_t projectCommandWaitMs = 5000;

// How a project command went: it could not be started, it still runs after the wait (the run
// keeps it until it ends), a signal ended it, or it ended with `exitCode`.
struct ProjectCommandEnd {
    enum class Kind { NotStarted, StillRunning, Signalled, Exited };
    Kind kind = Kind::NotStarted;
    int exitCode = 0;
};

// Starts `words` (the program first) with `folder` as the child's working folder; ours stays. A
// program named without a separator is taken from `folder` when it is there, else looked for
// along PATH; one with a separator is taken relative to `folder`. Waits up to `waitMs`. A
// non-zero end is logged with the command and reported as a warning.
ProjectCommandEnd startProjectCommand(const std::filesystem::path& folder, const std::vector<std::string>& words,
                                      uint32_t waitMs = projectCommandWaitMs);

// The same, answering -1 when it cannot be started, -2 while it still runs after the wait or when
// a signal ended it, else its exit code: what the compilation's batches are judged by.
int runProjectCommand(const std::filesystem::path& folder, const std::vector<std::string>& words,
                      uint32_t waitMs = projectCommandWaitMs);
