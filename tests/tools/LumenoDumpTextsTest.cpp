// What a run says names the place it speaks about: a file that cannot be written by its full path
// and the system's reason, a model error by the model place of what it found, a model without a
// source of its own by its model file. The generated code keeps its indentation and its
// declarations, and the controller export's views leave the project byte for byte.

#include "support/HeadlessProgram.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/TextLines.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines for the modelling tool that hold `part`.
std::vector<std::string> toolLinesWith(const Outcome& outcome, const std::string& part) {
    std::vector<std::string> found;
    std::copy_if(outcome.toolLines.begin(), outcome.toolLines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return found;
}

// The place of a line for the modelling tool: what stands between its category and its text, the
// source and the model path joined by their tab.
std::string placeOf(const std::string& line) {
    const std::size_t first = line.find('\t');
    const std::size_t last = line.rfind('\t');
    return first == last ? std::string() : line.substr(first + 1, last - first - 1);
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().lexically_relative(folder).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            files[entry.path().lexically_relative(folder).string() + "/"] = "";
        }
    }
    return files;
}

// What the system says when a new file is made in the folder; empty when one can be made.
std::string creationRefusal(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    std::filesystem::remove(probe);
    return {};
}

// A file that cannot be made is named with its full path and the reason the system gives, after the
// words of its error; the path is the line's place.
TEST(LumenoDumpTexts, AFileThatCannotBeWrittenIsNamedWithItsPathAndTheReason) {
    struct Case {
        const char* what;
        // Makes module.c impossible in the folder and answers whether it could.
        std::function<bool(const std::filesystem::path& out)> prepare;
    };
    const Case cases[] = {
        {"a folder in the place of module.c",
         [](const std::filesystem::path& out) { return std::filesystem::create_directory(out / "module.c"); }},
        {"a folder that takes no new file",
         [](const std::filesystem::path& out) {
             std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             // The owner's rights do not bind root; an immutable folder binds it too.
             if (creationRefusal(out).empty()) {
                 runTool("/usr/bin/chattr", {"+i", out.string()});
             }
             return !creationRefusal(out).empty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder sample;
        copySample(sample);
        const TempFolder work;
        const std::filesystem::path out = work / "out";
        std::filesystem::create_directory(out);
        if (!c.prepare(out)) {
            ADD_FAILURE() << "the folder could not be made to refuse module.c";
            continue;
        }
        const std::string path = (out / "module.c").string();
        const std::string reason =
            std::filesystem::is_directory(out / "module.c") ? std::strerror(EISDIR) : creationRefusal(out);
        const Outcome run = runDump(sample.path(), {"--compile", out.string()});
        runTool("/usr/bin/chattr", {"-i", out.string()});
        std::filesystem::permissions(out, std::filesystem::perms::owner_all);
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = toolLinesWith(run, "couldn't open");
        ASSERT_FALSE(lines.empty()) << testing::PrintToString(run.toolLines);
        EXPECT_EQ(lines[0], "[COMMON]\t" + path + "\tExportFile: couldn't open \"module.c\" for Export (" + path +
                                ": " + reason + ")");
    }
}

// An error of the model stands at the model place of what it speaks about; a model without a
// DEBUG entry names its model file there, never "???".
TEST(LumenoDumpTexts, ModelMessagesStandAtThePlaceOfWhatTheySpeakAbout) {
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        bool withoutSources; // every DEBUG entry taken out
        std::string text;    // a line's text holds it
        std::string place;   // that line's place
    };
    const Case cases[] = {
        {"an equation naming no element", "+ Motor.Temp\"", "+ Motor.Nothing\"", false,
         "unbound Element \"Nothing\" in Formula", "types.sys\tSDL/MODULDEF/MODUL/ID PumpDef/ELEMENT/Name Flow/"},
        {"the same without a source named", "+ Motor.Temp\"", "+ Motor.Nothing\"", true,
         "unbound Element \"Nothing\" in Formula", "modul.xml\tSDL/MODULDEF/MODUL/ID PumpDef/ELEMENT/Name Flow/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder sample;
        copySample(sample);
        editModel(sample, c.from, c.to);
        if (c.withoutSources) {
            std::string model = sample.read("modul.xml");
            for (std::size_t at = model.find("<DEBUG "); at != std::string::npos; at = model.find("<DEBUG ")) {
                model.erase(at, model.find("/>", at) + 2 - at);
            }
            sample.write("modul.xml", model);
        }
        const TempFolder out;
        const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
        EXPECT_EQ(run.exitCode, 1);
        // The pump's definition, and the doser's that derives from it.
        const std::vector<std::string> lines = toolLinesWith(run, c.text);
        ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(run.toolLines);
        EXPECT_EQ(placeOf(lines[0]), c.place) << lines[0];
        for (const std::string& line : run.toolLines) {
            EXPECT_FALSE(placeOf(line).starts_with("???")) << line;
            EXPECT_EQ(placeOf(line).find("SYSTEMDEF/SETTINGS"), std::string::npos) << line;
        }
    }
}

// A model whose tasks call no method is told so at the place of the exported module's definition.
TEST(LumenoDumpTexts, TheWarningOfAModelWithoutAPermanentTaskNamesItsDefinition) {
    const TempFolder project;
    project.write("statmach.txt", "###1 template\r\n");
    project.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><SYSTEMDEF><SETTINGS DID=\"1\" Ctr=\"EH=0, LC=GR\" "
                               "Desk=\"\"/></SYSTEMDEF><MODULDEF><MODUL ID=\"System\" DID=\"3\"/></MODULDEF></MODEL>");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.toolLines, std::vector<std::string>{"[COMMON.WARN]\tmodul.xml\tSDL/MODULDEF/MODUL/ID System/\tw: "
                                                      "At least a Perm-Function necessary"});
}

