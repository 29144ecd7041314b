#pragma once

// Stimulation sequences: files that say, step by step, which element gets which value at which
// time of its step. A sequence is read from a CSV file (one entry per line) or a text file (one
// line per time, steps separated by empty lines) and then stepped by the host's step command.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SequenceEntry {
    // Milliseconds within the step.
    int32_t time = 0;
    std::u16string name;
    std::u16string value;
    // 0 an assignment, 1 the end of the step.
    uint8_t endOfStep = 0;
};

// The last entry of a complete step is an end-of-step entry.
using SequenceStep = std::vector<SequenceEntry>;

// Told of a line that was skipped: its number (from 1) and why.
using SequenceLineReport = std::function<void(int lineNumber, std::string_view reason)>;

// The steps of a CSV sequence (time in seconds;element;value[;EndSequence], "," separating the
// fields of a line without ";", a decimal comma taken as a point). A last step without its end
// gets an end entry of time 0.
std::vector<SequenceStep> readCsvSequence(std::string_view text, const SequenceLineReport& report);
// The steps of a text sequence (time in seconds, then element and value pairs, separated by
// blanks); each step ends `stepTime` ms after its latest time.
std::vector<SequenceStep> readTextSequence(std::string_view text, int32_t stepTime, const SequenceLineReport& report);

// The run's sequence and where its stepping stands.
struct SequenceState {
    std::vector<SequenceStep> steps;
    uint32_t current = 0;
    // Milliseconds within the current step; -1 after the end of the sequence.
    int32_t clock = 0;
    // How long a simulation step and a data cycle may take before the step gives up on them.
    std::chrono::milliseconds stepLimit{10000};
    std::chrono::milliseconds cycleLimit{10000};
};
// The current run's.
SequenceState& sequenceState();
