/*
 * Writes the title and each process step as one line, converted from Windows-1252 to UTF-8 and
 * flushed at once so it shows during long steps.
 */
#include "lumeno/import/CompileProgress.h"

#include "platform/Codec.h"

void ConsoleProgress::open(const std::string& title) {
    writeLine(title);
}

void ConsoleProgress::setProcessStep(const std::string& step) {
    writeLine("Process: " + step);
}

void ConsoleProgress::writeLine(const std::string& text) {
    if (quiet_ || !out_) {
        return;
    }
    const std::string line = platform::windows1252ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}
