#include "lumeno/plugin/ErrorLineSink.h"

#include "fundel/Fundel.h"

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

void FundelLineSink::sendToModellingTool(std::string_view line) {
    FDCommon2Quellan(line);
}

void FundelLineSink::addToLog(std::string_view line) {
    FDaddToLogFile(line);
}
