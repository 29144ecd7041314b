// The element indices of the sample across two design compilations: the first numbers every
// indexed element from 1 and lists them as new; with that list agreed in QLI_GLOB.IDX the second
// keeps every number and its notation, and only a "???" name is new again.

#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// name -> index text of "name\tindex" lines.
std::map<std::string, std::string> pairsOf(const std::string& text) {
    std::map<std::string, std::string> pairs;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            pairs[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return pairs;
}

// The defines of QLI.Def as name -> index text, QLI_MAX_IDX left out.
std::map<std::string, std::string> definesOf(const std::string& def) {
    const std::string head = "#define\tQLI_";
    std::string pairs;
    std::istringstream in(def);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(head)) {
            pairs += line.substr(head.size()) + "\n";
        }
    }
    std::map<std::string, std::string> defines = pairsOf(pairs);
    defines.erase("MAX_IDX");
    return defines;
}

class LumenoDumpElementIndex : public ::testing::Test {
protected:
    LumenoDumpElementIndex() {
        std::filesystem::create_directories(project);
        copySampleProject(project);
        // With the tool folder set, the pictures are looked up beside the model file rather than in
        // its bmp folder; a picture not found would be a model error that stops the compilation.
        for (const auto& picture : std::filesystem::directory_iterator(project / "bmp")) {
            std::filesystem::copy_file(picture.path(), project / picture.path().filename());
        }
    }

    Outcome compile(const TempFolder& out) const { return runDump(project, {"--compile", out.path().string()}); }

    // The project lies two levels below the test's folder: QLI_GLOB.IDX is read from above it.
    TempFolder work;
    std::filesystem::path project = work / "projects/demo";
    ScopedVariable toolFolder{"KSML_SYS", VORLANE_DATA_DIR};
};

