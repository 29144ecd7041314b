// The GLOBAL_ structs of module definitions, their SDO_ companions, the instance arrays of
// independent modules, module pointers and the extern lines of the module records.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Drives CodeWriter by hand through the declaration of module structs and compares the section
// texts and the written files. A struct usually goes through one sequence: name and struct mode
// are set, beginGlobalStruct and startGlobalStructOffsets open it, declare calls add members,
// endGlobalStruct writes it, and writeModulInstances then declares the arrays. emitTank packs this
// sequence for one independent instance, and independent supplies its facts. Tests that look only
// at sections can build a CodeWriter directly, while those that read files use openWriter and let
// the writer end first.
class GlobalStructs : public targetfiles::TargetFilesTest {
protected:
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
    static CodeWriter::ModulInstance independent(int32_t index, std::string* rows) {
        CodeWriter::ModulInstance facts;
        facts.independent = true;
        facts.inIndependent = true;
        facts.instanceIndex = index;
        facts.cName = "Root_Tank_" + std::to_string(index);
        // The id is one above the index; it becomes the first value, NodeID, of the instance's row
        // in the SDO array, so index 0 gives 1.
        facts.ctrId = std::to_string(index + 1);
        facts.sdoRows = rows;
        return facts;
    }
    // One instance of the independent definition TankDef as module emission declares it.
    static void emitTank(CodeWriter& writer, int32_t index, std::string* rows, bool sdo) {
        Modul tank("Tank", nullptr);
        writer.setCurrentModul(&tank, false, true);
        writer.setGlobalStructName("Tank");
        writer.setGlobalStructMode(true);
        writer.beginGlobalStruct();
        writer.startGlobalStructOffsets(0);
        writer.declareParam("Level", 2, 1);
        if (sdo) {
            writer.addSdoMember("\tunsigned short Level_idxSDO;\r\n\tshort Level_subidxSDO;\r\n");
        }
        writer.setGlobalStructMode(false);
        // Both instances declare the same members, but the struct is closed just once, for index
        // 0, so GLOBAL_TankDef gets a single typedef.
        if (index == 0) {
            writer.endGlobalStruct("TankDef");
        }
        // The 2 is the number of instances: it sizes both arrays, and index 1 is therefore the
        // last one, which completes the SDO array.
        writer.writeModulInstances(independent(index, rows), "TankDef", "Root_Tank__Global", 2);
    }
};

