#pragma once

// What a recording file holds as ncdump prints it, and the check that a recording of a controller
// holds no value but the no-value marker from before the controller's first answer and the
// controller's value from then on.

#include <sstream>
#include <string>
#include <vector>

// The values of `variable` in the text that ncdump printed of a file, in record order; none when
// the text has no data of it.
inline std::vector<std::string> ncdumpValues(const std::string& dump, const std::string& variable) {
    const std::size_t data = dump.find("\ndata:");
    const std::size_t start = data == std::string::npos ? data : dump.find("\n " + variable + " =", data);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + variable.size() + 4;
    std::istringstream in(dump.substr(from, dump.find(';', from) - from));
    std::vector<std::string> values;
    for (std::string value; std::getline(in, value, ',');) {
        const std::size_t first = value.find_first_not_of(" \n");
        values.push_back(first == std::string::npos ? ""
                                                    : value.substr(first, value.find_last_not_of(" \n") - first + 1));
    }
    return values;
}

// Empty when `values` are `marker` up to some record and `value` in every record from there on, at
// least `least` of them; else what the recording holds instead.
inline std::string markersThenValue(const std::vector<std::string>& values, const std::string& marker,
                                    const std::string& value, std::size_t least) {
    std::size_t first = 0;
    while (first < values.size() && values[first] == marker && values[first] != value) {
        ++first;
    }
    std::size_t held = 0;
    for (std::size_t i = first; i < values.size(); ++i) {
        if (values[i] != value) {
            return "record " + std::to_string(i) + " holds " + values[i] + ", neither " + value +
                   " nor the marker before the first answer";
        }
        ++held;
    }
    if (held < least) {
        return std::to_string(held) + " of " + std::to_string(values.size()) + " records hold " + value;
    }
    return {};
}
