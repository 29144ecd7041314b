#pragma once

// lumeno-dump --calls: the main program's calls into the plug-in library, driven from standard
// input. The tool makes the start calls as the main program does, on a headless host that prints
// what the library asks of its channel; then each input line "<export> <words>" calls that export
// and prints "<export> -> <result> <outs>", and "value NAME" prints the element's value as
// "NAME=<value>"; at the end of the input come the stop calls.
//
// Each group of exports registers its handlers in a file of its own, through one function that
// main calls before the lines are read (registerStartCalls, ...).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What one call answered: its result ("-" for an export without one) and its out values, the
// latter blank-separated, empty for none.
struct CallAnswer {
    std::string result = "-";
    std::string outs;
};

// The words after the export's name.
using CallWords = std::vector<std::string>;
using CallHandler = std::function<CallAnswer(const CallWords& words)>;

// A word that is missing or not what the export takes; the line is refused with the reason.
class CallWordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The word at `index`; each throws CallWordError when it is missing or does not read.
const std::string& textWord(const CallWords& words, std::size_t index);
int32_t intWord(const CallWords& words, std::size_t index);
double doubleWord(const CallWords& words, std::size_t index);
// Throws CallWordError unless there are exactly `count` words.
void expectWords(const CallWords& words, std::size_t count);

class CallTable {
public:
    // Registers the export's handler; a name registered before keeps its first handler and the
    // second registration throws std::logic_error, so that two groups never claim one export.
    void add(std::string name, CallHandler handler);
    // Null for a name that nobody registered.
    const CallHandler* find(std::string_view name) const;

private:
    std::map<std::string, CallHandler, std::less<>> handlers_;
};

// The exports of the start and stop, the simulation library and the stimulation sequences.
void registerStartCalls(CallTable& table);

// Splits an input line into words at blanks and tabs. A word in double quotes keeps its blanks;
// inside the quotes \" stands for a quote and \\ for a backslash. None for an unclosed quote.
std::optional<CallWords> splitCallLine(std::string_view line);

// Reads `in` line by line until its end: empty lines are skipped, "value NAME" prints the
// element's value, any other line calls its export. What cannot be called (an unknown export,
// words it does not take) is said on `err`, naming the line, and the next line is read.
void runCallLines(const CallTable& table, std::istream& in, std::ostream& out, std::ostream& err);

// The whole --calls run in the project folder: the start calls (with the project's simulation
// library when `simulate`), the lines of standard input, the stop calls. Answers the exit code:
// the quit code that the run asked for, 0 without one.
int runCalls(const std::filesystem::path& folder, bool simulate, const CallTable& table);
