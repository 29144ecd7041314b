#pragma once

// Diagnostic lines of the connection library. Each library instance owns where its lines go and
// hands that to the parts that trace, so that two instances (a test's and the one behind the
// exports) never write into each other's sink.

#include <functional>
#include <string_view>

namespace serilo {

using TraceSink = std::function<void(std::string_view line)>;

class Tracer {
public:
    // Traces nowhere.
    Tracer() = default;
    // Lines go to `sink` when there is one, else to standard error when `toStandardError` is set,
    // else nowhere.
    Tracer(TraceSink sink, bool toStandardError);

    // Formats in the "C" locale; the texts are Windows-1252.
    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    TraceSink sink_;
    bool toStandardError_ = false;
};

} // namespace serilo
