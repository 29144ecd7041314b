#pragma once

// Where the diagram library's messages go. A message never waits for anyone: headless it is
// written to the log and to standard error.

#include <string_view>

class StavioMessageSink {
public:
    virtual ~StavioMessageSink() = default;
    virtual void show(std::u16string_view text) = 0;
};

// Adds the text to the log file and writes it as a line to standard error.
class LogAndStandardErrorSink : public StavioMessageSink {
public:
    void show(std::u16string_view text) override;
};
