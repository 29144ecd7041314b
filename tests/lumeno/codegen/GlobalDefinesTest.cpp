#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/GlobalDefines.h"

#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GlobalDefines : public RunTest {};

// The data of the define of that name; "-" when there is none.
std::string dataOf(const std::string& name) {
    const Define* define = Define::find(name);
    return define ? define->data : "-";
}

// Where in the text the line begins; npos when it is not there.
std::size_t lineAt(const std::string& text, const std::string& line) {
    return text.find(line);
}

// The final defines come out newest first, each in its file: the guarded IO defines in their
// #ifndef, the option-header ones in qlnum.h's body, the model's older ones behind them.
TEST_F(GlobalDefines, TheFinalDefinesAreWrittenNewestFirstInTheirFiles) {
    addDefine(Define("PUMP_COUNT", "2", "", true));
    addDefine(Define("BLINK_TYPE", "1", "", false));
    GlobalDefineInputs in;
    in.maxDisplayNumber = 0;
    addGlobalDefines(in);
    const DefineLines lines = writeDefineList(true, "");

    const std::size_t remanent = lineAt(lines.projectIo, "#define REMANENT_LEN\t8\r\n");
    const std::size_t screens = lineAt(lines.projectIo, "#define ANZ_SCREENS\t1\r\n");
    const std::size_t aip = lineAt(lines.projectIo, "#define AIP_LEN\t2\r\n");
    const std::size_t io = lineAt(lines.projectIo, "#ifndef MEM_IO\r\n\t#define MEM_IO\t(AIP_LEN + AOP_LEN + CNTP_LEN)\r\n"
                                                   "#endif\r\n");
    ASSERT_NE(remanent, std::string::npos) << lines.projectIo;
    ASSERT_NE(io, std::string::npos) << lines.projectIo;
    EXPECT_LT(aip, io);
    EXPECT_LT(io, screens);
    EXPECT_LT(screens, remanent);
    EXPECT_LT(remanent, lineAt(lines.projectIo, "#define BLINK_TYPE\t1\r\n"));
    EXPECT_EQ(lines.projectIo.find("#define ALIGNMENT"), std::string::npos);
    EXPECT_EQ(lines.optionHeader, "#define ALIGNMENT\t2\r\n#define HELPAVAILABLE\t1\r\n#define BINARYALIGNMENT\t2\r\n"
                                  "#define MAX_CTR_TEXT_LEN\t1\r\n#define PUMP_COUNT\t2\r\n");
    EXPECT_NE(lines.projectIo.find("#define MAXANZVIS\t0 // Maximal number of visualizers over all surfaces\r\n"),
              std::string::npos);
    EXPECT_TRUE(lines.projectTio.empty());
}

// Each entry follows its rule and its condition.
TEST_F(GlobalDefines, EachEntryFollowsItsRule) {
    struct Case {
        const char* what;
        void (*change)(GlobalDefineInputs&);
        const char* name;
        const char* data;
    };
    const Case cases[] = {
        {"no remanent bytes", [](GlobalDefineInputs& in) { in.remanentOffset = 0; }, "REMANENT_LEN", "1"},
        {"no remanent offset", [](GlobalDefineInputs& in) { in.remanentOffset = 0; }, "REMANENT_OFF", "1"},
        {"timers add", [](GlobalDefineInputs& in) { in.timerRemanentOffset = 4; }, "REMANENT_LEN", "12"},
        {"UC 1", [](GlobalDefineInputs& in) { in.unicode = 1; }, "QL_USE_UNICODE", "1"},
        {"UC 1, no UTF-8", [](GlobalDefineInputs& in) { in.unicode = 1; }, "QL_USE_UTF8", "-"},
        {"UC 2", [](GlobalDefineInputs& in) { in.unicode = 2; }, "QL_USE_UTF8", "1"},
        {"UC 2, no UTF-16", [](GlobalDefineInputs& in) { in.unicode = 2; }, "QL_USE_UNICODE", "-"},
        {"UC 0", [](GlobalDefineInputs&) {}, "QL_USE_UNICODE", "-"},
        {"no displays", [](GlobalDefineInputs&) {}, "ANZ_SCREENS", "0"},
        {"displays 1 and 3", [](GlobalDefineInputs& in) { in.maxDisplayNumber = 3; }, "ANZ_SCREENS", "4"},
        {"17 objects", [](GlobalDefineInputs& in) { in.maxObjects = 17; }, "MAXANZVIS_ARRAYLEN",
         "3 // Length of bitarray in bytes"},
        {"SM 12 in decimal", [](GlobalDefineInputs& in) { in.saveMenuPosition = 12; }, "SAVEMENUPOS", "12"},
        {"AL 16 in decimal", [](GlobalDefineInputs& in) { in.alignment = 16; }, "ALIGNMENT", "16"},
        {"rounded to AL", [](GlobalDefineInputs& in) { in.paramImageSize = 13; in.alignment = 4; }, "MEM_PAR_LEN",
         "16"},
        {"masks not 0", [](GlobalDefineInputs& in) { in.languageMasks[2] = "6"; }, "LANG_ENABLE2", "6"},
        {"masks 0", [](GlobalDefineInputs&) {}, "LANG_ENABLE", "-"},
        {"counters", [](GlobalDefineInputs& in) { in.counters = 3; }, "CNTP_LEN", "16"},
        {"gamma", [](GlobalDefineInputs& in) { in.gammaCount = 2; }, "QL_GAMMA", "0x8000"},
        {"EM 0", [](GlobalDefineInputs& in) { in.eepromMessage = 0; }, "QL_NO_EEPROM_MESSAGE", "1"},
        {"no database", [](GlobalDefineInputs&) {}, "QL_NUM_DB_ELEMS", "-"},
        {"longest text", [](GlobalDefineInputs& in) { in.longestCtrText = 20; }, "MAX_CTR_TEXT_LEN", "21"},
        {"no text table", [](GlobalDefineInputs&) {}, "MAX_CTR_TEXT_LEN", "1"},
        {"layer without DISP_GRA", [](GlobalDefineInputs& in) { in.displayBitsPerPixel = 4; }, "QL_LAYER", "-"},
    };
    for (const Case& c : cases) {
        runDefineList().clear();
        GlobalDefineInputs in;
        c.change(in);
        addGlobalDefines(in);
        EXPECT_EQ(dataOf(c.name), c.data) << c.what;
    }
}

