// What the design compilation writes is C that a compiler takes with every warning of -Wall an
// error and none silenced, each file compiled as the README says; the element-index files among
// them, also with the model's own texts, with a "???" in the agreed indices, and with the time
// records read back through the run-time's structure.

#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string standIns = std::string(FIXTURES_DIR) + "/target-runtime";
// The simulation frame's entry points, which the main program binds.
const std::string simulationEntries = std::string(FIXTURES_DIR) + "/../../interfaces";

// The gcc arguments for one generated file of OUT, as the README gives them: the target sources
// against OUT and the stand-ins; project.tio as C; the element-index tables in the controller's
// code page with the types the controller's build hands them, the meta tables with their texts,
// the pointer table with the images it points into.
std::vector<std::string> compileArguments(const std::filesystem::path& out, const std::string& name,
                                          const std::filesystem::path& object) {
    std::vector<std::string> args = {"-c", "-std=c99", "-Wall", "-Werror"};
    if (name.starts_with("QLI_")) {
        args.insert(args.end(), {"-finput-charset=CP1252", "-I", standIns, "-include", "qli_tables.h"});
        if (name == "QLI_Meta.c") {
            args.insert(args.end(), {"-include", (out / "QLI_Text.c").string()});
        } else if (name == "QLI_PntTab.c") {
            args.insert(args.end(), {"-I", out.string(), "-include", "include_all.h"});
        }
    } else {
        if (name == "project.tio") {
            args.insert(args.end(), {"-x", "c"});
        }
        args.insert(args.end(), {"-I", out.string(), "-I", standIns, "-I", simulationEntries});
    }
    args.insert(args.end(), {(out / name).string(), "-o", object.string()});
    return args;
}

// Every .c file of OUT and project.tio; at least module.c and source.c.
std::vector<std::string> generatedCode(const std::filesystem::path& out) {
    std::vector<std::string> names;
    for (const std::string& name : folderEntries(out)) {
        if (name.ends_with(".c") || name == "project.tio") {
            names.push_back(name);
        }
    }
    return names;
}

void everyFileCompiles(const TempFolder& out, const std::string& project) {
    const std::vector<std::string> names = generatedCode(out.path());
    for (const char* expected : {"module.c", "source.c", "project.tio"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << project << ": " << expected;
    }
    const TempFolder objects;
    for (const std::string& name : names) {
        const Outcome gcc = runTool("/usr/bin/gcc", compileArguments(out.path(), name, objects / "x.o"));
        EXPECT_EQ(gcc.exitCode, 0) << project << ": " << name << "\n" << gcc.err << gcc.out;
    }
}

// `from` replaced by `to` in the project's model (nothing when `from` is empty).
void replaceInModel(const std::filesystem::path& project, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return;
    }
    std::ifstream in(project / "modul.xml", std::ios::binary);
    std::string model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = model.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    model.replace(at, from.size(), to);
    std::ofstream(project / "modul.xml", std::ios::binary) << model;
}

// Whether a line for the modelling tool or of standard error holds every one of the parts.
bool reported(const Outcome& run, std::initializer_list<std::string> parts) {
    std::vector<std::string> lines = run.toolLines;
    lines.push_back(run.err);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return std::all_of(parts.begin(), parts.end(),
                           [&](const std::string& part) { return line.find(part) != std::string::npos; });
    });
}

// The index that QLI.Def defines for `name`; -1 when it defines none.
int definedIndex(const std::string& def, const std::string& name) {
    std::smatch match;
    const std::regex line("#define\tQLI_" + name + "\t([0-9]+)\r\n");
    return std::regex_search(def, match, line) ? std::stoi(match[1]) : -1;
}

// The sample's texts gain a text key of the model's own texts and one that no C file can declare.
const std::string sampleTexts = "PUMP_STOP: 20, \"Pumpe steht\", \"Pump stopped\";\n";
const std::string withTextKeys =
    sampleTexts + "XTXT_HELLO: 20, \"Hallo %#228\", \"Hello\";\nXTXT Gruss: 20, \"Servus\", \"Hi\";\n";

