// An array element's start values reach the compiled parameter image one value per entry, read as
// the element reads them, whatever form the model gives them in, and the parameter after the array
// keeps its own start value; a text the element cannot read, or a value its C type does not hold,
// is reported at the element and ends the run with exit 1, writing no sources. A single start value
// is held to its C type the same way.

#include "support/ForcedFloats.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string runtimeFolder = std::string(FIXTURES_DIR) + "/target-runtime";

// The scale mark in UTF-8, as the model file holds it.
const std::string scaled = "\xC2\xA7";

// An array of three entries of a data type of modelgen's all-forms model with its start-value
// text, and the entries the image must hold (as the scheduler stand-in prints them).
struct Case {
    std::string type;
    std::string text;
    std::vector<std::string> entries;
};

// The same with a text that is refused, and the message that refuses it (its English and German
// beginnings, separated by "|").
struct RefusedCase {
    std::string type;
    std::string text;
    std::string message;
};

// The types (in brackets their C type and decimals): TS8 (char), TU16 (unsigned short, 1), TS16
// (short), TS16D (short, 1, added by the test), TU32 (unsigned long), TF32 (float, 2), TF64 (double, 3), TRange (2
// decimals), TSel (3 selections SEL0..SEL2), TSelS8 (signed char, 2 selections), TMulti8 (4 bits),
// TMulti32 (20 bits), TTime (packed hours << 24 | minutes << 16 | seconds << 8), TDate (packed
// year << 16 | (month - 1) << 8 | (day - 1)).
const std::vector<Case> readableCases = {
    {"TU16", "{1, " + scaled + "2, 0x10}", {"1", "20", "16"}},
    {"TS16", "5", {"5", "5", "5"}},
    {"TS16", "{1, NOVALUE, 0b11}", {"1", "-32768", "3"}},
    {"TS16", "{1, 2, 3}", {"1", "2", "3"}},
    {"TS16", "{-7, 0x7fff, 0}", {"-7", "32767", "0"}},
    // A hexadecimal or binary text is the type's bit pattern, as the cast takes it.
    {"TS16", "{0xFFFF, 0x8000, 0b1111111111111111}", {"-1", "-32768", "-1"}},
    // C would read 010 as octal 8; the element reads ten.
    {"TU32", "{010, 2, 3}", {"10", "2", "3"}},
    {"TU32", "{1000000, 0b101, 70000}", {"1000000", "5", "70000"}},
    {"TS8", "{-1, 0x7F, NOVALUE}", {"-1", "127", "-128"}},
    {"TU16", "{NOVALUE, " + scaled + "1.5, 0}", {"65535", "15", "0"}},
    {"TU32", "NOVALUE", {"4294967295", "4294967295", "4294967295"}},
    {"TF32", "{0.5, -1e2, 3}", {"0.5", "-100", "3"}},
    {"TF64", "{2.5, 0x10, -0.25}", {"2.5", "16", "-0.25"}},
    {"TRange", "{" + scaled + "0.5, 1, " + scaled + "20}", {"50", "1", "2000"}},
    {"TSel", "{SEL0, SEL2, 1}", {"0", "2", "1"}},
    {"TSelS8", "{SEL1, NOVALUE, 0}", {"1", "-128", "0"}},
    {"TMulti8", "{SEL0|SEL3, 0b1010, 0}", {"9", "10", "0"}},
    {"TMulti32", "SEL19", {"524288", "524288", "524288"}},
    {"TTime", "{06:00:00, 14:00:00, 22:00:00}", {"100663296", "234881024", "369098752"}},
    {"TTime", "12:30:00", {"203292672", "203292672", "203292672"}},
    {"TDate", "{01.01.2024, 29.02.2024, 31.12.2023}", {"132644864", "132645148", "132582174"}},
};

// Texts that are no start values of a three-entry array of their type, and the message (in
// English or German) that reports each; strings have no arrays (TText, at most 11 characters).
const std::string defaultIncorrect = "Default value incorrect|Standardwert fehlerhaft";
const std::vector<RefusedCase> refusedCases = {
    {"TS16", "{1, 2}", defaultIncorrect},
    {"TS16", "{1, 2, 3, 4}", defaultIncorrect},
    {"TS16", "{1, foo, 3}", defaultIncorrect},
    {"TS16", "{1e999, 0, 0}", defaultIncorrect},
    {"TU32", "{99999999999, 0, 0}", defaultIncorrect},
    // Values beyond the C type, which its cast would wrap into others.
    {"TS16", "{0xFFFFFFFF, 0, 0}", defaultIncorrect},
    {"TS16", "{0x10000, 0, 0}", defaultIncorrect},
    {"TS16", "{0, 32768, 0}", defaultIncorrect},
    {"TS8", "{-129, 0, 0}", defaultIncorrect},
    {"TU16", "{-1, 0, 0}", defaultIncorrect},
    {"TU32", "{0, 0x100000000, 0}", defaultIncorrect},
    {"TF32", "{" + scaled + "1.5, 0, 0}", defaultIncorrect},
    {"TSel", "{SEL0, SEL9, 0}", defaultIncorrect},
    {"TSel", "{0, 5, 1}", defaultIncorrect},
    {"TMulti8", "{SEL0|SEL9, 0, 0}", defaultIncorrect},
    {"TTime", "{06:00:00, noon, 22:00:00}", defaultIncorrect},
    {"TDate", "{01.01.2024, 02.01.2024}", defaultIncorrect},
    {"TText", "a", "Arrays of type EStr currently not supported|Arrays vom Typ EStr werden zur Zeit nicht"},
};

