// The instance that the module emission makes of a base definition, beside the model's instances,
// is no module of the controller: it owns no byte of any image and no row of any IO table, while
// the code of the base definition that needs its structure still compiles. And the head of
// struct.lst gives each image the length gcc gives its struct, whatever the target data alignment
// and wherever the values end, so that the main program finds the checksum in its last two bytes.

#include "support/StructListCheck.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using structlistcheck::compiledList;
using structlistcheck::ListFile;

// The plant whose two pumps derive from a base definition with inputs and outputs of its own.
void copyPlant(const TempFolder& project) {
    fs::copy_file(std::string(FIXTURES_DIR) + "/base-instance/modul.xml", project / "modul.xml");
}

// `text` inserted into the model in front of `anchor`, which the model must hold.
void insertBefore(const TempFolder& project, const std::string& anchor, const std::string& text) {
    std::string model = project.read("modul.xml");
    const std::size_t at = model.find(anchor);
    ASSERT_NE(at, std::string::npos) << anchor;
    model.insert(at, text);
    project.write("modul.xml", model);
}

// gcc takes the target sources with every warning an error, against the run-time stand-ins.
void expectTargetSourcesCompile(const fs::path& out) {
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        const fs::path object = out / (std::string(name) + ".o");
        const Outcome gcc =
            runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-x", "c", "-I", out.string(), "-I",
                                     std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(), "-o",
                                     object.string()});
        EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
    }
}

// The names of a base instance ("V_" and a definition's name, cut or not) in `text`, also behind
// the "_" of a record or IO member ("_V_PumpBase_Temp").
std::vector<std::string> baseInstanceNames(const std::string& text) {
    static const std::regex name(R"((?:^|[^A-Za-z0-9_])_?(V_[A-Za-z0-9_]*))");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
        found.push_back(it->str(1));
    }
    return found;
}

TEST(CompileTruth, ABaseInstanceOwnsNoBytesAndNoIoRows) {
    struct Case {
        const char* name;
        bool sample;
        // The base instance's mark: its name whole, though the names are cut to NL 5 and 8.
        const char* mark;
    };
    for (const Case c : {Case{"plant", false, "MINST_V_PUMPBASE\t1"}, Case{"sample", true, "MINST_V_PUMPDEF\t1"}}) {
        SCOPED_TRACE(c.name);
        const TempFolder project;
        if (c.sample) {
            copySample(project);
        } else {
            copyPlant(project);
        }
        const TempFolder out;
        const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The base instance is made: the module header still defines its mark.
        EXPECT_NE(out.read("module.h").find(c.mark), std::string::npos);
        // The images, their initial values, the IO tables and rows, the memory listing and the
        // element records name none of them.
        for (const char* file : {"source.h", "source.c", "project.tio", "project.io", "memio.dok", "distrib.c"}) {
            EXPECT_EQ(baseInstanceNames(out.read(file)), std::vector<std::string>()) << file;
        }
        expectTargetSourcesCompile(out.path());
        const ListFile list = compiledList(project.path(), out.path());
        const structlistcheck::Checked checked = structlistcheck::checkPlaces(out.path(), list);
        if (!c.sample) {
            // The two pumps' flags are the flag image; their inputs and outputs and the root's
            // alarm lie in the IO image and have their rows.
            EXPECT_EQ(list.lengths.at("FlagLen"), 2);
            for (const char* path : {"Root.Alarm", "Root.Feed.Fault", "Root.Feed.Start", "Root.Feed.Temp",
                                     "Root.Drain.Fault", "Root.Drain.Start", "Root.Drain.Temp", "Root.Drain.Run",
                                     "Root.Feed.Hours", "Root.Drain.Speed"}) {
                EXPECT_TRUE(checked.placed.contains(path)) << path;
            }
            const std::map<std::string, std::vector<structlistcheck::IoRow>> tables =
                structlistcheck::ioTables(out.read("project.tio"));
            EXPECT_EQ(tables.at("di").size(), 3u);
            EXPECT_EQ(tables.at("do").size(), 2u);
            EXPECT_EQ(tables.at("ai").size(), 2u);
        }
    }
}

