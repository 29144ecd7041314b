#pragma once

// No modelling tool reads the run's messages in a benchmark: they go to the project's log beside
// the rest, as a user's run writes them there too, rather than to the terminal.

#include "lumeno/plugin/ErrorLineSink.h"

class LogOnlySink final : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view line) override { log_.addToLog(line); }
    void addToLog(std::string_view line) override { log_.addToLog(line); }

private:
    FundelLineSink log_;
};
