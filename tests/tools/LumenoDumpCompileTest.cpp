// lumeno-dump --compile runs the controller export's design compilation without a display and
// writes the target files into the folder given; what it writes compiles against the stand-ins of
// the controller's run-time headers.

#include "platform/Codec.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> plus(std::vector<std::string> names, const std::vector<std::string>& more) {
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

// With the log of the run that wrote them.
const std::vector<std::string> targetFiles{
    "CharsOver800h.bin", "Common.log",     "ctr.ini",       "ctr.txt",    "dev_def.h",    "distrib.c", "distrib.h",
    "doku.ini",          "doku.txt",       "ksml.bmp",      "memio.dok",  "module.c",     "module.h",  "module.ref",
    "preservePar.c",     "preserveProc.c", "preserveSys.c", "project.io", "project.tio",  "qlnum.h",   "simulation.c",
    "source.c",          "source.h",       "stdafx.h",      "struct.lst", "unused.txt",   "verteilte.txt"};

// gcc compiles the generated C file against the output folder and the run-time stand-ins.
void compiles(const TempFolder& out, const std::string& name) {
    const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", FIXTURES_DIR "/../../interfaces", "-I", out.path().string(), "-I",
                                                 std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(),
                                                 "-o", (out.path().parent_path() / "x.o").string()});
    EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
}

// Whether a line for the modelling tool says that the file could not be made.
bool namesUnwritten(const Outcome& run, const std::string& name) {
    return std::any_of(run.toolLines.begin(), run.toolLines.end(), [&](const std::string& line) {
        return line.find("couldn't open \"" + name + "\"") != std::string::npos;
    });
}

// The line of module.c that module.ref's end mark names.
std::string lineOfEndMark(const TempFolder& out) {
    const std::string ref = out.read("module.ref");
    const std::size_t at = ref.find(" End \t");
    if (at == std::string::npos) {
        return "no end mark in module.ref";
    }
    const int line = std::stoi(ref.substr(at + 6));
    const std::string code = out.read("module.c");
    std::size_t start = 0;
    for (int i = 1; i < line && start != std::string::npos; ++i) {
        start = code.find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    return start == std::string::npos ? "" : code.substr(start, code.find("\r\n", start) - start);
}

// The sample turns the element index on (EI=0): its seven files come with the target files.
TEST(LumenoDumpCompile, TheSampleCompilesIntoTheTargetAndElementIndexFiles) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folderEntries(out.path()),
              plus(targetFiles, {"QLI.Def", "QLI.java", "QLI_DIFF.IDX", "QLI_Meta.c", "QLI_OffTab.c", "QLI_PntTab.c",
                                 "QLI_Text.c", "UseCaseDiagrams.txt", "vL_OBD_APP.c", "vL_OBD_APP.h"}));
    // The system pass exports the pictures: the state machines' icon of 16 by 16 pixels comes first.
    EXPECT_TRUE(out.read("ksml.bmp").starts_with(std::string("\x10\0\x10\0", 4)));
    // The use-case listing in UTF-16 with its mark, a line per diagram, use case and reference.
    const std::u16string listing = platform::decodeUtf16Le(out.read("UseCaseDiagrams.txt").substr(2));
    EXPECT_EQ(out.read("UseCaseDiagrams.txt").substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), u'\n'), 8) << platform::utf16ToUtf8(listing);
    EXPECT_NE(listing.find(u"\n\t>>Wartung"), std::u16string::npos);
    EXPECT_EQ(lineOfEndMark(out), "//  End ");
    for (const char* name : {"module.c", "source.c"}) {
        compiles(out, name);
    }
    // project.tio is C by another name: its nine IO tables with a row of zeros where empty.
    const Outcome tio =
        runTool("/usr/bin/gcc", {"-x", "c", "-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(), "-I",
                                 std::string(FIXTURES_DIR) + "/target-runtime", (out / "project.tio").string(), "-o",
                                 (out.path().parent_path() / "tio.o").string()});
    EXPECT_EQ(tio.exitCode, 0) << tio.err << tio.out;
    EXPECT_EQ(occurrences(out.read("project.tio"), "\t};\r\n"), 8u);
    EXPECT_EQ(occurrences(out.read("project.tio"), "\tQL_MIO\ttab_e_"), 9u);
    // The system pass: dev_def.h holds the selection defines, memio.dok its five sections.
    const Outcome devDef = runDump(sample.path(), {"--dev-def"});
    EXPECT_TRUE(out.read("dev_def.h").ends_with(devDef.out)) << devDef.out;
    for (const char* section : {"\r\n\r\nIOs:\t", "\r\n\r\nFlags:\t", "\r\n\r\nParameter:\t", "\r\n\r\nProcessdaten:\t",
                                "\r\n\r\nSystemparameter:\t"}) {
        EXPECT_EQ(occurrences(out.read("memio.dok"), section), 1u) << section;
    }
    for (const char* name : {"preservePar.c", "preserveSys.c", "preserveProc.c"}) {
        const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", (out / name).string(), "-o",
                                                     (out.path().parent_path() / "p.o").string()});
        EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err;
    }
    // Nothing generated lands in the project.
    EXPECT_FALSE(std::filesystem::exists(sample / "module.c"));
}

