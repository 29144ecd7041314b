/*
 * Turns input lines into calls and their answers back into text. runCallLines splits each line,
 * handles the word value itself and looks up any other first word in the CallTable, whose handler
 * gets the remaining words. The word readers throw CallWordError for a bad word, which refuses
 * that line alone. The table has to be filled before the lines are read.
 */
#include "Calls.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <iostream>
#include <utility>

namespace {

// The element type of string elements.
constexpr int stringElementType = 3;

void printValue(std::string_view name, std::ostream& out, std::ostream& err) {
    Modul* root = runModel().root.get();
    Modul* owner = nullptr;
    // The name arrives as UTF-8 but is looked up as Windows-1252. A run without a module tree ends
    // in the same message as an unknown name.
    Element* element = root ? root->findElementRefAtRuntime(platform::utf8ToWindows1252(name), &owner) : nullptr;
    if (!element) {
        err << "lumeno-dump: value " << name << ": no such element\n";
        return;
    }
    out << name << '=';
    if (element->getElemType() == stringElementType) {
        out << platform::utf16ToUtf8(element->getValueText(0));
    } else {
        // %g keeps six significant digits, so 1234567 prints as 1.23457e+06.
        out << platform::formatC("%g", element->getValue());
    }
    out << '\n';
}

} // namespace

namespace {

// The word at `index` read by `parse`, which answers none for a word that does not read.
template <typename Parse> auto parsedWord(const CallWords& words, std::size_t index, const char* kind, Parse parse) {
    const std::string& word = textWord(words, index);
    const auto value = parse(word);
    // Tests whether the word was read, not its value, so a 0 passes. The message counts from 1
    // after the export's name: index 0 is word 1.
    if (!value) {
        throw CallWordError("word " + std::to_string(index + 1) + " \"" + word + "\" is no " + kind);
    }
    return *value;
}

} // namespace

// The answer refers into `words` and is valid only as long as that list is unchanged.
const std::string& textWord(const CallWords& words, std::size_t index) {
    if (index >= words.size()) {
        throw CallWordError("word " + std::to_string(index + 1) + " is missing");
    }
    return words[index];
}

int32_t intWord(const CallWords& words, std::size_t index) {
    return parsedWord(words, index, "integer", [](std::string_view word) { return platform::parseIntStrict(word); });
}

double doubleWord(const CallWords& words, std::size_t index) {
    return parsedWord(words, index, "number", [](std::string_view word) { return platform::parseDoubleStrict(word); });
}

void expectWords(const CallWords& words, std::size_t count) {
    if (words.size() != count) {
        throw CallWordError("takes " + std::to_string(count) + " words, not " + std::to_string(words.size()));
    }
}

void CallTable::add(std::string name, CallHandler handler) {
    // Checked first because emplace would silently ignore a second handler for the same name.
    if (handlers_.contains(name)) {
        throw std::logic_error("lumeno-dump: the export " + name + " is registered twice");
    }
    handlers_.emplace(std::move(name), std::move(handler));
}

// The pointer stays valid while the table grows, since map entries do not move.
const CallHandler* CallTable::find(std::string_view name) const {
    const auto found = handlers_.find(name);
    return found == handlers_.end() ? nullptr : &found->second;
}

std::optional<CallWords> splitCallLine(std::string_view line) {
    CallWords words;
    std::size_t at = 0;
    // The carriage return counts as blank so that lines ending in CR LF do not carry it into their
    // last word.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (true) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return words;
        }
        std::string word;
        if (line[at] == '"') {
            ++at;
            bool closed = false;
            while (at < line.size()) {
                const char c = line[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character stays as it is: "C:\dir" keeps its
                // backslash. In "C:\dir\" the last one takes the closing quote with it, and the
                // line counts as unclosed.
                if (c == '\\' && at < line.size() && (line[at] == '"' || line[at] == '\\')) {
                    word += line[at++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                return std::nullopt;
            }
        } else {
            while (at < line.size() && !isBlank(line[at])) {
                word += line[at++];
            }
        }
        // An empty pair of quotes still gives a word, an empty one. A closing quote ends its word
        // even without a blank, so "a"b gives a and b.
        words.push_back(std::move(word));
    }
}

void runCallLines(const CallTable& table, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Blank and refused lines count too, so the number in a message matches the input.
        ++lineNumber;
        const std::optional<CallWords> split = splitCallLine(line);
        if (!split) {
            err << "lumeno-dump: input line " << lineNumber << ": a quote is not closed\n";
            continue;
        }
        if (split->empty()) {
            continue;
        }
        const std::string& name = split->front();
        const CallWords words(split->begin() + 1, split->end());
        // Taken before the table is searched, so an export registered as value would not be
        // reached from here.
        if (name == "value") {
            if (words.size() != 1) {
                err << "lumeno-dump: input line " << lineNumber << ": value takes one element name\n";
            } else {
                printValue(words.front(), out, err);
            }
            continue;
        }
        const CallHandler* handler = table.find(name);
        if (!handler) {
            err << "lumeno-dump: input line " << lineNumber << ": no export " << name << '\n';
            continue;
        }
        try {
            // The handler finishes before its answer line is begun, so a refused call leaves no
            // partial answer on `out`. Exceptions other than CallWordError are not caught here and
            // end the loop.
            const CallAnswer answer = (*handler)(words);
            out << name << " -> " << answer.result;
            if (!answer.outs.empty()) {
                out << ' ' << answer.outs;
            }
            out << '\n';
        } catch (const CallWordError& error) {
            err << "lumeno-dump: input line " << lineNumber << ": " << name << ": " << error.what() << '\n';
        }
        // Each answer stands before the next line is read, also when the input is a pipe that
        // waits for it.
        out.flush();
    }
}
