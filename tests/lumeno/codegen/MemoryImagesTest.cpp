// The members of the controller's memory images: their C types, aligned offsets and comments, the
// independent modules' names and flat copies, the lines of memio.dok and the images' sizes.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class MemoryImages : public targetfiles::TargetFilesTest {
protected:
    static CodeWriter::Format aligned(int32_t alignment) {
        CodeWriter::Format format;
        format.dataAlignment = alignment;
        return format;
    }
    // The member line as the images hold it.
    static std::string line(int offset, const std::string& type, const std::string& name) {
        return CodeWriter::offsetComment(offset) + type + "\t" + name + ";\r\n";
    }
    static bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(MemoryImages, TypeCodesGiveTheirTextsAndSizesAndAnyOtherALong) {
    struct Case {
        int16_t code;
        const char* text;
        int32_t size;
    };
    const Case cases[] = {{0, "signed char   ", 1}, {1, "unsigned char ", 1}, {2, "short         ", 2},
                          {3, "unsigned short", 2}, {4, "IMG_long      ", 4}, {5, "IMG_ulong     ", 4},
                          {6, "float         ", 4}, {7, "double        ", 8}, {9, "IMG_long      ", 4},
                          {-1, "IMG_long      ", 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(CodeWriter::typeText(c.code), c.text) << c.code;
        EXPECT_EQ(CodeWriter::typeSize(c.code), c.size) << c.code;
    }
    CodeWriter writer(aligned(2));
    EXPECT_EQ(writer.declareParam("odd", 9, 1), 8);
    EXPECT_EQ(writer.declareParam("next", 2, 1), 12);
    EXPECT_TRUE(holds(writer.sections().paramStruct, line(8, "IMG_long      ", "odd")));
}

// The heads are the images' first members, each with its offset comment; the calibration values'
// head stays plain.
TEST_F(MemoryImages, TheHeadsAreDeclaredMembers) {
    CodeWriter writer(aligned(2));
    const std::string shortType = "short         ";
    const std::string heads =
        line(0, shortType, "size") + line(2, shortType, "geraete_id") + line(4, shortType, "struct_vers");
    EXPECT_EQ(writer.sections().paramStruct,
              "\r\n/* All parameters */\r\ntypedef struct {\r\n" + heads + line(6, shortType, "par_align_corr"));
    EXPECT_EQ(writer.sections().procStruct,
              "/* All procs */\r\ntypedef struct {\r\n" + heads + line(6, shortType, "par_align_corr"));
    EXPECT_EQ(writer.sections().systemStruct, "/* All system data */\r\ntypedef struct {\r\n" + heads);
    EXPECT_TRUE(writer.sections().calibrationStruct.ends_with(
        "typedef struct {\r\n\tshort\tsize;\r\n\tshort\tgeraete_id;\r\n\tshort\tstruct_vers;\r\n"));
    EXPECT_EQ(writer.flagImageSize(), 0);
    EXPECT_EQ(writer.paramImageSize(), 10);
    EXPECT_EQ(writer.procImageSize(), 10);
    EXPECT_EQ(writer.systemImageSize(), 8);
}

// A member lies at the next multiple of the smaller of its size and the target data alignment.
TEST_F(MemoryImages, OffsetsFollowTheSmallerOfMemberSizeAndAlignment) {
    struct Case {
        int32_t alignment;
        int16_t first;
        int16_t second;
        int32_t secondAt;
    };
    const Case cases[] = {
        {2, 2, 4, 0x0A}, {4, 2, 4, 0x0C}, {1, 0, 2, 0x09}, {2, 0, 2, 0x0A}, {4, 0, 2, 0x0A},
        {2, 0, 7, 0x0A}, {4, 0, 7, 0x0C}, {0, 0, 4, 0x09}, {4, 0, 0, 0x09},
    };
    for (const Case& c : cases) {
        CodeWriter writer(aligned(c.alignment));
        EXPECT_EQ(writer.declareParam("first", c.first, 1), 0x08) << c.alignment;
        EXPECT_EQ(writer.declareParam("second", c.second, 1), c.secondAt) << c.alignment << " " << c.second;
        EXPECT_TRUE(holds(writer.sections().paramStruct,
                          line(c.secondAt, std::string(CodeWriter::typeText(c.second)), "second")));
    }
    struct Rounding {
        int32_t offset;
        int32_t size;
        int32_t result;
    };
    CodeWriter writer(aligned(4));
    for (const Rounding& r :
         {Rounding{5, 2, 6}, Rounding{5, 8, 8}, Rounding{5, 0, 8}, Rounding{8, 4, 8}, Rounding{9, 1, 9}}) {
        int32_t changed = r.offset;
        EXPECT_EQ(writer.alignOffset(changed, r.size), r.result) << r.offset << " " << r.size;
        EXPECT_EQ(changed, r.result);
    }
}

TEST_F(MemoryImages, ACountAboveOneIsAnArrayAndBelowOneCountsAsOne) {
    struct Case {
        int32_t count;
        const char* name;
        int32_t advance;
    };
    for (const Case& c : {Case{3, "m[3]", 6}, Case{1, "m", 2}, Case{0, "m", 2}, Case{-4, "m", 2}}) {
        CodeWriter writer(aligned(2));
        writer.declareFlag("m", 2, c.count);
        EXPECT_EQ(writer.flagImageSize(), c.advance) << c.count;
        EXPECT_TRUE(holds(writer.sections().flagStruct, line(0, "short         ", c.name))) << c.count;
    }
}

// A string member counts characters: two bytes each with UTF-16 texts.
TEST_F(MemoryImages, StringsAreDeclaredInCharacters) {
    struct Case {
        bool wide;
        int32_t length;
        const char* name;
        int32_t next;
    };
    // A length of 0 still declares one character, and the next member lies behind it.
    const Case cases[] = {
        {true, 20, "text[10]", 28}, {false, 20, "text[20]", 28}, {false, 0, "text", 9}, {true, 0, "text", 10}};
    for (const Case& c : cases) {
        CodeWriter::Format format = aligned(4);
        format.wideStrings = c.wide;
        CodeWriter writer(format);
        writer.setStringLength(c.length);
        EXPECT_EQ(writer.declareParamString("text"), 8);
        EXPECT_EQ(writer.declareParam("after", 0, 1), c.next) << c.wide << c.length;
        EXPECT_TRUE(holds(writer.sections().paramStruct, line(8, "QL_char       ", c.name))) << c.name;
        EXPECT_TRUE(holds(writer.listings().params, "\ttext\t0\t8\t" + std::to_string(c.length) + "\t\r\n"));
    }
}

TEST_F(MemoryImages, WithoutEmittedDefinitionsNothingIsDeclaredButTheListingLine) {
    CodeWriter writer(aligned(2));
    const CodeWriter::Sections before = writer.sections();
    writer.setEmitDefinitions(false);
    EXPECT_EQ(writer.declareParam("p", 4, 1), 8);
    EXPECT_EQ(writer.declareProc("q", 4, 1), 8);
    EXPECT_EQ(writer.declareSystem("s", 7, 2), 6);
    EXPECT_EQ(writer.declareFlag("f", 0, 1), 0);
    EXPECT_EQ(writer.declareFlag("g", 2, 1), 0);
    EXPECT_EQ(writer.sections().paramStruct, before.paramStruct);
    EXPECT_EQ(writer.sections().procStruct, before.procStruct);
    EXPECT_EQ(writer.sections().systemStruct, before.systemStruct);
    EXPECT_EQ(writer.sections().flagStruct, before.flagStruct);
    EXPECT_EQ(writer.flagImageSize(), 0);
    EXPECT_EQ(writer.paramImageSize(), 10);
    EXPECT_TRUE(holds(writer.listings().params, "\tp\t0\t8\t4\t\r\n"));
    // Each line gives the member's own bytes, all entries of an array.
    EXPECT_TRUE(holds(writer.listings().flags, "\tf\t0\t0\t1\t\r\n\tg\t0\t0\t2\t\r\n"));
    EXPECT_TRUE(holds(writer.listings().system, "\ts\t0\t6\t16\t\r\n"));
}

TEST_F(MemoryImages, AnEmptyNameDeclaresNothing) {
    CodeWriter writer(aligned(2));
    const CodeWriter::Sections before = writer.sections();
    const std::string listed = writer.listings().params;
    EXPECT_EQ(writer.declareParam("", 2, 1), 0);
    EXPECT_EQ(writer.declareFlagString(""), 0);
    writer.addBinFlag("");
    writer.addKaliMember("");
    EXPECT_EQ(writer.sections().paramStruct, before.paramStruct);
    EXPECT_EQ(writer.sections().measuredStruct, before.measuredStruct);
    EXPECT_EQ(writer.sections().calibrationStruct, before.calibrationStruct);
    EXPECT_EQ(writer.listings().params, listed);
    EXPECT_EQ(writer.paramImageSize(), 10);
}

// The listing line of memio.dok: element index, offset, length, description and summary; a bit
// takes the description in the documentation language.
TEST_F(MemoryImages, ListingLinesDescribeTheCurrentElement) {
    CodeWriter writer(aligned(2));
    CodeWriter::DeclaredElement element;
    element.name = "Speed";
    element.index = 17;
    element.description = "Drehzahl";
    element.docDescription = "Speed";
    element.summary = "rpm";
    writer.setElement(&element);
    writer.declareProc("Speed", 3, 1);
    EXPECT_TRUE(writer.listings().procs.ends_with("\tSpeed\t17\t8\t2\tDrehzahl\trpm\r\n"));
    EXPECT_EQ(writer.bitListingLine(12, 3), "\t17\t12\tBit 3\tSpeed\trpm\r\n");
    writer.setElement(nullptr);
    EXPECT_EQ(writer.listingLine(4, 2), "\t0\t4\t2\t\r\n");
    writer.declareSystemString("Name");
    EXPECT_TRUE(writer.listings().system.ends_with("\tName\t0\t6\t0\t\r\n"));
}

TEST_F(MemoryImages, MeasuredAndCalibrationMembersArePlainLines) {
    CodeWriter writer(aligned(2));
    const CodeWriter::Sections before = writer.sections();
    writer.addMeasuredDataLine("/* Module Pump */");
    writer.addBinFlag("Lamp");
    writer.addKaliMember("Temp");
    EXPECT_EQ(writer.sections().measuredStruct,
              before.measuredStruct + "\r\n\t/* Module Pump */\tunsigned char\t_Lamp;\r\n");
    EXPECT_EQ(writer.sections().calibrationStruct, before.calibrationStruct + "\tKali\t_Temp;\r\n");
}

// In an independent module the element's path is cut from its names, an unused element gets no
// member (and none is told), and with flat copies each member is declared once more in the flat image, whose offset
// the declaration then answers.
TEST_F(MemoryImages, IndependentModulesCutTheirPathAndMayCopyIntoTheFlatImage) {
    struct Case {
        bool flatCopies;
        bool used;
        int32_t result;
        const char* flatLine;
    };
    const Case cases[] = {{false, true, 0, nullptr},
                          {false, false, 0, nullptr},
                          {true, true, 8, "Root_Tank_Level"},
                          {true, false, 8, "Root_Tank_Level"}};
    for (const Case& c : cases) {
        CodeWriter::Format format = aligned(2);
        format.flatCopies = c.flatCopies;
        CodeWriter writer(format);
        Modul modul("Tank", nullptr);
        writer.setCurrentModul(&modul, false, true);
        writer.setGlobalStructName("Tank");
        writer.setGlobalStructMode(true);
        writer.beginGlobalStruct();
        writer.startGlobalStructOffsets(0);
        CodeWriter::DeclaredElement element;
        element.name = "Level";
        element.used = c.used;
        element.address = "Root_Tank__Global[0].Level";
        element.index = 3;
        writer.setElement(&element);
        EXPECT_EQ(writer.declareParam("Root_Tank_Level", 2, 1), c.result) << c.flatCopies << c.used;
        const std::string global = line(0, "short         ", "Level");
        EXPECT_EQ(holds(writer.sections().globalMain, global), c.used) << c.flatCopies << c.used;
        EXPECT_EQ(writer.takeMemberOffset(), c.used ? 0 : -1);
        EXPECT_EQ(writer.takeMemberOffset(), -1);
        // The member's name, which the communication tables take, is told once.
        EXPECT_EQ(writer.takeGlobalMember(), c.used ? "Level" : "");
        EXPECT_EQ(writer.takeGlobalMember(), "");
        EXPECT_EQ(holds(writer.sections().paramStruct, "Root_Tank_Level"), c.flatCopies);
        if (c.flatLine) {
            EXPECT_TRUE(holds(writer.sections().paramStruct, line(8, "short         ", c.flatLine)));
        }
        EXPECT_TRUE(writer.getGlobalStructMode());
        EXPECT_TRUE(
            writer.listings().params.ends_with("\tRoot_Tank_Level\t3\t" + std::to_string(c.result) + "\t2\t\t\r\n"));
    }
}

// Outside independent modules, global-struct mode cuts "<struct name>_"; the plain process members
// keep their names; a name that is only the prefix is declared without a name, as given.
TEST_F(MemoryImages, GlobalStructModeCutsTheStructName) {
    CodeWriter writer(aligned(2));
    writer.setGlobalStructName("Pump");
    writer.setGlobalStructMode(true);
    writer.beginGlobalStruct();
    writer.startGlobalStructOffsets(0);
    EXPECT_EQ(writer.declareFlag("Pump_Speed_Pump_Max", 4, 1), 0);
    EXPECT_EQ(writer.declareProcPlain("Pump_Raw", 2, 1), 4);
    EXPECT_EQ(writer.declareParam("Pump_", 2, 1), 6);
    writer.declareLocalFlag("Pump_Local", 0, 1);
    writer.declareIoMember("Pump_In", 3, 2);
    EXPECT_EQ(writer.takeMemberOffset(), 10);
    EXPECT_EQ(writer.sections().globalMain, line(0, "IMG_long      ", "Speed_Max") +
                                                line(4, "short         ", "Pump_Raw") + line(6, "short         ", "") +
                                                line(8, "signed char   ", "Local") + CodeWriter::offsetComment(10) +
                                                "unsigned short\tIn[2];\r\n");
    EXPECT_EQ(writer.flagImageSize(), 0);

    // Outside the mode the flags that are not communicated have no offset.
    writer.setGlobalStructMode(false);
    writer.declareLocalFlag("Other", 2, 1);
    EXPECT_TRUE(writer.sections().localFlags.ends_with(std::string(17, ' ') + "short         \tOther;\r\n"));
    EXPECT_EQ(writer.takeMemberOffset(), -1);
}

// An image may not outgrow the target's 16-bit offsets: the declaration that would is an error of
// the target naming the image, no offset wraps, and the target writes no file.
TEST_F(MemoryImages, AnImagePastItsOffsetsStopsTheTarget) {
    bool written = true;
    {
        const auto writer = openWriter(aligned(2));
        EXPECT_EQ(writer->declareFlag("big", 2, 30000), 0);
        EXPECT_EQ(writer->declareFlag("more", 2, 3000), 60000);
        EXPECT_EQ(writer->flagImageSize(), 60000);
        written = writer->finishTargetFiles();
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& l) {
        return l.find("Memory image FLAG grows past 65535 bytes") != std::string::npos;
    })) << ::testing::PrintToString(lineSink->toolLines);
    EXPECT_TRUE(targetfiles::filesIn(dir.path()).empty());
}

TEST_F(MemoryImages, AGlobalStructPastItsOffsetsStopsTheTarget) {
    CodeWriter writer(aligned(2));
    writer.setGlobalStructName("Tank");
    writer.setGlobalStructMode(true);
    writer.startGlobalStructOffsets(65000);
    writer.declareIoMember("Buffer", 1, 600);
    EXPECT_EQ(writer.alignGlobalStructOffset(0), 65000);
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& l) {
        return l.find("Memory image GLOBAL_ of Tank grows past 65535 bytes") != std::string::npos;
    }));
}

} // namespace
