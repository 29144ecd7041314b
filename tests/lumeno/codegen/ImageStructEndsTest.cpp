// The ends of the memory images in source.h: the member appenders, the alignment members that AL 4
// asks for and their corrections, the checksums and closing lines, and a whole source.h held
// against the compiler's own offsets.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/model/Modul.h"
#include "support/StructOffsets.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Adds two helpers to the target file fixture: a format that differs from the default only in its
// data alignment, and a text search whose result the tests compare with npos.
class ImageStructEnds : public targetfiles::TargetFilesTest {
protected:
    static CodeWriter::Format aligned(int32_t alignment) {
        CodeWriter::Format format;
        format.dataAlignment = alignment;
        return format;
    }
    // Where `part` starts in `text`, or npos.
    static std::size_t at(const std::string& text, const std::string& part) { return text.find(part); }
};

// What the final step asks of the model: a controller id.
class IdTree : public CodeWriterTree {
public:
    // Only the controller id carries a value that the tests look for: it comes back in source.h as
    // the CTRID define. The function declarations stay empty, so they add no text of their own.
    std::string functionDeclarations() override { return {}; }
    TaskFunctions taskFunctions() override { return {{}, {}, true, {}}; }
    std::optional<std::string> exportCtrId() override { return "0x12"; }
};

TEST_F(ImageStructEnds, ArraysGetBracketsOnlyAboveOneAndVirtualModulesNoMembers) {
    // This writer opens no target files. Its sections, sizes and listings are read straight from
    // memory.
    CodeWriter writer(aligned(2));
    // A copy, not a reference: the comparison below needs the text as it was before the two calls.
    CodeWriter::Sections before = writer.sections();
    writer.addParamArray("short", "one", 1);
    writer.addParamArray("short", "four", 4);
    EXPECT_EQ(writer.sections().paramStruct, before.paramStruct + "short\tone;\r\nshort\tfour[4];\r\n");

    Modul shadow("V_PumpDef", nullptr);
    // The second argument true puts the writer into the mode under test: from here on the
    // appenders and declarations must leave every section as it is. The snapshot is therefore
    // taken again after the switch, so that the parameter members added above belong to it.
    writer.setCurrentModul(&shadow, true);
    before = writer.sections();
    writer.addParamMember("p;");
    writer.addSystemArray("char", "s", 2);
    writer.addProcArrayPlain("char", "l", 2);
    writer.addGlobalStructArray("char", "g", 2);
    writer.addProcArray("char", "p", 2);
    writer.addFlagArray("char", "f", 2);
    // Sizes and listings are recorded after the plain appenders and before declareProc and
    // declareFlag, so the comparisons at the end speak for these two declarations alone. The
    // section texts are compared with the earlier snapshot and so cover all seven calls.
    const int32_t procEnd = writer.procImageSize();
    const int32_t flagEnd = writer.flagImageSize();
    const CodeWriter::MemoryListings listed = writer.listings();
    // A declaration that is suppressed still returns a value, and that value must be 0.
    EXPECT_EQ(writer.declareProc("declared", 2, 1), 0);
    EXPECT_EQ(writer.declareFlag("declared", 2, 1), 0);
    EXPECT_EQ(writer.sections().paramStruct, before.paramStruct);
    EXPECT_EQ(writer.sections().systemStruct, before.systemStruct);
    EXPECT_EQ(writer.sections().localProcs, before.localProcs);
    EXPECT_EQ(writer.sections().globalMain, before.globalMain);
    EXPECT_EQ(writer.sections().procStruct, before.procStruct);
    EXPECT_EQ(writer.sections().flagStruct, before.flagStruct);
    EXPECT_EQ(writer.procImageSize(), procEnd);
    EXPECT_EQ(writer.flagImageSize(), flagEnd);
    EXPECT_EQ(writer.listings().procs, listed.procs);
    EXPECT_EQ(writer.listings().flags, listed.flags);
}

