#include "serilo/Trace.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace serilo {

namespace {

void defaultSink(std::string_view line) {
    static const bool enabled = std::getenv("SERILO_TRACE") != nullptr;
    if (enabled) {
        const std::string utf8 = platform::windows1252ToUtf8(line);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
}

TraceSink& sink() {
    static TraceSink current;
    return current;
}

} // namespace

void trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = platform::vformatC(format, args);
    va_end(args);
    if (sink()) {
        sink()(line);
    } else {
        defaultSink(line);
    }
}

void setTraceSink(TraceSink newSink) {
    sink() = std::move(newSink);
}

} // namespace serilo
