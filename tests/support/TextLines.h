#pragma once

// The lines of a generated text, without the CR of its CR LF line ends.

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> linesWithoutCr(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}