TEST_F(GlobalStructs, TwoIndependentInstancesShareOneStructOneArrayAndOneSdoArray) {
    std::string rows[2] = {"\t\t\t8192,\r\n\t\t\t1,\r\n", "\t\t\t8193,\r\n\t\t\t1,\r\n"};
    {
        const auto writer = openWriter(CodeWriter::Format{});
        emitTank(*writer, 0, &rows[0], true);
        // The SDO array is closed by the last instance only.
        EXPECT_EQ(count(writer->sections().modulDef, "SDO_"), 0u);
        // The first instance's rows are already taken over although no SDO text is out yet, so the
        // writer has to keep them until index 1 arrives.
        EXPECT_EQ(rows[0], "");
        emitTank(*writer, 1, &rows[1], true);
        EXPECT_EQ(rows[1], "");
        // In each row the id comes first and the instance's own rows follow: 1, 8192, 1 for index
        // 0 and 2, 8193, 1 for index 1, in the order of the SDO_TankDef members.
        EXPECT_EQ(writer->sections().modulDef,
                  "\r\n\tGLOBAL_TankDef Root_Tank__Global[2];\r\n\r\n"
                  "\r\n\tSDO_TankDef Root_Tank__SDO[2] =\r\n\t{\r\n"
                  "\t\t{\r\n\t\t\t1,\r\n\t\t\t8192,\r\n\t\t\t1,\r\n\t\t},\r\n"
                  "\t\t{\r\n\t\t\t2,\r\n\t\t\t8193,\r\n\t\t\t1,\r\n\t\t},\r\n\t};\r\n\r\n");
        EXPECT_EQ(writer->sections().modulDefinitions, "\r\nextern QL_CONST CModulTankDef QL_MROM Root_Tank_0;\r\n"
                                                       "\r\nextern QL_CONST CModulTankDef QL_MROM Root_Tank_1;\r\n");
        // The Modul that was current was a local of emitTank and no longer exists, so it is
        // cleared before the writer finishes its files.
        writer->setCurrentModul(nullptr, false);
    }
    const std::string sourceH = file("source.h");
    const std::string structs = "typedef struct {\r\n" + CodeWriter::offsetComment(0) +
                                "short         \tLevel;\r\n} GLOBAL_TankDef;\r\n\r\n"
                                "typedef struct {\r\n\tshort NodeID;\r\n\tunsigned short Level_idxSDO;\r\n"
                                "\tshort Level_subidxSDO;\r\n} SDO_TankDef;\r\n\r\n"
                                "\r\nextern GLOBAL_TankDef Root_Tank__Global[2];\r\n\r\n"
                                "extern SDO_TankDef Root_Tank__SDO[2];\r\n\r\n#define NUM_IO_BYTES";
    // The search text runs from the include to NUM_IO_BYTES without a break, which fixes the place
    // of the structs and lets nothing else in between.
    EXPECT_NE(sourceH.find("#include \"qlnum.h\"\r\nQL_PACK_BEGIN\r\n\r\n" + structs), std::string::npos) << sourceH;
    EXPECT_EQ(count(sourceH, "} GLOBAL_"), 1u);
    EXPECT_EQ(count(file("source.c"), "Root_Tank__Global[2];"), 1u);
}

TEST_F(GlobalStructs, WithoutSdoMembersOrRowsThereIsNoSdoStructOrArray) {
    {
        const auto writer = openWriter(CodeWriter::Format{});
        std::string rows[2];
        emitTank(*writer, 0, &rows[0], false);
        emitTank(*writer, 1, &rows[1], false);
        // Neither SDO members nor rows were given, so not even the array's opening may appear
        // after the last instance.
        EXPECT_EQ(count(writer->sections().modulDef, "SDO"), 0u);
        writer->setCurrentModul(nullptr, false);
    }
    EXPECT_EQ(count(file("source.h"), "SDO"), 0u);
    EXPECT_EQ(count(file("source.h"), "} GLOBAL_TankDef;"), 1u);
}

// A module pointer declares only its pointer array; a module below one that is no pointer itself
// declares nothing here.
TEST_F(GlobalStructs, ModulePointersDeclareOnlyTheirPointerArrays) {
    CodeWriter writer(CodeWriter::Format{});
    CodeWriter::ModulInstance pointer;
    pointer.underModulPointer = true;
    pointer.modulPointer = true;
    // Set although no GLOBAL_ array is expected: being a module pointer takes precedence over
    // being independent.
    pointer.independent = true;
    pointer.cName = "Root_Ptr";
    writer.writeModulInstances(pointer, "PumpDef", "Root_Ptr", 3);
    EXPECT_EQ(writer.sections().modulDefinitions, "extern void\t*QL_MRAM Root_Ptr[3];\r\n\r\n");
    EXPECT_EQ(writer.sections().modulDef, "void\t*QL_MRAM Root_Ptr[3];\r\n\r\n");
    // The module is still below the pointer but no longer one itself, so both sections must stay
    // exactly as the previous call left them.
    pointer.modulPointer = false;
    writer.writeModulInstances(pointer, "PumpDef", "Root_Ptr_Pump", 1);
    EXPECT_EQ(writer.sections().modulDefinitions, "extern void\t*QL_MRAM Root_Ptr[3];\r\n\r\n");
    EXPECT_EQ(writer.sections().modulDef, "void\t*QL_MRAM Root_Ptr[3];\r\n\r\n");
}