// The sample's system texts reach both text files in its two controller languages: the word of
// two tables with 4-byte offsets, the German text in the 8-bit code page, the English one.
TEST(LumenoDumpCompile, TheSampleWritesItsSystemTextsIntoBothTextFiles) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"ctr.txt", "doku.txt"}) {
        const std::string texts = out.read(name);
        EXPECT_EQ(texts.substr(0, 4), std::string("\x02\x00\x04\x00", 4)) << name;
        EXPECT_NE(texts.find("Pumpe l\xE4uft\n"), std::string::npos) << name;
        EXPECT_NE(texts.find("Pump running\n"), std::string::npos) << name;
        EXPECT_EQ(texts.size() % 2, 0u) << name;
    }
}

TEST(LumenoDumpCompile, SettingsAddSplitSourcesAndModuleFilesAndDropTheDocumentation) {
    const TempFolder project;
    std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/compile-split/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected = plus(targetFiles, {"module1.c", "module2.c", "source_eldef.c",
                                                           "source_helpvar.c", "source_moddef.c", "source_visdef.c"});
    expected.erase(std::find(expected.begin(), expected.end(), "doku.ini"));
    EXPECT_EQ(folderEntries(out.path()), expected);
    EXPECT_EQ(out.read("ksml.bmp"), "e");
    // The texts are padded to the data alignment 4 with 'e'.
    EXPECT_EQ(out.read("ctr.txt").size() % 4, 0u);
    for (const std::string& name : expected) {
        if (name.ends_with(".c")) {
            compiles(out, name);
        }
    }
}

