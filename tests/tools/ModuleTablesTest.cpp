// The module C tables that the controller export writes for each module instance: structure types
// in module.h, descriptors in source.c, getModul functions of arrays, module pointers' arrays and
// the NodeIDs; what lumeno-dump --compile writes compiles against the run-time stand-ins.

#include "support/StructOffsets.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string fixture = std::string(FIXTURES_DIR) + "/module-tables";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A text of the fixture's model and what replaces it (once).
struct Edit {
    std::string from;
    std::string to;
};

void writeModel(const TempFolder& project, const std::vector<Edit>& edits) {
    std::string model = readFile(fixture + "/modul.xml");
    for (const Edit& edit : edits) {
        const std::size_t at = model.find(edit.from);
        ASSERT_NE(at, std::string::npos) << edit.from;
        model.replace(at, edit.from.size(), edit.to);
    }
    project.write("modul.xml", model);
}

void compiles(const TempFolder& out, const std::string& name) {
    const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(), "-I",
                                                 std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(),
                                                 "-o", (out.path().parent_path() / "x.o").string()});
    EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
}

// The descriptor of the module `name` in source.c, from its head to its closing brace.
std::string descriptor(const std::string& source, const std::string& name) {
    const std::regex head("\tQL_CONST CModul\\w+ QL_MROM " + name + " =\r\n");
    std::smatch match;
    if (!std::regex_search(source, match, head)) {
        return "no descriptor of " + name;
    }
    const std::size_t start = static_cast<std::size_t>(match.position(0));
    return source.substr(start, source.find("\r\n\t};\r\n", start) + 6 - start);
}

// module.h from its section of the modules' definitions on, without the banner's date.
std::string modulDefinitions(const std::string& header) {
    const std::size_t at = header.find(" * Definitions of modules");
    return at == std::string::npos ? header : header.substr(at);
}

class ModuleTables : public ::testing::Test {
protected:
    // Compiles the fixture, with one text changed, into `out`.
    void compile(const std::string& from = "", const std::string& to = "") {
        compileEdited(from.empty() ? std::vector<Edit>{} : std::vector<Edit>{{from, to}});
    }
    void compileEdited(const std::vector<Edit>& edits) {
        writeModel(project, edits);
        run = runDump(project.path(), {"--compile", out.path().string()});
        // The plant has the display that the embedded HMI's links ask for: a compilation with an
        // error would write no file.
        for (const std::string& line : run.toolLines) {
            EXPECT_FALSE(line.starts_with("[COMMON]\t")) << line;
        }
        EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
        header = out.read("module.h");
        source = out.read("source.c");
    }

    TempFolder project;
    TempFolder out;
    Outcome run;
    std::string header;
    std::string source;
};

TEST_F(ModuleTables, TheFixturesStructuresAndDescriptorsMatchTheGoldenFilesAndCompile) {
    compile();
    EXPECT_EQ(modulDefinitions(header), readFile(fixture + "/module.h.golden"));
    std::string descriptors;
    for (const char* name : {"Solo", "Line", "Line2", "Line3", "Pump", "Doser", "Node_Unit", "Node_Store",
                             "Node", "Other", "Root"}) {
        descriptors += descriptor(source, name);
    }
    EXPECT_EQ(descriptors, readFile(fixture + "/source.c.golden"));
    for (const char* name : {"module.c", "source.c"}) {
        compiles(out, name);
    }
}

