#pragma once

// Diagnostic lines of the connection library. They go nowhere unless the environment variable
// SERILO_TRACE is set (then to standard error) or a sink is installed.

#include <functional>
#include <string_view>

namespace serilo {

// Formats in the "C" locale; the texts are Windows-1252.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

using TraceSink = std::function<void(std::string_view line)>;
// Replaces where the lines go; an empty sink restores the default. Not for use while the library
// is busy in another thread.
void setTraceSink(TraceSink sink);

} // namespace serilo