// With calibrated analog inputs in the base definition, the calibration image holds the records of
// the pumps' inputs alone, in the controller target and in the simulation: no generated file names
// the base instance, but for the module header's mark.
TEST(CompileTruth, ABaseInstanceOwnsNoCalibrationRecord) {
    const TempFolder project;
    copyPlant(project);
    insertBefore(project, "/>\n      <ELEMENT DID=\"24\"", " Cali=\"1\"");
    ASSERT_NE(project.read("modul.xml").find("AssignString=\"CTR3,0,1,2,10,20\" Cali=\"1\"/>"), std::string::npos);
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string io = out.read("project.io");
    const std::size_t kaliEnd = io.find("} EEP_Kali;");
    ASSERT_NE(kaliEnd, std::string::npos) << io;
    const std::size_t kaliBegin = io.rfind('{', kaliEnd);
    ASSERT_NE(kaliBegin, std::string::npos);
    static const std::regex record(R"(\tKali\t(\w+);)");
    const std::string block = io.substr(kaliBegin, kaliEnd - kaliBegin);
    std::vector<std::string> records;
    for (std::sregex_iterator it(block.begin(), block.end(), record), end; it != end; ++it) {
        records.push_back(it->str(1));
    }
    EXPECT_EQ(records, (std::vector<std::string>{"_Feed_Temp", "_Drain_Temp"}));
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(out.path())) {
        if (!entry.is_regular_file() || entry.path().extension() == ".bmp" || entry.path().extension() == ".bin") {
            continue;
        }
        ++files;
        std::string text = out.read(entry.path().filename().string());
        if (entry.path().filename() == "module.h") {
            const std::size_t mark = text.find("MINST_V_PUMPBASE");
            ASSERT_NE(mark, std::string::npos);
            text.erase(mark, std::string("MINST_V_PUMPBASE").size());
        }
        EXPECT_EQ(baseInstanceNames(text), std::vector<std::string>()) << entry.path().filename();
    }
    EXPECT_GT(files, 10);
    expectTargetSourcesCompile(out.path());
}

// The process values of the plant end on an odd byte; one more value ends them on an even one.
TEST(CompileTruth, TheListGivesEachImageTheLengthGccGivesIt) {
    for (const int alignment : {1, 2, 4}) {
        for (const bool evenEnd : {false, true}) {
            SCOPED_TRACE("AL " + std::to_string(alignment) + (evenEnd ? ", even end" : ", odd end"));
            const TempFolder project;
            copyPlant(project);
            insertBefore(project, "DEX=0", "AL=" + std::to_string(alignment) + ", ");
            if (evenEnd) {
                insertBefore(project, "<SUBMODUL DID=\"14\"",
                             "<ELEMENT DID=\"16\" Name=\"Spare\" ID=\"TOnOff\" AssignType=\"PROC\" "
                             "AssignString=\"CTR\" CF=\"1\" FormatString=\"SV=0\"/>\n      ");
            }
            const TempFolder out;
            const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const ListFile list = compiledList(project.path(), out.path());
            EXPECT_EQ(list.alignment, alignment);
            // checkPlaces holds sizeof(PARAM) and sizeof(QL_PROC) against ParamLen and ProcLen.
            structlistcheck::checkPlaces(out.path(), list);
            const structlistcheck::Layout layout = structlistcheck::compiledLayout(out.path());
            ASSERT_TRUE(layout.members.contains("QL_PROC"));
            int valuesEnd = 0;
            int checksum = -1;
            for (const structlistcheck::ImageMember& member : layout.members.at("QL_PROC")) {
                if (member.name == "checksum") {
                    checksum = member.offset;
                } else {
                    valuesEnd = std::max(valuesEnd, member.offset + member.size);
                }
            }
            EXPECT_EQ(valuesEnd % 2 == 0, evenEnd) << valuesEnd;
            const int procLen = list.lengths.at("ProcLen");
            EXPECT_EQ(layout.sizes.at("QL_PROC"), procLen);
            EXPECT_EQ(checksum, procLen - 2);
            EXPECT_EQ(layout.sizes.at("PARAM"), list.lengths.at("ParamLen"));
            // The correction counts the filler members between the last value and the checksum,
            // and the controller's initial values are told the same number.
            const int correction = list.lengths.at("Proc_align_corr");
            if (alignment == 4) {
                EXPECT_EQ(procLen % 4, 0);
                EXPECT_EQ(procLen - 2 - correction, valuesEnd);
            } else {
                EXPECT_EQ(correction, 0);
            }
            const std::regex define(R"(#define\s+PROC_ALIGN_CORR\s+(\d+))");
            std::smatch found;
            const std::string io = out.read("project.io");
            const std::string tio = out.read("project.tio");
            ASSERT_TRUE(std::regex_search(io, found, define) || std::regex_search(tio, found, define));
            EXPECT_EQ(std::stoi(found[1]), correction);
            expectTargetSourcesCompile(out.path());
            // The main program's reader takes what was written.
            if (!fs::exists(project / "struct.lst")) {
                fs::copy_file(out / "struct.lst", project / "struct.lst");
            }
            const Outcome read = runDump(project.path(), {"--read-struct-lst"});
            EXPECT_EQ(read.exitCode, 0) << read.err << read.out;
        }
    }
}

} // namespace
