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

// An element of each kind and controller of tests/fixtures/bus as a recording holds it: its
// variable, id and path, what `ctrsim --bus` holds of it and the marker of the records before the
// controllers' first answer (a FLOAT kept in two bytes has the short marker; an input's byte has
// the byte marker, which ncdump prints as -1).
struct BusRecordedElement {
    const char* variable;
    int id;
    const char* path;
    const char* held;
    const char* marker;
};
inline constexpr BusRecordedElement busRecordedElements[] = {
    {"g2", 2, "Tank.Full", "1", "-1"},
    {"g1", 1, "Tank.Level", "215", "-32768"},
    {"g4", 4, "Tank.Count", "4711", "-2147483648"},
    {"g5", 5, "Pump.Hours", "3600", "-2147483648"},
    {"g8", 8, "Boiler.Temp", "642", "-32768"},
    {"g10", 10, "Boiler.Count", "815", "-2147483648"},
    {"g11", 11, "Boiler.Hours", "7200", "-2147483648"},
};
// A parameter, which the parameter file holds once the parameters were fetched.
inline constexpr BusRecordedElement busRecordedParameter = {"g7", 7, "Tank.Offset", "-5", "-32768"};