// The number of a case's elements in the model: the array, then the parameter behind it.
int arrayDid(std::size_t n) {
    return 90000 + 2 * static_cast<int>(n);
}

// The start value of the parameter behind the array of case n.
std::string guardValue(std::size_t n) {
    return std::to_string(123400 + static_cast<int>(n));
}

// modelgen's plain all-forms model with each case's array, and a parameter behind it, in the
// module of every form.
template <typename Cases> void writeProject(const fs::path& project, const Cases& cases, bool arrays = true) {
    const Outcome made =
        runTool(std::string(TEST_BIN_DIR) + "/modelgen", {"--all-forms", "plain", "--out", project.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string elements;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const std::string index = std::to_string(n);
        elements += "      <ELEMENT DID=\"" + std::to_string(arrayDid(n)) + "\" Name=\"Start" + index + "\" ID=\"" +
                    cases[n].type + "\" AssignType=\"PAR\"" + (arrays ? " Array=\"3\"" : "") +
                    " FormatString=\"SV=" + cases[n].text + "\" Desc=\"Start" + index + "\"/>\n";
        elements += "      <ELEMENT DID=\"" + std::to_string(arrayDid(n) + 1) + "\" Name=\"Behind" + index +
                    "\" ID=\"TU32\" AssignType=\"PAR\" FormatString=\"SV=" + guardValue(n) + "\" Desc=\"Behind" +
                    index + "\"/>\n";
    }
    const fs::path file = project / "modul.xml";
    std::ifstream in(file, std::ios::binary);
    std::string model{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // A short of one decimal besides the generator's types.
    const std::size_t type = model.find("<ENUM ID=\"TS16\"");
    ASSERT_NE(type, std::string::npos);
    model.insert(type, "<ENUM ID=\"TS16D\" FTYPE=\"2\" Digits=\"6\" Dez=\"1\" Low=\"-3000\" High=\"3000\" DID=\"89999\" "
                       "Alarm1=\"-3000 3000\" Alarm2=\"-3000 3000\"/>\n    ");
    // The definition's head line ends where its elements begin; its Info may hold any text.
    const std::size_t at = model.find("<MODUL ID=\"FormsDef\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t headEnd = model.find(">\n", at);
    ASSERT_NE(headEnd, std::string::npos);
    model.insert(headEnd + 2, elements);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << model;
}

// Builds the compiled sources of `out` with the scheduler stand-in into `build`, every warning an
// error; the program's path, or empty when a source did not compile.
std::string buildProgram(const fs::path& out, const TempFolder& build) {
    std::string objects;
    bool compiled = true;
    const auto compile = [&](const fs::path& source) {
        const fs::path object = build / (source.filename().string() + ".o");
        const std::string command = "gcc -c -std=c99 -Wall -Werror -x c -I '" + out.string() + "' -I '" +
                                    runtimeFolder + "' '" + source.string() + "' -o '" + object.string() + "' 2>&1";
        const bool ok = std::system(command.c_str()) == 0;
        EXPECT_TRUE(ok) << source;
        compiled = compiled && ok;
        objects += " '" + object.string() + "'";
    };
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        compile(out / name);
    }
    for (const char* name : {"cycles.c", "runtime_calls.c"}) {
        compile(fs::path(runtimeFolder) / name);
    }
    const std::string program = (build / "cycles").string();
    if (!compiled || std::system(("gcc -o '" + program + "'" + objects + " 2>&1").c_str()) != 0) {
        return {};
    }
    return program;
}

// What the images hold before any task runs, for each name.
std::map<std::string, std::string> initialValues(const std::string& program, const fs::path& structList,
                                                 const std::vector<std::string>& names,
                                                 const std::vector<std::string>& floats) {
    std::string print = "PRINT";
    for (const std::string& name : names) {
        print += " " + name;
    }
    std::vector<std::string> arguments = {structList.string()};
    arguments.insert(arguments.end(), floats.begin(), floats.end());
    const ProgramOutcome run = runProgram(program, arguments, print + "\n", 60);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> values;
    std::istringstream pairs(run.out);
    for (std::string pair; pairs >> pair;) {
        const std::size_t equals = pair.find('=');
        values[pair.substr(0, equals)] = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
    }
    return values;
}

// The names of case n's array entries and of the parameter behind it.
std::string entryName(std::size_t n, std::size_t entry) {
    return "Root.Forms.Start" + std::to_string(n) + "[" + std::to_string(entry) + "]";
}

std::string behindName(std::size_t n) {
    return "Root.Forms.Behind" + std::to_string(n);
}

std::vector<std::string> caseNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t n = 0; n < count; ++n) {
        for (std::size_t entry = 0; entry < 3; ++entry) {
            names.push_back(entryName(n, entry));
        }
        names.push_back(behindName(n));
    }
    return names;
}