// The sample's pumps are an array of two of one definition: its structure and typedef once, a
// define and a descriptor per instance, the getModul function of the array, and a line in the log;
// its reserve is a module pointer.
TEST(LumenoDumpCompile, TheSamplesPumpsGetTheirModuleTables) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string header = out.read("module.h");
    EXPECT_EQ(occurrences(header, "\r\nstruct S_ModulPumpDef\r\n\t{\r\n\t\tCModul _pMod;\r\n"), 1u);
    EXPECT_EQ(occurrences(header, "\r\ntypedef struct S_ModulPumpDef CModulPumpDef;\r\n"), 1u);
    EXPECT_EQ(occurrences(header, "\r\n#define\tMODUL_PUMPDEF\t1\r\n"), 1u);
    EXPECT_EQ(occurrences(header, "\r\n#define\tMINST_PUMP\t1\r\n"), 1u);
    EXPECT_EQ(occurrences(header, "\r\n#define\tMINST_PUMP2\t1\r\n"), 1u);
    const std::string source = out.read("source.c");
    EXPECT_NE(source.find("\r\nCModul QL_MROM* getModulPump(short ind)\r\n{\r\n\tswitch(ind)\r\n\t{\r\n"
                          "\tcase 0: return \t(struct S_Modul QL_MROM *)&Pump;\r\n"
                          "\tcase 1: return \t(struct S_Modul QL_MROM *)&Pump2;\r\n\tdefault:\r\n"),
              std::string::npos);
    for (const std::string name : {"Pump", "Pump2"}) {
        const std::string head = "\tQL_CONST CModulPumpDef QL_MROM " + name + " =\r\n\t{\r\n\t\t{\r\n";
        EXPECT_EQ(occurrences(source, head), 1u) << name;
        const std::size_t at = source.find(head);
        ASSERT_NE(at, std::string::npos) << name;
        const std::string descriptor = source.substr(at, source.find("\t\t},\r\n", at) - at);
        std::size_t from = 0;
        for (const char* line : {"// next\r\n", "// Submodule\r\n", "// Topmodule\r\n", "// element\r\n",
                                 "// surface\r\n", "// elementtab\r\n", "// Def in binary memory\r\n", "// NodeID\r\n",
                                 "\t\t\t#ifdef USE_INSTANCE_ARRAY\r\n", "// PointerArray\r\n", "// accesstab\r\n",
                                 "\t\t\t#endif // USE_INSTANCE_ARRAY\r\n"}) {
            const std::size_t found = descriptor.find(line, from);
            EXPECT_NE(found, std::string::npos) << name << ": " << line << descriptor;
            from = found == std::string::npos ? from : found;
        }
    }
    EXPECT_NE(out.read("Common.log").find("module PumpDef (2 instances):\r\n"), std::string::npos);
    // The reserve is a module pointer of two: its data array, its arrays and their rows, and no
    // descriptor of its own.
    EXPECT_NE(header.find("\r\nextern Pnt_Array Pnt_Reserve[MAXLEN_Reserve];\r\n"), std::string::npos);
    EXPECT_NE(header.find("\r\nextern short Index_Reserve;\r\n"), std::string::npos);
    for (const char* text : {"\r\nPnt_Array Pnt_Reserve[MAXLEN_Reserve];\r\n", "\r\n\r\nshort Index_Reserve = 0;\r\n",
                             "\t&Pnt_Reserve[0],\r\n", "\t&Index_Reserve,\r\n", "\tMAXLEN_Reserve,\r\n"}) {
        EXPECT_NE(source.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(occurrences(source, " QL_MROM Reserve =\r\n"), 0u);
    const std::string defines = out.read("project.io");
    EXPECT_NE(defines.find("#define MAXLEN_Reserve\t2"), std::string::npos);
    EXPECT_NE(defines.find("#define USE_INSTANCE_ARRAY\t1"), std::string::npos);
}

// A target file that cannot be made ends the compilation with its name, and nothing is written.
TEST(LumenoDumpCompile, AFileThatCannotBeWrittenIsNamedAndTheRunFails) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    std::filesystem::create_directory(out / "source.h");
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(namesUnwritten(run, "source.h")) << run.out << run.err;
    EXPECT_EQ(folderEntries(out.path()), (std::vector<std::string>{"Common.log", "source.h"}));

    out.write("file", "not a folder");
    const Outcome blocked = runDump(sample.path(), {"--compile", (out / "file" / "sub").string()});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(namesUnwritten(blocked, "module.c")) << blocked.out << blocked.err;
}

// A compilation that stops before its exports says why in its last line, not by a number.
TEST(LumenoDumpCompile, AStoppedCompilationSaysWhy) {
    const TempFolder sample;
    copySample(sample);
    std::string model = sample.read("modul.xml");
    const std::string root = "<MODUL ID=\"System\"";
    const std::size_t at = model.find(root);
    ASSERT_NE(at, std::string::npos);
    model.replace(at, root.size(), "<MODUL ID=\"Elsewhere\"");
    sample.write("modul.xml", model);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.ends_with("lumeno-dump: the design compilation stopped: the model could not be read or has no "
                                  "module definition \"System\"\n"))
        << run.err;
}

