#include "lumeno/plugin/ErrorLineSink.h"

#include "fundel/Fundel.h"
#include "platform/Codec.h"

#include <cstdio>
#include <string>

namespace {

// The text with its line end taken off and every line break inside made a space, ended by the
// log's line end.
std::string oneLogLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line + "\r\n";
}

} // namespace

void ErrorLineSink::writeToLog(std::string_view text) {
    FDaddToLogFile(text);
}

void ErrorLineSink::writeToLog(std::u16string_view text) {
    FDaddToLogFile(text);
}

void ErrorLineSink::keepForLog(std::string_view text) {
    FDaddToLogFileBuffer(text);
}

bool ErrorLineSink::isKeptForLog(std::string_view text) const {
    return FDgetLogFileBuffer().find(text) != std::string::npos;
}

void ErrorLineSink::writeLastLogLine(std::string_view text) {
    FDlastLogFileMess(text);
}

void ErrorLineSink::keepLastMessage(std::string_view text) {
    FDkeepLastLogFileMess(text);
}

void ErrorLineSink::showOnStandardError(std::string_view context, std::string_view message) {
    // A context that names nothing but the model's start ("modul.xml\tSDL/") says nothing to the reader.
    std::string place(context);
    for (char& c : place) {
        if (c == '\t') {
            c = ' ';
        }
    }
    std::string line = "Common: " + oneLogLine(message);
    line.resize(line.size() - 2);
    if (!place.ends_with(" SDL/") && !place.empty()) {
        line += " (" + place + ")";
    }
    line = platform::windows1252ToUtf8(line) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void FundelLineSink::sendToModellingTool(std::string_view line) {
    FDCommon2Quellan(line);
}

void FundelLineSink::addToLog(std::string_view line) {
    FDaddToLogFile(oneLogLine(line));
}