TEST(CompileTruth, EveryGeneratedCFileCompilesWithEveryWarningAnError) {
    struct Case {
        const char* what;
        // A fixture's model, "grown" for modelgen's model of a hundred pumps, "all-forms <variant>"
        // for its model of every assign form, else the sample.
        std::string fixture;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"the sample", "", "", ""},
        {"the sample with text keys", "", sampleTexts, withTextKeys},
        // Split sources: the module, surface, element and help-variable tables in files of their own.
        {"split sources", "compile-split", "", ""},
        {"the communication distribution", "com-distribution", "", ""},
        // Signal functions with their icons' code.
        {"a signal flow", "signal-flow", "", ""},
        // Arrays, module pointers, independent modules and a CANopen object.
        {"the module tables", "module-tables", "", ""},
        {"the grown model", "grown", "", ""},
        // Every assign form, element kind and size, with the embedded HMI and the element-index
        // files, and without them, with split sources.
        {"every assign form with the embedded HMI", "all-forms hmi", "", ""},
        {"every assign form without it", "all-forms plain", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        const std::filesystem::path project = folder / "project";
        std::filesystem::create_directory(project);
        if (c.fixture == "grown") {
            std::filesystem::remove(project);
            const Outcome made = runTool(TEST_BIN_DIR "/modelgen", {"--scale", "100", "--out", project.string()});
            ASSERT_EQ(made.exitCode, 0) << made.err;
        } else if (c.fixture.starts_with("all-forms ")) {
            const Outcome made =
                runTool(TEST_BIN_DIR "/modelgen", {"--all-forms", c.fixture.substr(10), "--out", project.string()});
            ASSERT_EQ(made.exitCode, 0) << made.err;
        } else if (c.fixture.empty()) {
            copySampleProject(project);
            replaceInModel(project, c.from, c.to);
        } else {
            std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/" + c.fixture + "/modul.xml",
                                       project / "modul.xml");
        }
        const TempFolder out;
        const Outcome run = runDump(project, {"--compile", out.path().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        everyFileCompiles(out, c.what);
    }
}

// A text key of the model's texts becomes a wide-text array with one text per language of the
// model, as the elements' texts are; a key that is no C name is left out with a word.
TEST(CompileTruth, TheModelsTextKeysBecomeTextArraysOfItsLanguages) {
    const TempFolder project;
    copySampleProject(project.path());
    replaceInModel(project.path(), sampleTexts, withTextKeys);
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const std::string texts = out.read("QLI_Text.c");
    EXPECT_NE(texts.find("wchar_t *XTXT_HELLO[2] = { L\"Hallo \xE4\", L\"Hello\"};\r\n"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("XTXT Gruss"), std::string::npos) << texts;
    EXPECT_TRUE(reported(run, {"XTXT Gruss", "QLI_Text.c"})) << run.err;
    // The element texts have the same two languages.
    EXPECT_NE(texts.find("wchar_t *Tank_Level_Unit[2] = { L"), std::string::npos) << texts;
    const TempFolder objects;
    const Outcome gcc = runTool("/usr/bin/gcc", compileArguments(out.path(), "QLI_Text.c", objects / "x.o"));
    EXPECT_EQ(gcc.exitCode, 0) << gcc.err;
}

// A name agreed with "???" gets a number each run: the header and the Java class define that
// number, QLI_DIFF.IDX keeps the "???", and a warning names the name and the file; the run succeeds.
TEST(CompileTruth, AnIndexAskedForWithQuestionMarksIsDefinedAsItsNumberWithAWarning) {
    const TempFolder work;
    const std::filesystem::path project = work / "projects/demo";
    std::filesystem::create_directories(project);
    copySampleProject(project);
    // With the tool folder set, pictures are looked up beside the model file.
    for (const auto& picture : std::filesystem::directory_iterator(project / "bmp")) {
        std::filesystem::copy_file(picture.path(), project / picture.path().filename());
    }
    work.write("projects/QLI_GLOB.IDX", "Tank_Level\t3\r\nPump_Label\t???\r\n");
    const ScopedVariable toolFolder("KSML_SYS", VORLANE_DATA_DIR);
    const TempFolder out;
    const Outcome run = runDump(project, {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_TRUE(reported(run, {"QLI_GLOB.IDX line 2", "Pump_Label", "???"})) << run.err << run.out;
    const std::string def = out.read("QLI.Def");
    const std::string java = out.read("QLI.java");
    EXPECT_EQ(def.find("???"), std::string::npos) << def;
    EXPECT_EQ(java.find("???"), std::string::npos) << java;
    EXPECT_EQ(definedIndex(def, "Tank_Level"), 3);
    const int label = definedIndex(def, "Pump_Label");
    EXPECT_GT(label, 3) << def;
    EXPECT_NE(java.find("\tPump_Label\t=\t" + std::to_string(label) + ";\r\n"), std::string::npos) << java;
    EXPECT_NE(out.read("QLI_DIFF.IDX").find("Pump_Label\t???\r\n"), std::string::npos);
    // The number is the one the tables use: the label's text record is the string record at it.
    EXPECT_NE(out.read("QLI_Meta.c")
                  .find("/*" +
                        [&] {
                            char hex[16];
                            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(label));
                            return std::string(hex);
                        }() +
                        "*/\t{ Pump_Label_Desc,"),
              std::string::npos);

    // A C file uses the defines, javac takes the class under its own name.
    out.write("use.c", "#include \"QLI.Def\"\nint label = QLI_Pump_Label, largest = QLI_MAX_IDX;\n");
    const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(),
                                                 (out / "use.c").string(), "-o", (work / "use.o").string()});
    EXPECT_EQ(gcc.exitCode, 0) << gcc.err;
    if (std::filesystem::exists("/usr/bin/javac")) {
        work.write("java/Qli.java", java);
        const Outcome javac =
            runTool("/usr/bin/javac", {"-d", (work / "classes").string(), (work / "java/Qli.java").string()});
        EXPECT_EQ(javac.exitCode, 0) << javac.err << javac.out;
    }
}

// The time records reach the run-time's structure field by field: a program built from the
// tables reads the sample's start time (06:30:00, a time with seconds) back.
TEST(CompileTruth, TheTimeRecordsHoldTheStandardTimeAndItsKindWhereTheRuntimeReadsThem) {
    const TempFolder project;
    copySample(project);
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string meta = out.read("QLI_Meta.c");
    std::smatch table;
    ASSERT_TRUE(std::regex_search(meta, table, std::regex("QLMetaTimI (QlMetaTimTab_\\w+)\\[\\]"))) << meta;
    const int index = definedIndex(out.read("QLI.Def"), "StartTime");
    ASSERT_GT(index, 0);
    out.write("read.c", "int printf(const char *, ...);\nextern QLMetaTimI " + table[1].str() +
                            "[];\nint main(void) {\n    printf(\"%d %d\\n\", " + table[1].str() + "[" +
                            std::to_string(index) + "].std, " + table[1].str() + "[" + std::to_string(index) +
                            "].type);\n    return 0;\n}\n");
    const TempFolder objects;
    Outcome gcc = runTool("/usr/bin/gcc", compileArguments(out.path(), "QLI_Meta.c", objects / "meta.o"));
    ASSERT_EQ(gcc.exitCode, 0) << gcc.err;
    gcc = runTool("/usr/bin/gcc",
                  {"-std=c99", "-Wall", "-Werror", "-I", standIns, "-include", "qli_tables.h",
                   (out / "read.c").string(), (objects / "meta.o").string(), "-o", (objects / "read").string()});
    ASSERT_EQ(gcc.exitCode, 0) << gcc.err;
    const Outcome read = runTool((objects / "read").string(), {});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, std::to_string(6 << 24 | 30 << 16) + " 1\n");
}

} // namespace