// The define list outlives a target: a later target without gamma elements keeps QL_GAMMA, whose
// tables it guards, but its count of gamma rows is its own.
TEST_F(GlobalDefines, AGammaCountIsTheTargetsOwn) {
    GlobalDefineInputs first;
    first.gammaCount = 3;
    addGlobalDefines(first);
    EXPECT_EQ(dataOf("QL_GAMMA_COUNT"), "3");
    addGlobalDefines(GlobalDefineInputs{});
    EXPECT_EQ(dataOf("QL_GAMMA"), "0x8000");
    EXPECT_EQ(dataOf("QL_GAMMA_COUNT"), "0");
}

// What the model defined first stays: add-if-missing leaves its data, add-or-replace its flags.
TEST_F(GlobalDefines, TheModelsOwnDefinesKeepWhatTheRuleKeeps) {
    addDefine(Define("BINARYALIGNMENT", "8", "", false));
    addDefine(Define("REMANENT_LEN", "99", "", true));
    addDefine(Define("DISP_GRA", "1", "", false));
    GlobalDefineInputs in;
    in.binaryAlignment = 4;
    in.displayBitsPerPixel = 2;
    addGlobalDefines(in);
    EXPECT_EQ(dataOf("BINARYALIGNMENT"), "8");
    EXPECT_EQ(dataOf("REMANENT_LEN"), "8");
    EXPECT_EQ(dataOf("QL_LAYER"), "1");
    const DefineLines lines = writeDefineList(true, "");
    EXPECT_NE(lines.optionHeader.find("#define REMANENT_LEN\t8\r\n"), std::string::npos) << lines.optionHeader;
    EXPECT_NE(lines.projectIo.find("#define BINARYALIGNMENT\t8\r\n"), std::string::npos) << lines.projectIo;
}

// Without the embedded HMI the debugging switches are refused; the runtime objects' variables go
// to project.tio with their extern line; the abort key always lands in the option header.
TEST_F(GlobalDefines, TheWriterPlacesEachDefineByItsKind) {
    addDefine(Define("DIAG_ON", "1", "", true));
    addDefine(Define("___DEBUG___", "1", "", false));
    addDefine(Define("QL_SEMA", "SemA, SemB", "", false));
    addDefine(Define("T_KEY_ABORT", "27", "", false));
    const DefineLines off = writeDefineList(false, "settings");
    EXPECT_TRUE(lineSink->toolLines.size() >= 1);
    EXPECT_NE(lineSink->toolLines.back().find("EH=0 => \" DIAG_ON, ___DEBUG___ \" not possible"), std::string::npos);
    EXPECT_EQ(off.optionHeader, "#define T_KEY_ABORT\t27\r\n");
    EXPECT_EQ(off.projectIo, "extern QL_SEMA\tSemA, SemB;\r\n");
    EXPECT_EQ(off.projectTio, "QL_SEMA\tSemA, SemB;\r\n");
    const DefineLines on = writeDefineList(true, "settings");
    EXPECT_EQ(on.optionHeader, "#define T_KEY_ABORT\t27\r\n#define DIAG_ON\t1\r\n");
    EXPECT_EQ(on.projectIo, "extern QL_SEMA\tSemA, SemB;\r\n#define ___DEBUG___\t1\r\n");
}

} // namespace