// The communication distribution follows the export: the letter and the burst groups of the
// fixture's inputs and outputs, whose copy functions compile.
TEST(LumenoDumpCompile, TheDistributionTablesFollowTheExport) {
    const TempFolder project;
    std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/com-distribution/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string header = out.read("distrib.h");
    for (const char* type : {"ComTab_a_Burstblock", "ComTab_B1_Burstblock", "ComTab_C2_Burstblock"}) {
        EXPECT_NE(header.find(std::string("} ") + type + ";\r\n"), std::string::npos) << type;
    }
    EXPECT_NE(header.find("\tcom_Pump_Temp;\r\n"), std::string::npos) << header;
    const std::string source = out.read("distrib.c");
    // Each copy reads and writes the element's own row, the first of its table.
    EXPECT_NE(source.find("\tcomtab->com_Alarm = di_test(&tab_e_di[0]);"), std::string::npos) << source;
    EXPECT_NE(source.find("\tdo_write(&tab_e_do[0],comtab->com_Horn);"), std::string::npos) << source;
    EXPECT_NE(source.find("\tcomtab->com_Pump_Temp = ai_read(&tab_e_ai[0]);"), std::string::npos) << source;
    compiles(out, "distrib.c");

    const TempFolder blocked;
    std::filesystem::create_directory(blocked / "distrib.h");
    const Outcome failed = runDump(project.path(), {"--compile", blocked.path().string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(namesUnwritten(failed, "distrib.h")) << failed.out << failed.err;
    EXPECT_FALSE(std::filesystem::exists(blocked / "distrib.c"));
}

// Code outside an independent module reaches the module's communicated element through the
// module's global structure, by the member name that the structure declares and the distribution
// copies.
TEST(LumenoDumpCompile, CodeReachesAnIndependentModulesElementByItsMember) {
    const TempFolder sample;
    copySample(sample);
    std::string model = sample.read("modul.xml");
    const std::string refill = "\t$Tank.Level = level + 1;\n";
    const std::size_t at = model.find(refill);
    ASSERT_NE(at, std::string::npos);
    model.insert(at + refill.size(), "\t$Doser.Reserve = 2;\n\tlevel = $Doser.Reserve;\n");
    sample.write("modul.xml", model);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(out.read("module.c").find("\t(Doser__Global[0].Reserve) = 2;"), std::string::npos);
    EXPECT_NE(out.read("source.h").find(" short         \tReserve;\r\n"), std::string::npos) << out.read("source.h");
    EXPECT_NE(out.read("distrib.c").find(" = Doser__Global[0].Reserve;\r\n"), std::string::npos);
    for (const char* name : {"module.c", "source.c", "distrib.c"}) {
        compiles(out, name);
    }
}

// The tree listing and the empty precompiled header are files of the compilation like the others:
// one that cannot be written is named and the run fails.
TEST(LumenoDumpCompile, AnUnwritableListingOrHeaderFailsTheRun) {
    for (const char* name : {"verteilte.txt", "stdafx.h"}) {
        const TempFolder sample;
        copySample(sample);
        const TempFolder out;
        std::filesystem::create_directory(out / name);
        const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_TRUE(namesUnwritten(run, name)) << name << run.out << run.err;
        EXPECT_EQ(out.read("Common.log").find("alles exportiert"), std::string::npos) << name;
    }
}

// A model grown to a hundred pumps, each with its supervising method and its drive and valve on
// controllers of their own, compiles as the sample does: every C file of the target.
TEST(LumenoDumpCompile, AGrownModelsSourcesCompile) {
    const TempFolder grown;
    const TempFolder out;
    const Outcome run = compileGrownModel(grown / "project", out.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"module.c", "source.c", "distrib.c"}) {
        compiles(out, name);
    }
}

// The sample's CANopen objects: an SDO parameter and a process value in transmit PDO 1 of the root
// module, with its one node. Its letter "a" and burst group B1 make the distribution tables, whose
// copies reach the independent doser's values as its global structure declares them.
TEST(LumenoDumpCompile, TheSampleWritesItsObjectDictionaryAndDistributionTables) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string dictionary = out.read("vL_OBD_APP.c");
    const std::size_t table =
        dictionary.find("t_general_od  QL_CONST\tQL_MIO\tUSR_as_ManufacturerSpecificObj[] = {\r\n");
    ASSERT_NE(table, std::string::npos) << dictionary;
    const std::size_t first = dictionary.find("\t{ 0x2001, 3, CO_READ_PERM, ", table);
    const std::size_t second = dictionary.find("\t{ 0x2100, 1, CO_READ_PERM|PDO_MAP, ", table);
    const std::size_t end = dictionary.find("\r\n\t{0xffff,0xff,0,0,0,NULL,NULL,NULL}\r\n\t};\r\n", table);
    EXPECT_LT(first, second) << dictionary;
    EXPECT_LT(second, end) << dictionary;
    EXPECT_NE(end, std::string::npos) << dictionary;
    EXPECT_NE(dictionary.find("\r\n\t{0x1a00,1,{0x21000110UL,0,0,0,0,0,0,0},NULL},"), std::string::npos) << dictionary;
    const std::size_t sdo = dictionary.find("E_CO_OBJ\tQL_CONST\tQL_MIO\ttab_SDO[] =\r\n{");
    ASSERT_NE(sdo, std::string::npos) << dictionary;
    EXPECT_NE(dictionary.find("\r\n\t{ 0x2001, 3, CO_READ_PERM, ", sdo), std::string::npos) << dictionary;
    const std::string defines = out.read("vL_OBD_APP.h");
    for (const char* line :
         {"#define NUMSDO      1 \r\n", "#define PDO_k_TXPDODIR_SIZE      1 ", "#define NUMOFNODES      1 \r\n"}) {
        EXPECT_NE(defines.find(line), std::string::npos) << line << defines;
    }
    EXPECT_TRUE(defines.ends_with("\r\n#endif // _vL_OBD_APP_\r\n")) << defines;

    const std::string header = out.read("distrib.h");
    const std::string source = out.read("distrib.c");
    for (const std::string group : {"a_Parameter", "a_Burstblock", "B1_Parameter"}) {
        const std::string type = "ComTab_" + group;
        EXPECT_NE(header.find("} " + type + ";\r\n"), std::string::npos) << type;
        for (const char* direction : {"_send", "_recv"}) {
            const std::string function = "void CopyTab_" + group + direction + "(" + type + " *comtab)";
            EXPECT_NE(header.find(function + ";\r\n"), std::string::npos) << function;
            EXPECT_NE(source.find(function + "\r\n{\r\n"), std::string::npos) << function;
        }
    }
    // The input that is not on the controller has no row: it keeps its member, and no copy reads
    // another element's row for it.
    EXPECT_NE(header.find("\tcom_coStart;\r\n"), std::string::npos) << header;
    EXPECT_EQ(source.find("com_coStart = di_test("), std::string::npos) << source;
    for (const char* name : {"vL_OBD_APP.c", "distrib.c"}) {
        compiles(out, name);
    }
}