// The module record's extern line needs the embedded HMI, or a module outside independent ones.
TEST_F(GlobalStructs, TheModuleRecordIsExternWithTheEmbeddedHmiOrOutsideIndependentModules) {
    struct Case {
        bool embeddedHmi;
        bool inIndependent;
        bool written;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{false, false, true}}) {
        CodeWriter::Format format;
        format.embeddedHmi = c.embeddedHmi;
        CodeWriter writer(format);
        CodeWriter::ModulInstance modul;
        modul.inIndependent = c.inIndependent;
        modul.cName = "Root_Pump";
        writer.writeModulInstances(modul, "PumpDef", "Root_Pump", 1);
        EXPECT_EQ(writer.sections().modulDefinitions,
                  c.written ? "\r\nextern QL_CONST CModulPumpDef QL_MROM Root_Pump;\r\n" : "")
            << c.embeddedHmi << c.inIndependent;
        EXPECT_EQ(writer.sections().modulDef, "");
    }
}

// With a RAM section size the instance array and the SDO array stand in sections of their own.
TEST_F(GlobalStructs, ARamSectionSizeBracketsTheArrays) {
    for (const int32_t size : {0, 4096}) {
        CodeWriter::Format format;
        format.dataSegmentSize = size;
        CodeWriter writer(format);
        std::string rows[2] = {"\t\t\t8192,\r\n", "\t\t\t8193,\r\n"};
        emitTank(writer, 0, &rows[0], true);
        emitTank(writer, 1, &rows[1], true);
        const std::string& code = writer.sections().modulDef;
        if (size == 0) {
            EXPECT_EQ(count(code, "#PRAGMA"), 0u) << code;
        } else {
            const std::string begin = "\r\n#ifdef ___CTR___\r\n#PRAGMAUDATA(1)\r\n#endif\r\n";
            const std::string end = "\r\n#ifdef ___CTR___\r\n#PRAGMAUDATAEND\r\n#endif\r\n";
            // The end marker is followed at once by a new begin marker, so the two arrays do not
            // share a section.
            EXPECT_TRUE(code.starts_with(begin + "\r\n\tGLOBAL_TankDef Root_Tank__Global[2];\r\n\r\n" + end + begin +
                                         "\r\n\tSDO_TankDef Root_Tank__SDO[2] =\r\n"))
                << code;
            EXPECT_TRUE(code.ends_with("\t};\r\n\r\n" + end)) << code;
        }
    }
}

// With the head part on, the members of elements with placement 0 come first, from offset 0, and
// the others behind them from the start given, whatever the order they came in; a head part that
// ends before that start is filled up to it, so that the main part lies at its offsets.
TEST_F(GlobalStructs, TheHeadPartComesFirst) {
    {
        const auto writer = openWriter(CodeWriter::Format{});
        // The Pump name with its underscore is stripped from member names, so Pump_Main1 is
        // expected as Main1 in the struct.
        writer->setGlobalStructName("Pump");
        writer->setGlobalStructMode(true);
        writer->beginGlobalStruct();
        // The main part is promised offset 6. The two head members of 2 bytes fill 0 to 3, so
        // _baseGap covers the 2 bytes 4 and 5, and the main members lie at 6, 8 and 10.
        writer->startGlobalStructOffsets(6);
        writer->setGlobalStructHeadPart(true);
        struct Member {
            const char* name;
            int16_t placement;
        };
        // Main and head members alternate, so plain arrival order would give a wrong struct.
        // Placements 1 and 2 both count as main.
        for (const Member m :
             {Member{"Pump_Main1", 1}, Member{"Pump_Head1", 0}, Member{"Pump_Main2", 2}, Member{"Pump_Head2", 0}}) {
            writer->setElementPlacement(m.placement);
            writer->declareProc(m.name, 2, 1);
        }
        // With the head part off, placement 0 no longer sends a member to the front: Main3 goes
        // behind Main2.
        writer->setGlobalStructHeadPart(false);
        writer->setElementPlacement(0);
        writer->declareProc("Pump_Main3", 4, 1);
        // This is the offset where Main3 starts, not the one behind its 4 bytes, which would be
        // 14.
        EXPECT_EQ(writer->takeMemberOffset(), 10);
        writer->setGlobalStructMode(false);
        writer->endGlobalStruct("PumpDef");
        EXPECT_EQ(writer->sections().globalHead, "");
        EXPECT_EQ(writer->sections().globalMain, "");
    }
    const std::string type = "short         \t";
    const std::string expected = "typedef struct {\r\n" + CodeWriter::offsetComment(0) + type + "Head1;\r\n" +
                                 CodeWriter::offsetComment(2) + type + "Head2;\r\n" + CodeWriter::offsetComment(4) +
                                 "signed char   \t_baseGap[2];\r\n" + CodeWriter::offsetComment(6) + type +
                                 "Main1;\r\n" + CodeWriter::offsetComment(8) + type + "Main2;\r\n" +
                                 CodeWriter::offsetComment(10) + "IMG_long      \tMain3;\r\n} GLOBAL_PumpDef;\r\n\r\n";
    EXPECT_NE(file("source.h").find(expected), std::string::npos) << file("source.h");
}

