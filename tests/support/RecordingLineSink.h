#pragma once

#include "lumeno/plugin/ErrorLineSink.h"
#include "platform/Codec.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Keeps the error handler's lines, in the bytes each was handed, instead of sending them to the
// modelling tool and the log. Suites that cause lines while testing something else show them only
// when a test failed, where they help.
class RecordingLineSink : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view line) override { toolLines.emplace_back(line); }
    void addToLog(std::string_view line) override { logLines.emplace_back(line); }

    void clear() {
        toolLines.clear();
        logLines.clear();
    }

    // The lines for the modelling tool on standard output, one a line.
    void show() const {
        for (std::string_view line : toolLines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.remove_suffix(1);
            }
            const std::string text = platform::windows1252ToUtf8(line) + '\n';
            std::fputs(text.c_str(), stdout);
        }
    }

    // Whether a line of the log holds `part`.
    bool logged(std::string_view part) const {
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> toolLines;
    std::vector<std::string> logLines;
};