TEST_F(ModuleTables, EachInstanceHasItsDefineAndEachDefinitionItsStructureOnce) {
    compile();
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {"\r\n// Module SoloDef\r\n", 1},
        {"\r\n#define\tMODUL_SOLODEF\t1\r\n", 1},
        {"\r\nstruct S_ModulSoloDef\r\n\t{\r\n\t\tCModul _pMod;\r\n\t};\r\n", 1},
        {"\r\ntypedef struct S_ModulSoloDef CModulSoloDef;\r\n", 1},
        {"\r\n#define\tMINST_SOLO\t1\r\n", 1},
        {"\r\n#define\tMINST_OTHER\t1\r\n", 1},
        {"\r\n#define\tMINST_LINE3\t1\r\n", 1},
        {"\r\n#define\tMODUL_LINEDEF\t1\r\n", 1},
        {"\r\nCModul QL_MROM* getModulLine(short ind);\r\n", 1},
        {"\r\nextern Pnt_Array Pnt_Spare[MAXLEN_Spare];\r\n", 1},
        {"\r\nextern short Index_Spare;\r\n", 1},
        {"\t\tunsigned short Flow_idxSDO;\r\n\t\tshort Flow_subidxSDO;\r\n", 2},
        // A virtual module writes nothing.
        {"GHOST", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(occurrences(header, c.text), c.count) << c.text;
    }
    EXPECT_NE(source.find("\r\nCModul QL_MROM* getModulLine(short ind)\r\n{\r\n\tswitch(ind)\r\n\t{\r\n"
                          "\tcase 0: return \t(struct S_Modul QL_MROM *)&Line;\r\n"
                          "\tcase 1: return \t(struct S_Modul QL_MROM *)&Line2;\r\n"
                          "\tcase 2: return \t(struct S_Modul QL_MROM *)&Line3;\r\n\tdefault:\r\n"),
              std::string::npos);
    EXPECT_EQ(occurrences(source, "getModulLine2"), 0u);
}

TEST_F(ModuleTables, NodeIdsFollowTheControllerIds) {
    compile();
    struct Case {
        std::string module;
        std::string nodeId;
    };
    const Case cases[] = {
        {"Solo", "0"}, {"Other", "7"}, {"Node", "3"}, {"Node_Unit", "0x203"}, {"Node_Store", "0x2ff"}};
    for (const Case& c : cases) {
        EXPECT_NE(descriptor(source, c.module).find("\t\t\t" + c.nodeId + ",// NodeID\r\n"), std::string::npos)
            << c.module << "\n"
            << descriptor(source, c.module);
    }
}

// The module pointer's own data array takes its C name, so it gets no descriptor of that name;
// nothing below it is written.
TEST_F(ModuleTables, AModulePointerGetsItsArraysAndNoSubModules) {
    compile();
    EXPECT_EQ(descriptor(source, "Spare"), "no descriptor of Spare");
    EXPECT_EQ(descriptor(source, "Spare_Valve"), "no descriptor of Spare_Valve");
    EXPECT_EQ(occurrences(header, "MINST_SPARE_VALVE"), 0u);
    EXPECT_NE(header.find("extern void\t*QL_MRAM Spare[4];"), std::string::npos);
    EXPECT_NE(source.find("\r\nPnt_Array Pnt_Spare[MAXLEN_Spare];\r\n"), std::string::npos);
    EXPECT_NE(source.find("\r\n\r\nshort Index_Spare = 0;\r\n"), std::string::npos);
    for (const char* row : {"\t&Pnt_Spare[0],\r\n", "\t&Index_Spare,\r\n", "\tMAXLEN_Spare,\r\n"}) {
        EXPECT_NE(source.find(row), std::string::npos) << row;
    }
    const std::string defines = out.read("project.io");
    EXPECT_NE(defines.find("#define MAXLEN_Spare\t4"), std::string::npos) << defines;
    EXPECT_NE(defines.find("#define USE_INSTANCE_ARRAY\t1"), std::string::npos);
}

// The stand-in instance of a base definition is no module of the controller: it has no descriptor,
// and nothing links to it or to the sub-modules it was made without.
TEST_F(ModuleTables, ABaseInstanceLinksNoSubModules) {
    compile("<ELEMENT DID=\"41\"", "<SUBMODUL DID=\"42\" Name=\"Valve\" ID=\"SoloDef\" SmType=\"0\"/>\n"
                                   "      <ELEMENT DID=\"41\"");
    EXPECT_EQ(source.find("V_PumpDe"), std::string::npos) << source;
    EXPECT_NE(header.find("#define\tMINST_V_PUMPDEF\t1\r\n"), std::string::npos);
    EXPECT_NE(descriptor(source, "Pump").find("(struct S_Modul QL_MROM *)&Pump_Valve,// Submodule\r\n"),
              std::string::npos);
    for (const char* name : {"module.c", "source.c"}) {
        compiles(out, name);
    }
}

