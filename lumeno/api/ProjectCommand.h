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

// Starts `words` (the program first) with `folder` as the child's working folder; ours stays. A
// program named without a separator is taken from `folder` when it is there, else looked for
// along PATH; one with a separator is taken relative to `folder`. Waits up to `waitMs`.
// Answers -1 when it cannot be started, -2 when a signal ended it (it left no exit code), else 1:
// it ended with an exit code, or it still runs after the wait (the run keeps it until it ends).
// Callers (simulation libraries, the event reporter) take 1 for "started"; a non-zero exit code
// is reported as a warning naming the command instead, and so is the end by a signal.
int runProjectCommand(const std::filesystem::path& folder, const std::vector<std::string>& words,
                      uint32_t waitMs = projectCommandWaitMs);
