#pragma once

// The generated source.h held against the compiler that builds the controller program: every
// member whose line carries an offset comment must lie at that offset in its struct, packed to the
// target's data alignment, with the member types the generated headers give.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace structoffsets {

struct Member {
    std::string structName;
    std::string member;
    unsigned offset;
};

// The commented members of every "typedef struct { ... } NAME;" of the header.
inline std::vector<Member> commentedMembers(const std::string& header) {
    static const std::regex memberLine(
        R"(^    /\* 0x([0-9A-F]{4}) \*/ .{14}\t([A-Za-z_][A-Za-z0-9_]*)(\[[0-9]+\])?;\r?$)");
    static const std::regex structEnd(R"(^\} *([A-Za-z_][A-Za-z0-9_]*);)");
    std::vector<Member> members;
    std::vector<Member> open;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, memberLine)) {
            open.push_back({"", match[2], static_cast<unsigned>(std::stoul(match[1], nullptr, 16))});
        } else if (std::regex_search(line, match, structEnd)) {
            for (Member& member : open) {
                member.structName = match[1];
                members.push_back(member);
            }
            open.clear();
        }
    }
    return members;
}

struct Outcome {
    bool built = false;
    int exitCode = -1;
    std::string output;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a program that includes the folder's source.h after the run-time stand-ins, with structs
// packed to `alignment`, and runs it: it prints each member whose offset is not
// its comment's. `defines` go to the compiler as they are ("-DQL_USE_UNICODE").
inline Outcome checkOffsets(const std::filesystem::path& folder, int alignment, const std::string& runtimeHeaders,
                            const std::vector<Member>& members, const std::string& defines = "") {
    std::string program = "#include \"stdafx.h\"\n#include \"include_all.h\"\n#include \"source.h\"\n"
                          "int printf(const char *, ...);\n"
                          "struct check { const char *name; unsigned actual; unsigned commented; };\n"
                          "static const struct check checks[] = {\n";
    for (const Member& m : members) {
        program += "    {\"" + m.structName + "." + m.member + "\", (unsigned)__builtin_offsetof(" + m.structName +
                   ", " + m.member + "), " + std::to_string(m.offset) + "u},\n";
    }
    program += "    {\"\", 0u, 0u}\n};\n"
               "int main(void) {\n    int wrong = 0;\n    unsigned i;\n"
               "    for (i = 0; checks[i].name[0] != 0; ++i) {\n"
               "        if (checks[i].actual != checks[i].commented) {\n"
               "            printf(\"%s at 0x%04X, commented 0x%04X\\n\", checks[i].name, checks[i].actual, "
               "checks[i].commented);\n"
               "            wrong = 1;\n        }\n    }\n    return wrong;\n}\n";
    const std::filesystem::path source = folder / "offsets.c";
    std::ofstream(source, std::ios::binary) << program;
    const std::filesystem::path binary = folder / "offsets";
    const std::filesystem::path log = folder / "offsets.log";
    Outcome outcome;
    const std::string build = "gcc -std=c99 -Wall -Werror -fpack-struct=" + std::to_string(alignment) +
                              " -DSTANDIN_IMAGES_ONLY " + defines + " -I '" + folder.string() + "' -I '" +
                              runtimeHeaders + "' '" + source.string() + "' -o '" + binary.string() + "' > '" +
                              log.string() + "' 2>&1";
    outcome.built = std::system(build.c_str()) == 0;
    if (!outcome.built) {
        outcome.output = readAll(log);
        return outcome;
    }
    const int status = std::system(("'" + binary.string() + "' > '" + log.string() + "' 2>&1").c_str());
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output = readAll(log);
    return outcome;
}

} // namespace structoffsets