// A global-data module's elements are reached through its table, by the module's number.
TEST_F(ModuleTables, AGlobalDataModuleGetsItsElementTableAndNumber) {
    compile();
    EXPECT_NE(header.find("#define\tUNBESTIMMT_Node_Store\t0\r\n"), std::string::npos);
    for (const char* text :
         {"\t(struct S_Modul QL_MROM *)&Node_Store,// 0\r\n",
          "\r\nQL_MROM CElement * QL_MROM Elemente_Store[] = {\r\n\t(CElement*)&Node_Store_Stock,//  0\r\n};\r\n",
          "\t&Elemente_Store[0],\r\n"}) {
        EXPECT_NE(source.find(text), std::string::npos) << text;
    }
}

TEST_F(ModuleTables, WithoutTheEmbeddedHmiTheLinksToTheControllerDataAreNull) {
    compile("EH=1", "EH=0");
    const std::string solo = descriptor(source, "Solo");
    for (const char* line : {"\t\t\tNULL,// surface\r\n", "\t\t\t(long (*)(short))NULL,// elementtab\r\n",
                             "\t\t\t(DModul QL_MBIN *)NULL,// def\r\n", "\t\t\tNULL,// accesstab\r\n"}) {
        EXPECT_NE(solo.find(line), std::string::npos) << line << solo;
    }
    // The module inside the independent one has no descriptor, and nothing links to it.
    EXPECT_EQ(descriptor(source, "Node_Unit"), "no descriptor of Node_Unit");
    EXPECT_EQ(descriptor(source, "Node").find("&Node_Unit"), std::string::npos) << descriptor(source, "Node");
    for (const char* name : {"module.c", "source.c"}) {
        compiles(out, name);
    }
}

