/*
 * Turns the text of a stimulation file into steps, each a list of timed name and value entries
 * whose last one carries the end mark. Both readers take the file line by line, read the first
 * field as the time, and report and skip a line without one. They differ in what ends a step: a
 * marked line in the CSV form, a blank line in the text form. Entries left at the end of the file
 * still become a closed step.
 */
#include "lumeno/run/StimSequence.h"

#include "lumeno/plugin/RunBinding.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The lines of a text file without their line ends.
template <typename Each> void forEachLine(std::string_view text, Each each) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A line end at the very end of the text leaves nothing over, so no extra empty line
        // follows it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Empty lines are counted too, so reported numbers match the lines of the file.
        each(++number, line);
    }
}

// Gives at least one field, even for an empty line, so callers may read the first without asking.
// Neighbouring separators give an empty field between them.
std::vector<std::string_view> splitAt(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t end = line.find(separator);
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(end + 1);
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A run of blanks separates only once, and a line of nothing but blanks gives no fields.
std::vector<std::string_view> splitAtBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return fields;
        }
        const std::size_t begin = at;
        while (at < line.size() && !isBlank(line[at])) {
            ++at;
        }
        fields.push_back(line.substr(begin, at - begin));
    }
}

// Seconds, a decimal comma read as a point, as whole milliseconds (cut towards 0); none for a
// field that is no number or whose milliseconds do not fit.
std::optional<int32_t> readTime(std::string_view field) {
    std::string text(field);
    // " 1,25 " becomes "1.25" after trimming and gives 1250.
    std::replace(text.begin(), text.end(), ',', '.');
    const std::size_t begin = text.find_first_not_of(" \t");
    const std::size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<double> seconds =
        platform::parseDoubleStrict(std::string_view(text).substr(begin, end - begin + 1));
    if (!seconds) {
        return std::nullopt;
    }
    const double milliseconds = std::trunc(*seconds * 1000.0);
    // The range must be checked before the cast, because converting a double that does not fit an
    // int32_t is undefined.
    if (!std::isfinite(milliseconds) || milliseconds < std::numeric_limits<int32_t>::min() ||
        milliseconds > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(milliseconds);
}

std::u16string wide(std::string_view text) {
    return platform::windows1252ToUtf16(text);
}

SequenceEntry endEntry(int32_t time) {
    SequenceEntry entry;
    entry.time = time;
    entry.endOfStep = 1;
    return entry;
}

} // namespace

std::vector<SequenceStep> readCsvSequence(std::string_view text, const SequenceLineReport& report) {
    std::vector<SequenceStep> steps;
    SequenceStep current;
    forEachLine(text, [&](int number, std::string_view line) {
        if (line.empty()) {
            return;
        }
        const std::vector<std::string_view> fields =
            splitAt(line, line.find(';') != std::string_view::npos ? ';' : ',');
        const std::optional<int32_t> time = readTime(fields[0]);
        if (!time) {
            report(number, "no time in seconds");
            return;
        }
        SequenceEntry entry;
        entry.time = *time;
        entry.name = fields.size() > 1 ? wide(fields[1]) : std::u16string();
        entry.value = fields.size() > 2 ? wide(fields[2]) : std::u16string();
        // The mark must match exactly, without blanks around it; the marked line's own name and
        // value stay in the entry that ends the step.
        entry.endOfStep = fields.size() > 3 && fields[3] == "EndSequence" ? 1 : 0;
        current.push_back(std::move(entry));
        if (current.back().endOfStep != 0) {
            steps.push_back(std::move(current));
            current.clear();
        }
    });
    // Entries after the last marked line get an added end entry, with time 0.
    if (!current.empty()) {
        current.push_back(endEntry(0));
        steps.push_back(std::move(current));
    }
    return steps;
}

std::vector<SequenceStep> readTextSequence(std::string_view text, int32_t stepTime, const SequenceLineReport& report) {
    std::vector<SequenceStep> steps;
    SequenceStep current;
    int32_t latest = 0;
    // Ends the step stepTime after its latest time: 2500 with a step time of 100 ends at 2600.
    // Resetting latest lets the next step count from 0 again.
    const auto closeStep = [&] {
        // Wide arithmetic: a late time plus the step time must not wrap into an early one.
        const int64_t end = std::min<int64_t>(int64_t{latest} + stepTime, std::numeric_limits<int32_t>::max());
        current.push_back(endEntry(static_cast<int32_t>(end)));
        steps.push_back(std::move(current));
        current.clear();
        latest = 0;
    };
    forEachLine(text, [&](int number, std::string_view line) {
        const std::vector<std::string_view> fields = splitAtBlanks(line);
        if (fields.empty()) {
            // A second blank line in a row closes a step that holds only its end entry.
            closeStep();
            return;
        }
        const std::optional<int32_t> time = readTime(fields[0]);
        if (!time) {
            report(number, "no time in seconds");
            return;
        }
        // A line with a time but no names adds no entry, yet it can still move the step's end
        // later.
        latest = std::max(latest, *time);
        // "0,5 A 1 B 2" gives A = 1 and B = 2, both at 500 ms; a last name without a value gets an
        // empty one.
        for (std::size_t i = 1; i < fields.size(); i += 2) {
            SequenceEntry entry;
            entry.time = *time;
            entry.name = wide(fields[i]);
            entry.value = i + 1 < fields.size() ? wide(fields[i + 1]) : std::u16string();
            current.push_back(std::move(entry));
        }
    });
    // A file that ends with a blank line has closed its last step already and gets no further one.
    if (!current.empty()) {
        closeStep();
    }
    return steps;
}

SequenceState& sequenceState() {
    return RunBinding<SequenceState>::current();
}