// A model file of nothing but white space is said to hold no model, by its name.
TEST(LumenoDumpTexts, AModelFileOfWhiteSpaceHoldsNoModel) {
    const TempFolder project;
    project.write("modul.xml", "  \r\n\t\r\n");
    const Outcome run = runDump(project.path(), {"--summary"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("file \"modul.xml\" holds no model, only white space"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("deciphered"), std::string::npos) << run.err;
}

// However the end-of-declarations marker is written, the declarations before it stay whole and the
// compiled module still builds; a form that is not a comment is reported at its line and place.
TEST(LumenoDumpTexts, TheEndOfDeclarationsMarkerTakesOnlyItsCommentMark) {
    const std::string marker = "+E-N+D-O+F-D+E-F+I-N+E-";
    struct Case {
        const char* what;
        std::string line;
        bool reported;
    };
    const Case cases[] = {
        {"a line comment", "// " + marker, false},
        {"a line comment without a blank", "//" + marker, false},
        {"a block comment", "/* " + marker + " */", false},
        {"the marker alone", marker, true},
        {"behind a declaration", "extern short pumpRests; " + marker, true},
    };
    const std::string standIns = std::string(FIXTURES_DIR) + "/target-runtime";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder sample;
        copySample(sample);
        editModel(sample, "#define PUMP_MAX_STARTS 10\n// " + marker, "#define PUMP_MAX_STARTS 10\n" + c.line);
        const TempFolder out;
        const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(out.read("module.h").find("#define PUMP_MAX_STARTS 10\r\n"), std::string::npos);
        const Outcome gcc =
            runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(), "-I", standIns,
                                     (out / "module.c").string(), "-o", (out / "module.o").string()});
        EXPECT_EQ(gcc.exitCode, 0) << gcc.err;
        const std::vector<std::string> lines = toolLinesWith(run, marker);
        if (c.reported) {
            ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(run.toolLines);
            EXPECT_EQ(lines[0], "[COMMON.WARN]\ttypes.sys\tSDL/MODULDEF/MODUL/ID PumpDef/FUNCTION/DID 4900/\tw: "
                                "line 2 of the code: " +
                                    marker + " stands behind no comment mark (\"// \"): \"" + c.line + "\"");
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{});
        }
    }
}

// Each copy back of the communication tables stands one tab in, whatever members before it are
// inputs that are not written back.
TEST(LumenoDumpTexts, TheReceiveFunctionsOfTheDistributionKeepOneIndentation) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    ASSERT_EQ(runDump(sample.path(), {"--compile", out.path().string()}).exitCode, 0);
    bool inReceive = false;
    int statements = 0;
    for (const std::string& line : linesWithoutCr(out.read("distrib.c"))) {
        if (line.starts_with("void CopyTab_")) {
            inReceive = line.find("_recv(") != std::string::npos;
        } else if (inReceive && line != "{" && !line.empty()) {
            if (line == "}") {
                inReceive = false;
                continue;
            }
            ++statements;
            EXPECT_TRUE(line.starts_with("\t") && line.size() > 1 && line[1] != '\t' && line[1] != ' ') << line;
        }
    }
    EXPECT_GT(statements, 0);
}

// The progress lines of the program's controller export end with their last word, and a fatal
// error of the export ends it with its message and exit code 1, with no word of a main loop.
TEST(LumenoDumpTexts, TheProgramsExportSaysNothingEmpty) {
    const HeadlessProgram program;
    const TempFolder project;
    copySampleProject(project.path());
    // Two targets: the root and the independent doser.
    editModel(project, "NE=1,", "NE=3,");
    const ProgramOutcome done = program.run(project, {"/EXPCTR", "/NO_BREAK"});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_NE(done.err.find("Target: Root\n"), std::string::npos) << done.err;
    for (const std::string& line : linesWithoutCr(done.err)) {
        EXPECT_FALSE(line.ends_with(" ")) << "\"" << line << "\"";
    }

    editModel(project, "+ Motor.Temp\"", "+ Motor.Nothing\"");
    const ProgramOutcome failed = program.run(project, {"/EXPCTR", "/NO_BREAK"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("unbound Element \"Nothing\" in Formula"), std::string::npos) << failed.err;
    const std::string log = project.read("Common.log");
    for (const std::string& text : {failed.out, failed.err, log}) {
        EXPECT_EQ(text.find("No main program"), std::string::npos) << text;
    }
}

// The controller export's views read the project and leave it byte for byte, the log of its last
// compilation included; their own log goes to the user's state folder.
TEST(LumenoDumpTexts, TheControllerExportsViewsLeaveTheProjectByteForByte) {
    const TempFolder state;
    const ScopedVariable stateHome("XDG_STATE_HOME", state.path().c_str());
    const TempFolder sample;
    copySample(sample);
    sample.write("Common.log", "the log of the last compilation\r\n");
    const std::map<std::string, std::string> before = contentsOf(sample.path());
    const std::vector<std::vector<std::string>> views{
        {"--targets"}, {"--emit", "102"}, {"--action-records"}, {"--read-struct-lst"}};
    for (const std::vector<std::string>& view : views) {
        SCOPED_TRACE(view[0]);
        std::filesystem::remove(state / "vorlane/Common.log");
        const Outcome run = runDump(sample.path(), view);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(run.out.empty());
        EXPECT_EQ(contentsOf(sample.path()), before);
        EXPECT_NE(state.read("vorlane/Common.log").find("(Programmende)"), std::string::npos);
    }
}

} // namespace
