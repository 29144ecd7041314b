#pragma once

#include "lumeno/plugin/ErrHandler.h"

#include <string>
#include <vector>

// The texts of the error handler's lines in the order sent, each with its context:
// "<context>|<text>", a warning's text starting with "w: ".
inline std::vector<std::string> sentMessages() {
    std::vector<std::string> messages;
    for (std::string line : errHandler().getSentLines()) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        const std::size_t text = line.rfind('\t');
        const std::size_t context = line.find('\t');
        if (text == std::string::npos || context == text) {
            messages.push_back(line);
            continue;
        }
        messages.push_back(line.substr(context + 1, text - context - 1) + "|" + line.substr(text + 1));
    }
    return messages;
}

// Whether one of the recorded lines holds the handler's text of message `number` with `argument`.
inline bool holdsMessage(const std::vector<std::string>& lines, int number, const std::string& argument) {
    const std::string text = errHandler().formatMessage(number, argument);
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}
