#pragma once

// Finds the message numbers that sources raise. A raising call names its number as a literal, as a
// constant of its file ("constexpr int messageX = 3;"), as one of two in a "c ? a : b", as the
// error handler's free text (no number), or as a parameter of the function it stands in: that
// function then raises the number its callers give, and its calls are scanned in turn. A number
// that arrives in a table field is found where the table is filled, by the fillers the scan is
// told of. Whatever else stands in a number's place is named as unresolved, so that a new way of
// raising a message cannot slip past the scan.

#include "support/LayerOrder.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace messages {

// The table a number's text is taken from.
enum class Table {
    ModelCheck, // the numbered model-check texts
    Fatal,      // a fatal end: a negative code has a fatal format, the others are model-check numbers
    Runtime,    // the run-time messages of the dialog text table
};

// A function (or an aggregate filled with braces) whose argument `argument` is a message number;
// it is recognised by its name and a count of arguments from `fewest` to `most`.
struct Raiser {
    std::string name;
    std::size_t fewest = 0;
    std::size_t most = 0;
    std::size_t argument = 0;
    Table table = Table::ModelCheck;
    // The argument is a braced message, "{number, text}"; any other argument is a free text.
    bool braced = false;

    bool operator<(const Raiser& other) const {
        return std::tie(name, fewest, most, argument) < std::tie(other.name, other.fewest, other.most, other.argument);
    }
};

// A table field that carries numbers to a raising call, and what fills it.
struct TableField {
    std::string expression; // as the raising call names it, "limits.message"
    std::vector<Raiser> fillers;
};

struct Use {
    std::string file;
    int line = 0;
    int number = 0;
    Table table = Table::ModelCheck;
};

struct Scan {
    std::vector<Use> uses;
    // "file:line: name(... expression ...)" for a number the scan cannot follow.
    std::vector<std::string> unresolved;
};

// The raising functions of the libraries: the error handler's short forms, its one way and its
// texts, the fatal end and its reporter, and the run-time messages.
inline std::vector<Raiser> libraryRaisers() {
    return {
        {"send", 2, 3, 1, Table::ModelCheck, true},          {"report", 2, 2, 1, Table::ModelCheck},
        {"reportWithDetail", 3, 3, 1, Table::ModelCheck},    {"sendMessage", 3, 3, 2, Table::ModelCheck},
        {"reportWide", 3, 3, 2, Table::ModelCheck},          {"reportCompiler", 3, 3, 2, Table::ModelCheck},
        {"reportFileError", 3, 3, 2, Table::ModelCheck},     {"formatMessage", 2, 2, 0, Table::ModelCheck},
        {"errorText", 1, 1, 0, Table::ModelCheck},           {"reportFatalError", 4, 4, 0, Table::Fatal},
        {"fatalErrorReporter_", 4, 4, 0, Table::Fatal},      {"showRuntimeMessage", 4, 4, 0, Table::Runtime},
        {"showRuntimeMessageNr", 1, 1, 0, Table::Runtime},   {"showRuntimeMessageStyle", 2, 2, 0, Table::Runtime},
        {"showRuntimeMessageText", 2, 2, 0, Table::Runtime}, {"showRuntimeMessageWide", 2, 2, 0, Table::Runtime},
        {"getRuntimeMessageText", 4, 4, 0, Table::Runtime},  {"getRuntimeMessageTextA", 4, 4, 0, Table::Runtime},
    };
}

namespace detail {

// The text with its comments blanked out, lines and string literals kept.
inline std::string withoutComments(std::string_view text) {
    std::string out(text);
    enum class In { Code, Line, Block, String, Char } in = In::Code;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (in) {
        case In::Code:
            if (c == '/' && next == '/') {
                in = In::Line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                in = In::Block;
                out[i] = ' ';
            } else if (c == '"') {
                in = In::String;
            } else if (c == '\'') {
                in = In::Char;
            }
            break;
        case In::Line:
            if (c == '\n') {
                in = In::Code;
            } else {
                out[i] = ' ';
            }
            break;
        case In::Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                in = In::Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case In::String:
        case In::Char:
            if (c == '\\') {
                ++i;
            } else if ((in == In::String && c == '"') || (in == In::Char && c == '\'')) {
                in = In::Code;
            }
            break;
        }
    }
    return out;
}

