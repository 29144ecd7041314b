/*
 * Formats a traced line once and passes it on as Windows-1252 to a sink, converting it to UTF-8
 * only for standard error.
 */
#include "serilo/Trace.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace serilo {

Tracer::Tracer(TraceSink sink, bool toStandardError) : sink_(std::move(sink)), toStandardError_(toStandardError) {}

void Tracer::operator()(const char* format, ...) const {
    // Leaves before any formatting, so a tracer without a destination costs two tests.
    if (!sink_ && !toStandardError_) {
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string line = platform::vformatC(format, args);
    va_end(args);
    if (sink_) {
        sink_(line);
    } else {
        const std::string utf8 = platform::windows1252ToUtf8(line);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
}

} // namespace serilo