// A head part that grows past the start its main part's offsets were given would lie under them:
// the target fails with a message naming the struct, and no struct is written.
TEST_F(GlobalStructs, AHeadPartBeyondTheMainPartsStartFailsTheTarget) {
    {
        const auto writer = openWriter(CodeWriter::Format{});
        writer->setGlobalStructName("Pump");
        writer->setGlobalStructMode(true);
        writer->beginGlobalStruct();
        // Two bytes are kept for the head. Pump_Own already has offset 2 when the 4-byte
        // Pump_Taken needs 0 to 3, so bytes 2 and 3 would belong to both.
        writer->startGlobalStructOffsets(2);
        writer->setGlobalStructHeadPart(true);
        writer->setElementPlacement(1);
        writer->declareProc("Pump_Own", 2, 1);
        writer->setElementPlacement(0);
        writer->declareProc("Pump_Taken", 4, 1);
        writer->setGlobalStructHeadPart(false);
        writer->setGlobalStructMode(false);
        EXPECT_FALSE(writer->endGlobalStruct("PumpDef"));
        // The failure of one struct carries over to the whole target: the final step also returns
        // false and, as checked below, leaves no files.
        EXPECT_FALSE(writer->finishTargetFiles());
    }
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& line) {
        return line.find("Memory image GLOBAL_PumpDef: the members taken over from its base need 4 bytes, 2 are "
                         "kept for them") != std::string::npos;
    })) << ::testing::PrintToString(lineSink->toolLines);
    EXPECT_TRUE(targetfiles::filesIn(dir.path()).empty());
}

TEST_F(GlobalStructs, AVirtualModuleWritesNoStructAndNoInstances) {
    {
        const auto writer = openWriter(CodeWriter::Format{});
        Modul shadow("V_TankDef", nullptr);
        // The second argument marks the module as virtual; emitTank passes false there.
        writer->setCurrentModul(&shadow, true, false);
        writer->beginGlobalStruct();
        writer->setGlobalStructMode(true);
        writer->declareParam("Level", 2, 1);
        writer->setGlobalStructMode(false);
        writer->endGlobalStruct("TankDef");
        std::string rows = "\t\t\t1,\r\n";
        writer->writeModulInstances(independent(0, &rows), "TankDef", "V_Tank__Global", 1);
        EXPECT_EQ(writer->sections().modulDefinitions, "");
        EXPECT_EQ(writer->sections().modulDef, "");
        EXPECT_EQ(rows, "\t\t\t1,\r\n");
        // shadow is declared after the writer and so destroyed before it; clearing the current
        // module keeps the writer from ending with a pointer to a dead object.
        writer->setCurrentModul(nullptr, false);
    }
    EXPECT_EQ(count(file("source.h"), "GLOBAL_"), 0u);
}

} // namespace