// The arguments of the call whose opening bracket is at `open`, split at the commas of its own
// level; none when the call does not close.
inline std::optional<std::vector<std::string>> splitArguments(std::string_view text, std::size_t open) {
    const char closing = text[open] == '(' ? ')' : '}';
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
            current += text.substr(start, i - start + 1);
            continue;
        }
        if (depth == 0 && c == closing) {
            if (!current.empty() || !arguments.empty()) {
                arguments.push_back(current);
            }
            for (std::string& argument : arguments) {
                const auto first = argument.find_first_not_of(" \t\r\n");
                const auto last = argument.find_last_not_of(" \t\r\n");
                argument = first == std::string::npos ? std::string() : argument.substr(first, last - first + 1);
            }
            return arguments;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            arguments.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    return std::nullopt;
}

// The named integer constants of a file.
inline std::map<std::string, int> constantsOf(const std::string& text) {
    const std::regex constant(
        R"(constexpr\s+(?:unsigned\s+|signed\s+)?(?:int|short|long|u?int(?:8|16|32|64)_t)\s+(\w+)\s*=\s*(-?\d+)\s*;)");
    std::map<std::string, int> found;
    for (std::size_t at = text.find("constexpr"); at != std::string::npos; at = text.find("constexpr", at + 1)) {
        const std::string statement = text.substr(at, text.find(';', at) + 1 - at);
        std::smatch match;
        if (std::regex_search(statement, match, constant)) {
            found.emplace(match[1], std::stoi(match[2]));
        }
    }
    return found;
}

// True for a parameter declaration ("int number", "const std::string& text", "int message = 0")
// rather than an argument: the library's own definitions name their number so.
inline bool isDeclaration(const std::string& argument) {
    const std::regex declaration(R"(^[\w:<>]+(?:\s*[&*]+\s*|\s+)\w+(?:\s*=.*)?$)");
    return std::regex_match(argument, declaration) && argument.find(' ') != std::string::npos;
}

// The parameter list's declarations, split at the commas outside brackets.
inline std::vector<std::string> parameters(const std::string& list) {
    std::vector<std::string> found;
    std::string current;
    int depth = 0;
    for (const char c : list) {
        if (c == '<' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            found.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) {
        found.push_back(current);
    }
    return found;
}

// Where a name passed on as a number comes from, seen from the call at `at`.
struct Origin {
    enum { None, Function, Lambda } kind = None;
    Raiser raiser; // for a function: the function as a raiser of its callers' numbers
};

inline Origin originOf(const std::string& text, std::size_t at, const std::string& name, Table table) {
    const std::regex header(
        R"((\w+|\])\s*\(([^(){};]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:mutable\s*)?\{)");
    const std::set<std::string> statements{"if", "for", "while", "switch", "catch"};
    std::vector<std::smatch> headers;
    const std::string before = text.substr(0, at);
    for (auto it = std::sregex_iterator(before.begin(), before.end(), header); it != std::sregex_iterator(); ++it) {
        if (!statements.contains((*it)[1])) {
            headers.push_back(*it);
        }
    }
    const std::regex declares("\\b" + name + R"(\s*(?:=.*)?$)");
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        const std::vector<std::string> list = parameters((*it)[2]);
        const bool lambda = (*it)[1] == "]";
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string declaration = list[i];
            declaration.erase(declaration.find_last_not_of(" \t\r\n") + 1);
            if (std::regex_search(declaration, declares) &&
                isDeclaration(declaration.substr(declaration.find_first_not_of(" \t\r\n")))) {
                if (lambda) {
                    return {Origin::Lambda, {}};
                }
                const auto required = static_cast<std::size_t>(std::count_if(
                    list.begin(), list.end(), [](const std::string& p) { return p.find('=') == std::string::npos; }));
                return {Origin::Function, {(*it)[1], required, list.size(), i, table}};
            }
        }
        if (!lambda) {
            break;
        }
    }
    return {};
}

inline bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where the arguments of a call of `name` found at `at` open; none when `at` is inside a longer
// name or no bracket follows.
inline std::optional<std::size_t> callOpening(const std::string& text, std::size_t at, std::size_t length) {
    if ((at > 0 && isWordCharacter(text[at - 1])) ||
        (at + length < text.size() && isWordCharacter(text[at + length]))) {
        return std::nullopt;
    }
    std::size_t open = at + length;
    while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) {
        ++open;
    }
    if (open >= text.size() || (text[open] != '(' && text[open] != '{')) {
        return std::nullopt;
    }
    return open;
}