// The lines for the modelling tool, split at their tabs: the place is the last field but one, the
// message the last.
std::vector<std::vector<std::string>> toolFields(const Outcome& run) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : run.toolLines) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() >= 3) {
            lines.push_back(fields);
        }
    }
    return lines;
}

// Whether `message` begins with one of the texts of `texts`, separated by "|".
bool saysOneOf(const std::string& message, const std::string& texts) {
    std::istringstream in(texts);
    for (std::string text; std::getline(in, text, '|');) {
        if (message.starts_with(text)) {
            return true;
        }
    }
    return false;
}

TEST(CompileTruth, ArrayStartValuesOfEveryKindAndFormFillTheirEntriesAndMoveNothing) {
    const TempFolder folder;
    const fs::path project = folder / "project";
    ASSERT_NO_FATAL_FAILURE(writeProject(project, readableCases));
    const TempFolder out;
    const Outcome compiled = runDump(project, {"--compile", out.path().string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    for (const std::vector<std::string>& fields : toolFields(compiled)) {
        EXPECT_FALSE(saysOneOf(fields.back(), defaultIncorrect)) << fields[fields.size() - 2];
    }
    // A list of C numbers that the element reads alike stands in the initialiser as the model
    // gives it.
    const std::string kept = "{-7, 0x7fff, 0}";
    const auto keptCase =
        std::find_if(readableCases.begin(), readableCases.end(), [&](const Case& c) { return c.text == kept; });
    ASSERT_NE(keptCase, readableCases.end());
    const std::string keptLine = kept + ",//Start" + std::to_string(keptCase - readableCases.begin());
    EXPECT_NE(out.read("project.tio").find(keptLine), std::string::npos) << keptLine;
    const TempFolder build;
    const std::string program = buildProgram(out.path(), build);
    ASSERT_FALSE(program.empty());
    const std::map<std::string, std::string> values = initialValues(
        program, out / "struct.lst", caseNames(readableCases.size()), forcedFloatElements(project, out / "struct.lst"));
    for (std::size_t n = 0; n < readableCases.size(); ++n) {
        const Case& c = readableCases[n];
        SCOPED_TRACE(c.type + " " + c.text);
        for (std::size_t entry = 0; entry < 3; ++entry) {
            const auto value = values.find(entryName(n, entry));
            ASSERT_NE(value, values.end()) << entryName(n, entry);
            EXPECT_EQ(value->second, c.entries[entry]) << entryName(n, entry);
        }
        const auto behind = values.find(behindName(n));
        ASSERT_NE(behind, values.end());
        EXPECT_EQ(behind->second, guardValue(n));
    }
}

TEST(CompileTruth, AnArrayStartValueTheElementCannotReadIsReportedAtTheElement) {
    const TempFolder folder;
    const fs::path project = folder / "project";
    ASSERT_NO_FATAL_FAILURE(writeProject(project, refusedCases));
    const TempFolder out;
    const Outcome compiled = runDump(project, {"--compile", out.path().string()});
    EXPECT_EQ(compiled.exitCode, 1) << compiled.err;
    const std::vector<std::vector<std::string>> lines = toolFields(compiled);
    for (std::size_t n = 0; n < refusedCases.size(); ++n) {
        SCOPED_TRACE(refusedCases[n].type + " " + refusedCases[n].text);
        const std::string place = "SDL/MODULDEF/MODUL/ID FormsDef/ELEMENT/DID " + std::to_string(arrayDid(n)) + "/";
        const auto reported = std::count_if(lines.begin(), lines.end(), [&](const std::vector<std::string>& fields) {
            return fields[fields.size() - 2] == place && saysOneOf(fields.back(), refusedCases[n].message);
        });
        EXPECT_EQ(reported, 1) << ::testing::PrintToString(compiled.toolLines);
    }
    // Nothing is half-written: no initialiser that C would refuse or that would move the values
    // behind the array.
    EXPECT_FALSE(fs::exists(out / "project.tio"));
}

// A single start value at the ends of its C type, in the model's units (TU16 has 1 decimal), and
// the value the image holds.
const std::vector<Case> singleCases = {
    {"TS16", "32767", {"32767"}},
    {"TS16", "-32768", {"-32768"}},
    {"TS8", "-128", {"-128"}},
    {"TS8", "127", {"127"}},
    {"TS8", "0xFF", {"-1"}},
    // On an element with decimals a hexadecimal text is a shown value like any number.
    {"TS16D", "0x10", {"160"}},
    {"TU16", "6553.5", {"65535"}},
    {"TU16", scaled + "6553.5", {"65535"}},
    {"TU32", "4294967295", {"4294967295"}},
    {"TS16", "NOVALUE", {"-32768"}},
    {"TU16", "NOVALUE", {"65535"}},
    // The comma is a decimal separator as the point is: 1,5 of one decimal is 15 steps.
    {"TS16D", "1,5", {"15"}},
    {"TS16D", "-2,5e1", {"-250"}},
};

// Single start values beyond their C type.
const std::vector<RefusedCase> singleRefusedCases = {
    {"TS16", "1e9", defaultIncorrect},        {"TS16", "32768", defaultIncorrect},
    {"TS16", "0xFFFFFFFF", defaultIncorrect}, {"TS8", "-129", defaultIncorrect},
    {"TS8", "0x100", defaultIncorrect},
    // Scaled, it is held to the type as a number: 0xCCD of one decimal is 32770, within a short's
    // bits but beyond its values.
    {"TS16D", "0xCCD", defaultIncorrect},
    {"TU16", "6553.6", defaultIncorrect},     {"TU16", "-0.1", defaultIncorrect},
    {"TU32", "4294967296", defaultIncorrect}, {"TS16", "1e999", defaultIncorrect},
    // Texts that are not one number: read up to the comma they would be another value.
    {"TS16", "1,5,7", defaultIncorrect},      {"TS16D", "1,5.5", defaultIncorrect},
    {"TS16D", "1,5x", defaultIncorrect},
};

TEST(CompileTruth, ASingleStartValueAtTheEndsOfItsTypeReachesTheImage) {
    const TempFolder folder;
    const fs::path project = folder / "project";
    ASSERT_NO_FATAL_FAILURE(writeProject(project, singleCases, false));
    const TempFolder out;
    const Outcome compiled = runDump(project, {"--compile", out.path().string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const TempFolder build;
    const std::string program = buildProgram(out.path(), build);
    ASSERT_FALSE(program.empty());
    std::vector<std::string> names;
    for (std::size_t n = 0; n < singleCases.size(); ++n) {
        names.push_back("Root.Forms.Start" + std::to_string(n));
    }
    const std::map<std::string, std::string> values =
        initialValues(program, out / "struct.lst", names, forcedFloatElements(project, out / "struct.lst"));
    for (std::size_t n = 0; n < singleCases.size(); ++n) {
        SCOPED_TRACE(singleCases[n].type + " " + singleCases[n].text);
        const auto value = values.find(names[n]);
        ASSERT_NE(value, values.end());
        EXPECT_EQ(value->second, singleCases[n].entries.front());
    }
}

TEST(CompileTruth, ASingleStartValueBeyondItsTypeIsReportedAtTheElement) {
    const TempFolder folder;
    const fs::path project = folder / "project";
    ASSERT_NO_FATAL_FAILURE(writeProject(project, singleRefusedCases, false));
    const TempFolder out;
    const Outcome compiled = runDump(project, {"--compile", out.path().string()});
    EXPECT_EQ(compiled.exitCode, 1) << compiled.err;
    const std::vector<std::vector<std::string>> lines = toolFields(compiled);
    for (std::size_t n = 0; n < singleRefusedCases.size(); ++n) {
        SCOPED_TRACE(singleRefusedCases[n].type + " " + singleRefusedCases[n].text);
        const std::string place = "SDL/MODULDEF/MODUL/ID FormsDef/ELEMENT/DID " + std::to_string(arrayDid(n)) + "/";
        const auto reported = std::count_if(lines.begin(), lines.end(), [&](const std::vector<std::string>& fields) {
            return fields[fields.size() - 2] == place && saysOneOf(fields.back(), singleRefusedCases[n].message);
        });
        EXPECT_EQ(reported, 1) << ::testing::PrintToString(compiled.toolLines);
    }
    EXPECT_FALSE(fs::exists(out / "project.tio"));
    EXPECT_FALSE(fs::exists(out / "source.c"));
}

} // namespace