// With AL 4 the parameter image gets a char when its end is odd and a short when it then lies on
// a multiple of 4, so that it ends on one behind its checksum; the system image the same, without
// a correction; the process image's part not communicated the same as the parameters.
TEST_F(ImageStructEnds, AlignmentFourAddsFillersAndCountsThem) {
    // One layout per row. The two flags tell which fillers are expected in PARAM; the process
    // image's fillers are checked only through their sum, procCorrection. A correction is the
    // number of filler bytes: 1 for the char, 2 for the short, 3 for both.
    struct Case {
        int32_t alignment;
        int32_t paramChars; // behind the 8 bytes of the head
        int32_t procChars;
        bool dummyChar;
        bool dummyShort;
        int16_t parCorrection;
        int16_t procCorrection;
    };
    // Take {4, 7, 3}: the parameters end at 8 + 7 = 15, the char moves that to 16, a multiple of
    // 4, so the short follows up to 18 and the two-byte checksum ends at 20, which makes a
    // correction of 3. The process image goes from 11 over 12 and 14 to 16, again 3. In {4, 6, 6}
    // both images end at 14, where the checksum already closes on 16, so nothing is added. The
    // rows with alignment 2 and 1 have odd ends too and still get no filler.
    const Case cases[] = {
        {2, 5, 6, false, false, 0, 0}, {4, 5, 0, true, false, 1, 2},  {4, 8, 1, false, true, 2, 1},
        {4, 7, 3, true, true, 3, 3},   {4, 6, 6, false, false, 0, 0}, {1, 7, 1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh writer for each row, so that sizes and corrections start again from the bare
        // heads.
        const auto writer = openWriter(aligned(c.alignment));
        writer->declareParam("chars", 0, c.paramChars);
        // With a count of 0 nothing is declared and the process image consists of its 8 byte head.
        // Since 8 is a multiple of 4, the row {4, 5, 0} still expects the short and a correction
        // of 2.
        if (c.procChars > 0) {
            writer->declareProcPlain("bytes", 1, c.procChars);
        }
        // The fillers are added by this step, so the file, the corrections and the image sizes can
        // be checked only after it.
        ASSERT_TRUE(writer->finishTargetFiles());
        const std::string sourceH = dir.read("source.h");
        const std::size_t param = at(sourceH, "/* All parameters */");
        const std::size_t paramEnd = at(sourceH, "} PARAM;");
        // Cut down to PARAM, because the process image uses the same names dummychar and
        // dummyshort and a search through the whole file would find its fillers as well.
        const std::string paramStruct = sourceH.substr(param, paramEnd - param);
        const int32_t end = 8 + c.paramChars;
        EXPECT_EQ(at(paramStruct, "dummychar") != std::string::npos, c.dummyChar) << c.alignment << c.paramChars;
        EXPECT_EQ(at(paramStruct, "dummyshort") != std::string::npos, c.dummyShort) << c.alignment << c.paramChars;
        if (c.dummyChar) {
            // The char has to stand exactly where the declared parameters end, for example at 13
            // for five chars.
            EXPECT_NE(at(paramStruct, CodeWriter::offsetComment(end) + "signed char   \tdummychar;\r\n"),
                      std::string::npos);
        }
        EXPECT_EQ(writer->parAlignCorrection(), c.parCorrection);
        EXPECT_EQ(writer->procAlignCorrection(), c.procCorrection);
        // The corrections are also published as defines. These are read through a static call and
        // not from the writer, so they are checked within the loop, while they still belong to
        // this row.
        EXPECT_EQ(Define::getValue("PAR_ALIGN_CORR"), c.parCorrection);
        EXPECT_EQ(Define::getValue("PROC_ALIGN_CORR"), c.procCorrection);
        if (c.alignment == 4) {
            // Both images end on a multiple of 4 with their checksums, in their last two bytes.
            EXPECT_EQ(writer->paramImageSize() % 4, 0) << c.paramChars;
            EXPECT_EQ(writer->procImageSize() % 4, 0) << c.procChars;
        }
    }
}

TEST_F(ImageStructEnds, TheProcessFillerCarriesItsOffsetInDecimalAndHexadecimal) {
    const auto writer = openWriter(aligned(4));
    // Four chars behind the 8 byte head end at 12. That is even, so no char is needed, but it is a
    // multiple of 4, so the short goes to 12, or C in hexadecimal, and the checksum to 14. The
    // image then ends at 16.
    writer->declareProcPlain("bytes", 0, 4);
    ASSERT_TRUE(writer->finishTargetFiles());
    const std::string sourceH = dir.read("source.h");
    EXPECT_NE(at(sourceH, "\tshort\tdummyshort;\t\t//12 Ch\r\n\r\n" + CodeWriter::offsetComment(14) +
                              "short         \tchecksum;\r\n} QL_PROC;"),
              std::string::npos)
        << sourceH;
    // The leading tabs belong to the way the process image writes its fillers. The parameter image
    // writes the type padded with blanks behind an offset comment, so this text would not match a
    // filler there.
    EXPECT_EQ(at(sourceH, "\tchar\tdummychar;"), std::string::npos);
    EXPECT_EQ(writer->procAlignCorrection(), 2);
}

// source.h ends with the images' defines and then the parameters, flags, process and system data,
// each closed by its checksum and end line.
TEST_F(ImageStructEnds, SourceHoldsTheImagesInTheirOrder) {
    // Declared outside the block so that it outlives the writer, which holds its address and
    // writes the end of source.h only when the block closes.
    IdTree tree;
    {
        CodeWriter writer(aligned(2));
        writer.openTargetFiles(&tree);
        // The IO image laid out up to byte 24.
        writer.ioTables().ioByteOffset = 24;
        // The three bytes of Lamp give NUM_FLAGCOM_BYTES 3. The local flag does not count there,
        // and its member line has blanks where the others carry an offset comment.
        writer.declareFlag("Lamp", 1, 3);
        writer.declareLocalFlag("Hidden", 2, 1);
        writer.declareProcPlain("Raw", 2, 1);
        writer.setCurrentModul(nullptr, false);
        // A module left without definitions does not take the ends with it.
        writer.setEmitDefinitions(false);
    }
    const std::string sourceH = file("source.h");
    const std::string shortType = "short         ";
    // Three shorts at 0, 2 and 4 open the parameter, process and system images alike. The flags
    // have no such head, so Lamp starts at 0.
    const std::string heads = CodeWriter::offsetComment(0) + shortType + "\tsize;\r\n" + CodeWriter::offsetComment(2) +
                              shortType + "\tgeraete_id;\r\n" + CodeWriter::offsetComment(4) + shortType +
                              "\tstruct_vers;\r\n";
    // Only the parameter and process images carry the correction at 6, which is why their members
    // begin at 8 while the checksum of SYSTEM already lies at 6.
    const std::string corr = CodeWriter::offsetComment(6) + shortType + "\tpar_align_corr;\r\n";
    // The figures follow from the layout: PARAM has no parameters, so its checksum is at 8 and its
    // length 10; Raw takes 8 and 9 in QL_PROC, so the checksum is at 10 and the length 12. FLAG
    // has no checksum, so its last member with an offset, Lamp, is checked instead. A condition
    // that fails gives an array of length -1, which no C compiler accepts. The extern lines are
    // taken from the two pools themselves, so this test fixes their place but not their wording.
    const std::string expected =
        "#define NUM_IO_BYTES\t24\r\n#define NUM_FLAGCOM_BYTES\t3\r\n#define CTRID\t0x12\r\n"
        "\r\n/* All parameters */\r\ntypedef struct {\r\n" +
        heads + corr + CodeWriter::offsetComment(8) + shortType +
        "\tchecksum;\r\n} PARAM; /* For assign PARAM */\r\n\r\n" + "// All flags\r\ntypedef struct {\r\n" +
        CodeWriter::offsetComment(0) + "unsigned char \tLamp[3];\r\n" +
        "    /* From here on flags that are not communicated */\r\n" + std::string(17, ' ') + shortType +
        "\tHidden;\r\n} FLAG; /* For assign Flag */\r\n\r\n" + "/* All procs */\r\ntypedef struct {\r\n" + heads +
        corr + "    /* From here on procs that are not communicated */\r\n" + CodeWriter::offsetComment(8) + shortType +
        "\tRaw;\r\n\r\n" + CodeWriter::offsetComment(10) + shortType +
        "\tchecksum;\r\n} QL_PROC; /* For assign type PROC */\r\n\r\n" +
        "/* All system data */\r\ntypedef struct {\r\n" + heads + CodeWriter::offsetComment(6) + shortType +
        "\tchecksum;\r\n} SYSTEM; /* For assign type SYS */\r\n\r\n" +
        // Another compiler than the controller's stops where an image's last member lies elsewhere.
        "#ifndef ___CTR___\r\n#include <stddef.h>\r\n"
        "typedef char PARAM_is_not_laid_out_as_struct_lst_says[offsetof(PARAM, checksum) == 8 ? 1 : -1];\r\n"
        "typedef char FLAG_is_not_laid_out_as_struct_lst_says[offsetof(FLAG, Lamp) == 0 ? 1 : -1];\r\n"
        "typedef char QL_PROC_is_not_laid_out_as_struct_lst_says[offsetof(QL_PROC, checksum) == 10 ? 1 : -1];\r\n"
        "typedef char SYSTEM_is_not_laid_out_as_struct_lst_says[offsetof(SYSTEM, checksum) == 6 ? 1 : -1];\r\n"
        "typedef char PARAM_is_not_as_long_as_struct_lst_says[sizeof(PARAM) == 10 ? 1 : -1];\r\n"
        "typedef char QL_PROC_is_not_as_long_as_struct_lst_says[sizeof(QL_PROC) == 12 ? 1 : -1];\r\n"
        "#endif\r\n\r\n" +
        TypedVarPool().writeExterns() + VarPool::writeExterns() + "\r\nQL_PACK_END\r\n#endif /* _source_h_ */\r\n";
    // The whole file is compared, not just parts of it, so a changed blank line, tab or line end
    // anywhere in source.h fails here.
    EXPECT_EQ(sourceH, targetfiles::banner +
                           "#ifndef _source_h_\r\n#define _source_h_\r\n\r\n#ifndef ___CTR___\r\n#include "
                           "<stddef.h>\r\n#endif\r\n#include \"qlnum.h\"\r\nQL_PACK_BEGIN\r\n\r\n" +
                           expected);
}

// --- A whole source.h against the compiler -----------------------------------------------------------

// What module emission declares for a small model: parameters, process and system data, flags of
// every type, and an independent module definition of two instances with a head part, SDO members
// and rows.
void declareFixture(CodeWriter& writer) {
    // Set before any string is declared, since the string members below are given no length of
    // their own.
    writer.setStringLength(20);
    // The type codes are mixed on purpose of layout: members of different widths follow each
    // other, so that gaps can arise at one alignment and not at another. A run of equal types
    // would show nothing.
    writer.declareParam("Mode", 0, 1);
    writer.declareParam("Limit", 4, 1);
    writer.declareParam("Gain", 7, 1);
    writer.declareParam("Curve", 2, 3);
    writer.declareParamString("Title");
    writer.declareParam("Factor", 6, 1);
    writer.declareProc("Running", 1, 1);
    writer.declareProc("Hours", 5, 1);
    writer.declareProcString("State");
    writer.declareProcPlain("Scratch", 3, 2);
    writer.declareSystem("Version", 0, 1);
    writer.declareSystem("Serial", 7, 1);
    writer.declareSystemString("Site");
    writer.declareFlag("Alarm", 0, 1);
    writer.declareFlag("Counts", 2, 2);
    writer.declareFlag("Total", 4, 1);
    writer.declareLocalFlag("Busy", 0, 1);

    // One row for each instance. The array stands outside the loop because the writer is given a
    // pointer to its entry.
    std::string rows[2] = {"\t\t\t8192,\r\n\t\t\t1,\r\n", "\t\t\t8193,\r\n\t\t\t1,\r\n"};
    for (int32_t instance = 0; instance < 2; ++instance) {
        Modul tank("Tank", nullptr);
        writer.setCurrentModul(&tank, false, true);
        writer.setGlobalStructName("Tank");
        writer.setGlobalStructMode(true);
        writer.beginGlobalStruct();
        // The head part holds 8 bytes at every alignment: the main part starts behind it.
        writer.startGlobalStructOffsets(8);
        writer.setGlobalStructHeadPart(true);
        // The three arrays are read with the same index and must stay equally long: Valve, for
        // instance, has type 2 and placement 0. A new member needs an entry in each and a higher
        // bound in the loop.
        const char* names[] = {"Level", "Valve", "Setpoint", "Unit", "Ticks", "Span"};
        const int16_t types[] = {0, 2, 7, 3, 4, 5};
        const int16_t placements[] = {1, 0, 1, 0, 0, 1};
        for (int i = 0; i < 6; ++i) {
            CodeWriter::DeclaredElement element;
            element.name = names[i];
            // The address leads through the instance's entry in the global array, for example
            // Root_Tank__Global[1].Level in the second pass, while the name passed to declareParam
            // is the same for both.
            element.address = "Root_Tank__Global[" + std::to_string(instance) + "]." + names[i];
            writer.setElement(&element);
            writer.setElementPlacement(placements[i]);
            writer.declareParam("Root_Tank_" + std::string(names[i]), types[i], 1);
        }
        writer.setElementPlacement(1);
        writer.declareFlagString("Root_Tank_Label");
        writer.declareIoMember("Inputs", 1, 3);
        writer.addSdoMember("\tunsigned short Level_idxSDO;\r\n\tshort Level_subidxSDO;\r\n");
        writer.setGlobalStructHeadPart(false);
        writer.setElement(nullptr);
        writer.setGlobalStructMode(false);
        // Both passes declare the members, but the type TankDef is closed only once. The second
        // instance uses the same type and differs in its index, its addresses and its SDO row.
        if (instance == 0) {
            writer.endGlobalStruct("TankDef");
        }
        CodeWriter::ModulInstance facts;
        facts.independent = true;
        facts.inIndependent = true;
        facts.instanceIndex = instance;
        facts.cName = "Root_Tank";
        facts.ctrId = "1";
        facts.sdoRows = &rows[instance];
        writer.writeModulInstances(facts, "TankDef", "Root_Tank__Global", 2);
    }
    // The module of the last pass no longer exists here, so the writer is taken off it before
    // anything else is written.
    writer.setCurrentModul(nullptr, false);
}

TEST_F(ImageStructEnds, EveryCommentedOffsetIsTheCompilersAtAlignmentsOneTwoAndFour) {
    // The check needs a real compiler. Without gcc the test is skipped and not passed, so a
    // missing tool stays visible in the results.
    if (std::system("command -v gcc >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no gcc";
    }
    // Wide strings change the size of the string members and with it every offset behind them, so
    // each alignment is tried with both kinds, which makes six runs.
    for (const bool wide : {false, true}) {
        for (const int32_t alignment : {1, 2, 4}) {
            CodeWriter::Format format = aligned(alignment);
            format.wideStrings = wide;
            {
                // The writer has to be gone before source.h is read, as its end completes the
                // file.
                const auto writer = openWriter(format);
                declareFixture(*writer);
            }
            const std::string sourceH = dir.read("source.h");
            const std::vector<structoffsets::Member> members = structoffsets::commentedMembers(sourceH);
            // Every commented member line was found, in every struct.
            std::size_t comments = 0;
            // Counts the offset comments by their text alone, independently of the parser. Without
            // this a member line that the parser does not understand would drop out unnoticed and
            // its offset would never be checked.
            for (std::size_t p = sourceH.find("    /* 0x"); p != std::string::npos;
                 p = sourceH.find("    /* 0x", p + 1)) {
                ++comments;
            }
            EXPECT_EQ(members.size(), comments);
            // Equal counts would also hold if a whole struct were absent from the file, so each of
            // the five must have at least one member.
            for (const char* name : {"PARAM", "FLAG", "QL_PROC", "SYSTEM", "GLOBAL_TankDef"}) {
                EXPECT_TRUE(std::any_of(members.begin(), members.end(), [&](const structoffsets::Member& m) {
                    return m.structName == name;
                })) << name;
            }
            // The compiler must see the same alignment and string width that the writer used,
            // hence the define for the wide runs. Otherwise correct offsets would be reported as
            // wrong.
            const structoffsets::Outcome check =
                structoffsets::checkOffsets(dir.path(), alignment, std::string(FIXTURES_DIR) + "/target-runtime",
                                            members, wide ? "-DQL_USE_UNICODE" : "");
            // A file that does not compile and an offset that differs are told apart: the first
            // fails here, the second through the exit code.
            EXPECT_TRUE(check.built) << check.output;
            EXPECT_EQ(check.exitCode, 0) << "AL " << alignment << " wide " << wide << "\n" << check.output << sourceH;
        }
    }
}

} // namespace