// A settings-table entry with a CANOPEN assign string gives a root parameter its object in the
// dictionary, reached by SDO; on an analog input it is refused by name and the run fails.
TEST(LumenoDumpCompile, ACanOpenSettingsEntryReachesTheDictionaryOrIsRefused) {
    struct Case {
        const char* element;
        int exitCode;
        bool hasObject;
    };
    const std::string refused = "CANOpen only allowed for FLAG, PROC, PAR and SYS elements";
    for (const Case& c : {Case{"mode", 0, true}, Case{"Pump,Motor,Temp", 1, false}}) {
        SCOPED_TRACE(c.element);
        const TempFolder sample;
        copySample(sample);
        editModel(sample, "  <ITABLE>\n",
                  std::string("  <ITABLE>\n    <INSTANCE DID=\"90\" Name=\"") + c.element +
                      "\" AssignString=\"CANOPEN:0x2002,1,CO_READ_PERM\"/>\n");
        const TempFolder out;
        const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err << ::testing::PrintToString(run.toolLines);
        const bool reported = std::any_of(run.toolLines.begin(), run.toolLines.end(), [&](const std::string& line) {
            return line.find("ITABLE/INSTANCE/DID 90/") != std::string::npos && line.ends_with(refused);
        });
        EXPECT_EQ(reported, !c.hasObject) << ::testing::PrintToString(run.toolLines);
        if (!c.hasObject) {
            continue;
        }
        const std::string dictionary = out.read("vL_OBD_APP.c");
        const std::size_t table =
            dictionary.find("t_general_od  QL_CONST\tQL_MIO\tUSR_as_ManufacturerSpecificObj[] = {\r\n");
        const std::size_t sdo = dictionary.find("E_CO_OBJ\tQL_CONST\tQL_MIO\ttab_SDO[] =\r\n{");
        ASSERT_NE(table, std::string::npos) << dictionary;
        ASSERT_NE(sdo, std::string::npos) << dictionary;
        const std::size_t row = dictionary.find("\t{ 0x2002, 1, CO_READ_PERM, ", table);
        EXPECT_LT(row, sdo) << dictionary;
        EXPECT_NE(dictionary.find("\r\n\t{ 0x2002, 1, CO_READ_PERM, ", sdo), std::string::npos) << dictionary;
        EXPECT_NE(out.read("vL_OBD_APP.h").find("#define NUMSDO      2 \r\n"), std::string::npos);
        compiles(out, "vL_OBD_APP.c");
    }
}

} // namespace