TEST_F(LumenoDumpElementIndex, TheFirstCompilationNumbersEveryIndexedElementFromOne) {
    const TempFolder out;
    const Outcome run = compile(out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::map<std::string, std::string> defines = definesOf(out.read("QLI.Def"));
    const std::map<std::string, std::string> diff = pairsOf(out.read("QLI_DIFF.IDX"));
    EXPECT_EQ(diff, defines);
    // The sample indexes a numeric element with an indexed lower limit, a selection, a string, a
    // time and a date.
    for (const char* name : {"Tank_Level", "Station_Setpoint", "Pump_Mode", "Pump_Label", "StartTime", "ServiceDate"}) {
        EXPECT_EQ(defines.count(name), 1u) << name << "\n" << out.read("QLI.Def");
    }
    std::vector<int> numbers;
    for (const auto& [name, index] : defines) {
        numbers.push_back(std::stoi(index));
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
    }
    EXPECT_TRUE(out.read("QLI.Def").ends_with("#define\tQLI_MAX_IDX\t" + std::to_string(numbers.size()) + "\r\n"));
    const std::string meta = out.read("QLI_Meta.c");
    for (const char* kind : {"QL_TypeENUM", "QL_TypeEBIN", "QL_TypeESTR", "QL_TypeETIM", "QL_TypeEDAT"}) {
        EXPECT_NE(meta.find(kind), std::string::npos) << kind;
    }
    // Tank.Level is the upper limit of Station.Setpoint.
    const std::string level = defines.at("Tank_Level");
    EXPECT_NE(meta.find(", -1, " + level + "},\r\n"), std::string::npos) << meta;

    const std::string standIns = std::string(FIXTURES_DIR) + "/target-runtime";
    for (const char* name : {"QLI_OffTab.c", "QLI_Meta.c", "QLI_Text.c", "QLI_PntTab.c"}) {
        std::vector<std::string> args = {"-c", "-std=c99", "-Wall",    "-Werror",     "-finput-charset=CP1252",
                                         "-I", standIns,   "-include", "qli_tables.h"};
        if (std::string(name) == "QLI_Meta.c") {
            args.insert(args.end(), {"-include", (out / "QLI_Text.c").string()});
        }
        // The pointer table points into the images, which the compiled project declares; the
        // sample's input without a channel points nowhere.
        if (std::string(name) == "QLI_PntTab.c") {
            args.insert(args.end(), {"-I", out.path().string(), "-include", standIns + "/include_all.h"});
        }
        args.insert(args.end(), {(out / name).string(), "-o", (work / "x.o").string()});
        const Outcome gcc = runTool("/usr/bin/gcc", args);
        EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
    }
}

TEST_F(LumenoDumpElementIndex, ASecondCompilationKeepsTheAgreedIndicesAndTheirNotations) {
    const TempFolder first;
    ASSERT_EQ(compile(first).exitCode, 0);
    std::map<std::string, std::string> agreed = pairsOf(first.read("QLI_DIFF.IDX"));
    ASSERT_GE(agreed.size(), 3u);
    auto entry = agreed.begin();
    const std::string upper = entry->first;
    char text[16];
    std::snprintf(text, sizeof text, "0X%X", std::stoi(entry->second));
    entry->second = text;
    const std::string lower = (++entry)->first;
    std::snprintf(text, sizeof text, "0x%x", std::stoi(entry->second));
    entry->second = text;
    const std::string placeholder = (++entry)->first;
    const std::string placeholderBefore = entry->second;
    entry->second = "???";
    std::string glob;
    for (const auto& [name, index] : agreed) {
        glob += name + "\t" + index + "\r\n";
    }
    work.write("projects/QLI_GLOB.IDX", glob);

    const TempFolder second;
    const Outcome run = compile(second);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::map<std::string, std::string> diff = pairsOf(second.read("QLI_DIFF.IDX"));
    EXPECT_EQ(diff, (std::map<std::string, std::string>{{placeholder, "???"}}));
    // The "???" name took the next number after the agreed ones, which the header defines.
    int largestAgreed = 0;
    for (const auto& [name, index] : agreed) {
        largestAgreed = name == placeholder ? largestAgreed : std::max(largestAgreed, std::stoi(index, nullptr, 0));
    }
    std::map<std::string, std::string> expected = agreed;
    expected[placeholder] = std::to_string(largestAgreed + 1);
    const std::map<std::string, std::string> defines = definesOf(second.read("QLI.Def"));
    EXPECT_EQ(defines, expected);
    EXPECT_NE(second.read("QLI_Meta.c").find("QL_Type"), std::string::npos);
    const std::string java = second.read("QLI.java");
    EXPECT_NE(java.find("\t" + upper + "\t=\t" + agreed.at(upper) + ";"), std::string::npos) << java;
    EXPECT_NE(java.find("\t" + lower + "\t=\t" + agreed.at(lower) + ";"), std::string::npos) << java;
    EXPECT_NE(java.find("\t" + placeholder + "\t=\t" + expected.at(placeholder) + ";"), std::string::npos) << java;
    EXPECT_FALSE(placeholderBefore.empty());

    // Without the tool folder set the list is not read: every name is new again.
    const ScopedVariable noToolFolder("KSML_SYS", nullptr);
    const TempFolder third;
    ASSERT_EQ(compile(third).exitCode, 0);
    EXPECT_EQ(pairsOf(third.read("QLI_DIFF.IDX")).size(), agreed.size());
}

// A listed name that C and Java cannot declare is reported with the file and its line and left out
// whole, not read from its first letter on; a line without an index is reported too and takes
// nothing of the next. The agreed names around them keep their numbers.
TEST_F(LumenoDumpElementIndex, AListedNameThatIsNoCNameIsReportedWithItsLineAndLeftOut) {
    work.write("projects/QLI_GLOB.IDX", "Tank_Level\t5\r\n2bad 7\r\nPump_Mode\r\nStation_Setpoint 9\r\n");
    const TempFolder out;
    const Outcome run = compile(out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::map<std::string, std::string> defines = definesOf(out.read("QLI.Def"));
    EXPECT_EQ(defines.at("Tank_Level"), "5");
    EXPECT_EQ(defines.at("Station_Setpoint"), "9");
    EXPECT_EQ(defines.count("bad"), 0u);
    EXPECT_EQ(defines.count("2bad"), 0u);
    // The line without an index names no number of its own: the element is numbered anew.
    EXPECT_EQ(pairsOf(out.read("QLI_DIFF.IDX")).count("Pump_Mode"), 1u);
    std::vector<std::string> indexLines;
    std::copy_if(run.toolLines.begin(), run.toolLines.end(), std::back_inserter(indexLines),
                 [](const std::string& line) { return line.find("QLI_GLOB.IDX") != std::string::npos; });
    EXPECT_EQ(
        indexLines,
        (std::vector<std::string>{
            "[COMMON.WARN]\tQLI_GLOB.IDX\tw: QLI_GLOB.IDX line 2: \"2bad\" is no C or Java name; the line is "
            "left out",
            "[COMMON.WARN]\tQLI_GLOB.IDX\tw: QLI_GLOB.IDX line 3: \"Pump_Mode\" has no index; the line is left out"}));
}

// An agreed index beyond what the index tables hold, up to the largest 32-bit number in either
// notation, is reported with its line and its name numbered anew; the elements numbered after it
// keep their place in every file, as they do when the file holds no such number.
TEST_F(LumenoDumpElementIndex, AnIndexBeyondTheTablesIsReportedWithItsLineAndNoElementGoesMissing) {
    const TempFolder plain;
    ASSERT_EQ(compile(plain).exitCode, 0);
    const std::map<std::string, std::string> numbered = pairsOf(plain.read("QLI_DIFF.IDX"));
    ASSERT_GE(numbered.size(), 6u);
    work.write("projects/QLI_GLOB.IDX", "zzz 2147483647\r\nTank_Level\t0x7FFFFFFF\r\nyyy\t65536\r\n");
    const TempFolder out;
    const Outcome run = compile(out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> indexLines;
    std::copy_if(run.toolLines.begin(), run.toolLines.end(), std::back_inserter(indexLines),
                 [](const std::string& line) { return line.find("QLI_GLOB.IDX") != std::string::npos; });
    const std::string beyond = " of the index tables; ";
    EXPECT_EQ(indexLines,
              (std::vector<std::string>{
                  "[COMMON.WARN]\tQLI_GLOB.IDX\tw: QLI_GLOB.IDX line 1: \"2147483647\" of zzz lies beyond the "
                  "largest index 65535" + beyond + "zzz is numbered anew",
                  "[COMMON.WARN]\tQLI_GLOB.IDX\tw: QLI_GLOB.IDX line 2: \"0x7FFFFFFF\" of Tank_Level lies beyond the "
                  "largest index 65535" + beyond + "Tank_Level is numbered anew",
                  "[COMMON.WARN]\tQLI_GLOB.IDX\tw: QLI_GLOB.IDX line 3: \"65536\" of yyy lies beyond the "
                  "largest index 65535" + beyond + "yyy is numbered anew"}));
    EXPECT_EQ(pairsOf(out.read("QLI_DIFF.IDX")), numbered);
    // The two compilations may fall into different seconds: their heads' times are left out.
    const auto withoutTime = [](std::string text) {
        return std::regex_replace(text, std::regex(" \\* Generated on [^\r\n]*"), "");
    };
    for (const char* name : {"QLI_PntTab.c", "QLI_Text.c", "QLI.Def"}) {
        EXPECT_EQ(withoutTime(out.read(name)), withoutTime(plain.read(name))) << name;
    }
}

// The largest index the tables hold, agreed for one name, leaves the elements numbered anew above
// it no room: each is reported and left out, and the agreed line that leaves them none is named
// once; the compilation fails rather than dropping them in silence.
TEST_F(LumenoDumpElementIndex, AnAgreedIndexThatLeavesNoRoomIsReportedWithItsLine) {
    const TempFolder plain;
    ASSERT_EQ(compile(plain).exitCode, 0);
    const std::size_t numbered = pairsOf(plain.read("QLI_DIFF.IDX")).size();
    work.write("projects/QLI_GLOB.IDX", "Tank_Level 7\r\nzzz 65535\r\n");
    const TempFolder out;
    const Outcome run = compile(out);
    EXPECT_NE(run.exitCode, 0);
    std::vector<std::string> leftOut;
    std::copy_if(run.toolLines.begin(), run.toolLines.end(), std::back_inserter(leftOut),
                 [](const std::string& line) { return line.find("the element is left out") != std::string::npos; });
    // Every element but Tank_Level, which keeps its agreed 7.
    EXPECT_EQ(leftOut.size(), numbered - 1) << run.out;
    const std::string named =
        "[COMMON]\tQLI_GLOB.IDX\tQLI_GLOB.IDX line 2: the index 65535 of zzz leaves no room for " +
        std::to_string(numbered - 1) +
        " of the elements numbered anew above it, beyond the largest index 65535 of the index "
        "tables";
    EXPECT_EQ(std::count(run.toolLines.begin(), run.toolLines.end(), named), 1) << run.out;
}

} // namespace
