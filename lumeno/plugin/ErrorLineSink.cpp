#include "lumeno/plugin/ErrorLineSink.h"

#include "fundel/Fundel.h"

void FundelLineSink::sendToModellingTool(std::string_view line) {
    FDCommon2Quellan(line);
}

void FundelLineSink::addToLog(std::string_view line) {
    FDaddToLogFile(line);
}