inline int lineAt(const std::string& text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The parts of a number's expression that each stand for one number.
inline std::vector<std::string> alternatives(std::string expression) {
    const std::regex cast(R"(^static_cast<[\w:]+>\((.*)\)$)");
    std::smatch match;
    if (std::regex_match(expression, match, cast)) {
        expression = match[1];
    }
    const std::size_t question = expression.find('?');
    if (question == std::string::npos) {
        return {expression};
    }
    std::string rest = expression.substr(question + 1);
    std::size_t colon = 0;
    while ((colon = rest.find(':', colon)) != std::string::npos && rest.compare(colon, 2, "::") == 0) {
        colon += 2;
    }
    std::vector<std::string> found;
    for (std::string part :
         {rest.substr(0, colon), colon == std::string::npos ? std::string() : rest.substr(colon + 1)}) {
        part.erase(0, part.find_first_not_of(" \t\r\n"));
        part.erase(part.find_last_not_of(" \t\r\n") + 1);
        found.push_back(part);
    }
    return found;
}

} // namespace detail

// Every number raised in `files`, through `raisers`, the wrappers found on the way and the fillers
// of `fields`.
inline Scan scanSources(const std::vector<layers::SourceFile>& files, std::vector<Raiser> raisers,
                        const std::vector<TableField>& fields = {}) {
    struct Prepared {
        std::string path;
        std::string text;
        std::map<std::string, int> constants;
    };
    std::vector<Prepared> prepared;
    for (const layers::SourceFile& file : files) {
        std::string text = detail::withoutComments(file.contents);
        std::map<std::string, int> constants = detail::constantsOf(text);
        prepared.push_back({file.path, std::move(text), std::move(constants)});
    }
    std::set<std::string> acceptedFields;
    for (const TableField& field : fields) {
        acceptedFields.insert(field.expression);
        raisers.insert(raisers.end(), field.fillers.begin(), field.fillers.end());
    }
    std::set<Raiser> known(raisers.begin(), raisers.end());
    const std::regex literal(R"(^-?\d+$)");
    const std::regex name(R"(^(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)$)");
    Scan scan;
    std::set<std::string> seenUses;
    std::set<std::string> seenUnresolved;
    for (std::size_t next = 0; next < raisers.size(); ++next) {
        const Raiser raiser = raisers[next];
        for (const Prepared& file : prepared) {
            const std::string& text = file.text;
            for (std::size_t at = text.find(raiser.name); at != std::string::npos;
                 at = text.find(raiser.name, at + 1)) {
                const auto open = detail::callOpening(text, at, raiser.name.size());
                if (!open) {
                    continue;
                }
                const std::optional<std::vector<std::string>> arguments = detail::splitArguments(text, *open);
                if (!arguments || arguments->size() < raiser.fewest || arguments->size() > raiser.most ||
                    raiser.argument >= arguments->size()) {
                    continue;
                }
                std::string expression = (*arguments)[raiser.argument];
                if (raiser.braced) {
                    const std::optional<std::vector<std::string>> message =
                        expression.starts_with('{') ? detail::splitArguments(expression, 0) : std::nullopt;
                    if (!message || message->size() < 2) {
                        continue;
                    }
                    expression = message->front();
                }
                // A text is not a number: a local function of the same name says something in words.
                if (expression.starts_with('"') || detail::isDeclaration(expression)) {
                    continue;
                }
                const int line = detail::lineAt(text, *open);
                const std::string place = file.path + ":" + std::to_string(line) + ": ";
                for (const std::string& part : detail::alternatives(expression)) {
                    std::optional<int> number;
                    std::smatch match;
                    if (acceptedFields.contains(part)) {
                        continue;
                    }
                    if (std::regex_match(part, literal)) {
                        number = std::stoi(part);
                    } else if (std::regex_match(part, match, name)) {
                        const std::string last = match[1];
                        if (last == "freeText") {
                            continue;
                        }
                        if (const auto constant = file.constants.find(last); constant != file.constants.end()) {
                            number = constant->second;
                        } else if (part == last) {
                            const detail::Origin origin = detail::originOf(text, *open, last, raiser.table);
                            if (origin.kind == detail::Origin::Lambda) {
                                continue;
                            }
                            if (origin.kind == detail::Origin::Function) {
                                if (known.insert(origin.raiser).second) {
                                    raisers.push_back(origin.raiser);
                                }
                                continue;
                            }
                        }
                    }
                    if (!number) {
                        const std::string entry = place + raiser.name + "(... " + part + " ...)";
                        if (seenUnresolved.insert(entry).second) {
                            scan.unresolved.push_back(entry);
                        }
                        continue;
                    }
                    if (seenUses.insert(place + std::to_string(*number)).second) {
                        scan.uses.push_back({file.path, line, *number, raiser.table});
                    }
                }
            }
        }
    }
    return scan;
}

} // namespace messages
