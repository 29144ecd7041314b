#pragma once

// Where the error handler's finished lines go. A run hands them to the modelling tool and to the
// log through the basic-functions library; tests put a sink of their own in its place to read
// the lines back.

#include <string_view>

class ErrorLineSink {
public:
    virtual ~ErrorLineSink() = default;
    // Both take the whole line, "\r\n" included. The handler calls them one line at a time.
    virtual void sendToModellingTool(std::string_view line) = 0;
    virtual void addToLog(std::string_view line) = 0;
};

// The run's sink: FDCommon2Quellan and FDaddToLogFile.
class FundelLineSink final : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view line) override;
    void addToLog(std::string_view line) override;
};
