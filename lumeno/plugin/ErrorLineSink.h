#pragma once

// Where the error handler's finished lines and notes go. A run hands them to the modelling tool
// and to the log through the basic-functions library; tests put a sink of their own in its place
// to read the lines back.

#include <string_view>

class ErrorLineSink {
public:
    virtual ~ErrorLineSink() = default;
    // Both take the whole line, "\r\n" included. The handler calls them one line at a time.
    virtual void sendToModellingTool(std::string_view line) = 0;
    virtual void addToLog(std::string_view line) = 0;

    // Notes for the log alone, with the line ends their callers put in. A sink that reads lines
    // back leaves these to the log: what tests read of the log stays where it was.
    virtual void writeToLog(std::string_view text);
    virtual void writeToLog(std::u16string_view text);
    // Kept back and written to the log when the run ends.
    virtual void keepForLog(std::string_view text);
    virtual bool isKeptForLog(std::string_view text) const;
    // Written to the log and kept as the run's last message.
    virtual void writeLastLogLine(std::string_view text);
    // Kept as the run's last message alone: a line that reports it is its log entry.
    virtual void keepLastMessage(std::string_view text);
    // An error for the person at the terminal of a run without windows, on standard error: its
    // text, and the model place it concerns when there is one.
    virtual void showOnStandardError(std::string_view context, std::string_view message);
};

// The run's sink: FDCommon2Quellan and FDaddToLogFile. A line goes into the log as one line, its
// inner line breaks made spaces as on standard output, so that each entry of the log is one line.
class FundelLineSink final : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view line) override;
    void addToLog(std::string_view line) override;
};