TEST_F(ModuleTables, TheLogCountsTheInstancesOfEachDefinition) {
    compile();
    // Each export of a target logs its counts: the root's comes first.
    const std::string log = out.read("Common.log");
    const std::string root = log.substr(0, log.find("Ctr-Export Root beendet"));
    EXPECT_NE(root.find("module LineDef (3 instances):\r\n#SM: 0, #Signal: 0, #CFunc: 0\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(occurrences(root, "module SoloDef ("), 1u) << log;
}

// An array of 5000 instances is walked along its sibling chain, not nested.
TEST_F(ModuleTables, ALargeArrayIsWrittenWhole) {
    compile("Name=\"Line[3]\"", "Name=\"Line[5000]\"");
    EXPECT_NE(source.find("\tcase 4999: return \t(struct S_Modul QL_MROM *)&Line5000;\r\n"), std::string::npos);
    // Each instance and its valve.
    EXPECT_EQ(occurrences(header, "\r\n#define\tMINST_LINE"), 10000u);
    EXPECT_EQ(occurrences(header, "\r\n#define\tMINST_LINE5000_VALVE\t1\r\n"), 1u);
}

const std::string lastSubModul = "<SUBMODUL DID=\"18\" Name=\"Ghost\" ID=\"GhostDef\" SmType=\"0\"/>";

// Further module pointers standing for the spare definition, after the fixture's one.
Edit morePointers(int count) {
    std::string lines = lastSubModul;
    for (int i = 2; i <= count + 1; ++i) {
        lines += "\n<SUBMODUL DID=\"" + std::to_string(180 + i) + "\" Name=\"Spare" + std::to_string(i) +
                 "[2]\" ID=\"SpareDef\" SmType=\"3\"/>";
    }
    return {lastSubModul, lines};
}

// Elements enter the embedded databases that their D marks select, under their module's own
// access number; the copies behind a pointer enter none. A definition that module pointers stand
// for and an instance uses as well is a model error (182): the compilation names it and leaves the
// files of the last one. The instance tables grow with the module pointers.
TEST_F(ModuleTables, DatabaseRowsAndInstanceTablesFollowTheModulePointers) {
    const Edit lineInDatabase2{"<ELEMENT DID=\"31\" Name=\"Level\" ID=\"TLevel\" AssignType=\"PAR\"/>",
                               "<ELEMENT DID=\"31\" Name=\"Level\" ID=\"TLevel\" AssignType=\"PAR\" CF=\"D2\"/>"};
    const Edit spareInDatabase1{"<ELEMENT DID=\"36\" Name=\"Level\" ID=\"TLevel\" AssignType=\"PAR\"/>",
                                "<ELEMENT DID=\"36\" Name=\"Level\" ID=\"TLevel\" AssignType=\"PAR\" CF=\"D1\"/>"};
    const Edit spareInstance{lastSubModul,
                             lastSubModul + "\n<SUBMODUL DID=\"19\" Name=\"Stock\" ID=\"SpareDef\" SmType=\"0\"/>"};
    struct Case {
        std::string name;
        std::vector<Edit> edits;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        const char* refused = nullptr; // the model error that the compilation names
    };
    const std::string row = "\t\t{(CElement QL_MROM*)&";
    const char* sharedDefinition = "Modul-ID SpareDef wird von bestimmten und unbestimmten Modulen verwendet";
    const Case cases[] = {
        {"no pointer: access number 0",
         {lineInDatabase2},
         {row + "Line_Level, 2, 0},\r\n", row + "Line2_Level, 2, 0},\r\n", row + "Line3_Level, 2, 0},\r\n"},
         {"_Level, 2, 1}"}},
        {"one pointer and an instance of its definition", {spareInDatabase1, spareInstance}, {}, {}, sharedDefinition},
        {"two pointers and an instance of their definition",
         {spareInDatabase1, spareInstance, morePointers(1)},
         {},
         {},
         sharedDefinition},
        {"one pointer: its own copy enters nothing", {spareInDatabase1}, {}, {"Spare_Level, 1,"}},
        {"one pointer: the declared five rows",
         {},
         {"InstArray_MaxLen[5] = {\r\n", "InstArray_Module[5] = {\r\n", "InstArray_Indizes[5] = {\r\n"},
         {}},
        {"five pointers: six rows",
         {morePointers(4)},
         {"InstArray_MaxLen[6] = {\r\n", "InstArray_Module[6] = {\r\n", "InstArray_Indizes[6] = {\r\n",
          "\t&Pnt_Spare5[0],\r\n"},
         {"[5] = {"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            const std::string before = out.read("source.c");
            writeModel(project, c.edits);
            const Outcome refused = runDump(project.path(), {"--compile", out.path().string()});
            EXPECT_NE(refused.exitCode, 0);
            EXPECT_TRUE(std::any_of(refused.toolLines.begin(), refused.toolLines.end(), [&](const std::string& line) {
                return line.find(c.refused) != std::string::npos;
            })) << refused.out;
            EXPECT_EQ(out.read("source.c"), before);
            continue;
        }
        compileEdited(c.edits);
        const std::string files = header + source;
        for (const std::string& text : c.present) {
            EXPECT_NE(files.find(text), std::string::npos) << text;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(files.find(text), std::string::npos) << text;
        }
        compiles(out, "source.c");
    }
}

// A global-data module of a derived definition: the members its definition takes over from the base
// head its GLOBAL_ struct from offset 0, its own follow, though its own are declared first; the
// offsets are the controller compiler's.
TEST_F(ModuleTables, ADerivedGlobalStructHoldsTheBasesMembersFirst) {
    compileEdited({{"<MODUL DID=\"90\" ID=\"StoreDef\" Info=\"Store\">",
                    "<MODUL DID=\"95\" ID=\"StockBase\" Info=\"Stock base\">\n"
                    "      <ELEMENT DID=\"96\" Name=\"Reserve\" ID=\"TLevel\" AssignType=\"PAR\"/>\n"
                    "    </MODUL>\n"
                    "    <MODUL DID=\"90\" ID=\"StoreDef\" Info=\"Store\" BASEMODULES=\"StockBase\">"}});
    const std::string structs = out.read("source.h");
    std::vector<structoffsets::Member> members;
    std::string order;
    for (const structoffsets::Member& member : structoffsets::commentedMembers(structs)) {
        if (member.structName == "GLOBAL_StoreDef") {
            members.push_back(member);
            order += member.member + " " + std::to_string(member.offset) + "\n";
        }
    }
    EXPECT_EQ(order, "Node_Reserve 0\nNode_Stock 2\n") << structs;
    const structoffsets::Outcome check =
        structoffsets::checkOffsets(out.path(), 2, std::string(FIXTURES_DIR) + "/target-runtime", members);
    EXPECT_TRUE(check.built) << check.output;
    EXPECT_EQ(check.exitCode, 0) << check.output << structs;
    compiles(out, "source.c");
}

} // namespace
