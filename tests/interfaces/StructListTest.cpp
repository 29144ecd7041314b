/*
 * Checks the reading of struct.lst, whose head lines give lengths per controller and whose lines
 * below a row of dashes describe one element each in eight tab-separated columns. A struct_list
 * fills entries and, if asked, a struct_header, and hands complaints to a message sink. The tests
 * also cover struct_tables, which read the list once, when the first gid_vec is made, and serve
 * the id lookups from then on. The list therefore has to be written before a gid_vec is created.
 * The project folder decides where it is looked for.
 */
#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "interfaces/struct_list.h"
#include "platform/Codec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace {

struct SinkMessage {
    std::string text;
    std::string context;
    int16_t number;
    int16_t category;
};

// A fixture that cannot be opened gives an empty text here, and the mistake then shows as a wrong
// count of entries in the test.
std::string fixtureText() {
    std::ifstream in(std::string(FIXTURES_DIR) + "/structlst/struct.lst", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StructListTest : public ::testing::Test {
protected:
    // The tests name the list without a folder, so the project folder has to be set before any
    // list is looked for.
    void SetUp() override { FDsetProjectFolder(dir.path()); }

    // A list with the given element lines below a head of one target.
    void writeList(const std::string& elementLines) const {
        dir.write("struct.lst", "100 ParamLen\r\n1 CtrID\r\n" + std::string(80, '-') + "\r\n" + elementLines);
    }

    // The order of the members matters: the sink writes into messages and the tables are built
    // from the sink, so they come last and are destroyed first. As only one struct_tables may
    // exist at a time, a test on this fixture cannot create another.
    TempFolder dir;
    FundelRun fundel;
    std::vector<SinkMessage> messages;
    const StructListMessageSink sink = [this](const std::string& text, const std::string& context, int16_t number,
                                              int16_t category) {
        messages.push_back({text, context, number, category});
    };
    struct_tables tables{sink};
};

TEST_F(StructListTest, FixtureGivesIdsTypesSizesAreasKindsPathsAndAddresses) {
    dir.write("struct.lst", fixtureText());
    struct_header header;
    // The list is built directly and not through the fixture's tables, which stay unread as long
    // as no gid_vec is made.
    const struct_list list("struct.lst", &header, sink);

    struct Row {
        int32_t id;
        int type;
        int16_t size;
        int area;
        int kind;
        std::string path;
        float period;
        std::string address;
    };
    // Entries come in the order of the file, and an id may repeat: 26 stands here twice with
    // different types, and the list keeps both lines without a message.
    const std::vector<Row> expected{
        {17, 5, 2, 2, 4, "Pump.Pressure", 1.0F, "120"},
        {18, 1, 4, 1, 19, "Pump.Flow", 1.0F, "4,0.1"},
        {19, 0, 1, 3, 13, "Pump.Alarm", 0.02F, "3"},
        {20, 9, 2, 1, 17, "Pump.Activity_Fill.State", 1.0F, "7"},
        {21, 6, 4, 2, 21, "Pump.Removed", 1.0F, "9"},
        {22, 2, 11, 2, 4, "Root.Name", 1.0F, "130"},
        {23, 10, 4, 1, 8, "Valve.Position", 1.0F, "0,1.0;B1B3"},
        {24, 8, 1, 1, 6, "Key", 1.0F, "1/2"},
        {25, 0, 1, 1, 7, "Valve.Open", 1.0F, "12/0"},
        {26, 5, 2, 1, 9, "Valve.Setpoint", 1.0F, "14"},
        {27, 10, 4, 1, 10, "Pump.Strokes", 1.0F, "16"},
        {28, 4, 4, 1, 18, "Pump.Runtime", 1.0F, "20"},
        {29, 7, 8, 2, 2, "Pump.Model", 1.0F, "140"},
        {30, 5, 2, 3, 14, "Pump.Notice", 1.0F, "24"},
        {31, 1, 4, 1, 8, "Valve.Flow", 1.0F, "B"},
        // Its four bytes would reach past the two targets' 200 parameter bytes.
        {32, 6, 4, 2, 4, "Pump.Limit", 1.0F, ""},
        {33, 5, 2, 0, 20, "Pump.Fixed", 1.0F, "150"},
        {26, 6, 4, 1, 9, "Valve.Setpoint", 1.0F, "28"},
    };
    ASSERT_TRUE(list.found());
    ASSERT_EQ(list.entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const struct_entry& e = list.entries()[i];
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(e.id, expected[i].id);
        EXPECT_EQ(e.type, expected[i].type);
        EXPECT_EQ(e.size, expected[i].size);
        EXPECT_EQ(e.area, expected[i].area);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.path, expected[i].path);
        EXPECT_FLOAT_EQ(e.period, expected[i].period);
        EXPECT_EQ(e.address, expected[i].address);
    }
    ASSERT_EQ(messages.size(), 1U);
    // The message counts lines from the top of the file, head included, and quotes the address as
    // it was written, although the entry itself is left with an empty one.
    EXPECT_NE(messages[0].text.find("struct.lst, Zeile 34: Element Pump.Limit mit Adresse \"65534\""),
              std::string::npos)
        << messages[0].text;

    EXPECT_EQ(header.targetCount(), 2);
    EXPECT_EQ(header.paramLen(0), 120);
    EXPECT_EQ(header.paramLen(1), 80);
    // An index outside the targets, negative ones included, gives length 0 and no error.
    EXPECT_EQ(header.paramLen(2), 0);
    EXPECT_EQ(header.paramLen(-1), 0);
    EXPECT_EQ(header.procLen(1), 40);
    EXPECT_EQ(header.flagLen(0), 16);
    EXPECT_EQ(header.ioLen(1), 16);
    EXPECT_EQ(header.ctrId(1), 2);
    EXPECT_EQ(header.paramAlignCorr(0), 2);
    EXPECT_EQ(header.procAlignCorr(1), 2);
    EXPECT_EQ(header.alignment(), 2);
}

TEST_F(StructListTest, HeadLinesFeedEveryKeyTheyHold) {
    // A head line is searched for each key, so "7 FlagLen IOLen" sets both lengths. An alignment
    // of 0 leaves the default of 4, the value a missing list gives too.
    dir.write("struct.lst", "  120 ParamLen\r\n7 FlagLen IOLen\r\nParamLen\r\n0 Alignment\r\n-----------\r\n");
    struct_header header;
    const struct_list list("struct.lst", &header, sink);
    EXPECT_TRUE(list.entries().empty());
    EXPECT_EQ(header.paramLen(0), 120);
    EXPECT_EQ(header.paramLen(1), 0) << "a line that starts with text counts as 0";
    EXPECT_EQ(header.flagLen(0), 7);
    EXPECT_EQ(header.ioLen(0), 7);
    EXPECT_EQ(header.alignment(), 4);
    // Targets are counted by their CtrID lines, so the two ParamLen lines alone make none.
    EXPECT_EQ(header.targetCount(), 0);
}

TEST_F(StructListTest, ListWithoutDashesHasNoElements) {
    // Without the dashes the head never ends, so the line of an element is searched for head keys
    // only and yields no entry.
    dir.write("struct.lst", "1 CtrID\r\n000017\tSHORT\t2\tP0\tPAR\tM.x\t1.0000\t120\r\n");
    struct_header header;
    EXPECT_TRUE(struct_list("struct.lst", &header, sink).entries().empty());
    EXPECT_EQ(header.targetCount(), 1);
}

TEST_F(StructListTest, LineThatCannotBeReadWholeIsReportedWithFileAndLineAndLeftOut) {
    struct Case {
        std::string line;
        std::string complaint;
    };
    // The number columns are stricter than the C library's parsing, which would take nan, inf and
    // 0x1p3 as numbers. The period is limited by a 32-bit count of milliseconds, at most
    // 2147483.647 seconds, so 2147484 is just too long. The complaints are Windows-1252 bytes,
    // hence the escapes for the umlauts.
    const std::vector<Case> cases{
        {"000005\tWORD\t2\tP0\tPAR\tM.bad\t1.0000\t9", "unbekannter Typ \"WORD\""},
        {"000005\tSHORT\t2\tP0\tPARAM\tM.bad\t1.0000\t9", "unbekannte Art \"PARAM\""},
        {"000005\tSHORT\t2\tX0\tPAR\tM.bad\t1.0000\t9", "unbekannter Bereich \"X0\""},
        {"-00005\tSHORT\t2\tP0\tPAR\tM.bad\t1.0000\t9", "ung\xFCltige Element-Id \"-00005\""},
        {"99999999\tSHORT\t2\tP0\tPAR\tM.bad\t1.0000\t9", "ung\xFCltige Element-Id \"99999999\""},
        {"abc\tSHORT\t2\tP0\tPAR\tM.bad\t1.0000\t9", "ung\xFCltige Element-Id \"abc\""},
        {"000005\tSHORT\t-2\tP0\tPAR\tM.bad\t1.0000\t9", "ung\xFCltige Gr\xF6\xDF"
                                                         "e \"-2\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad", "nur 6 von 8 Spalten"},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t1e999\t9", "ung\xFCltige Periode \"1e999\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\tnan\t9", "ung\xFCltige Periode \"nan\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\tinf\t9", "ung\xFCltige Periode \"inf\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t-inf\t9", "ung\xFCltige Periode \"-inf\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t0x1p3\t9", "ung\xFCltige Periode \"0x1p3\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t-1.0000\t9", "ung\xFCltige Periode \"-1.0000\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t2147484.0000\t9", "ung\xFCltige Periode \"2147484.0000\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t1.0000s\t9", "ung\xFCltige Periode \"1.0000s\""},
        {"000005\tSHORT\t2\tP0\tPAR\tM.bad\t\t9", "ung\xFCltige Periode \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        messages.clear();
        // The bad line stands between two good ones and is followed by an empty line: reading must
        // go on behind it, and the empty line must not cause a second message.
        writeList("000003\tFLOAT\t4\tM0\tMEAS\tM.a\t1.0000\t1\r\n" + c.line + "\r\n\r\n" +
                  "000004\tSHORT\t2\tP0\tPAR\tM.b\t1.0000\t2\r\n");
        // The header is optional; with a null pointer the head is still read past to reach the
        // elements.
        const struct_list list("struct.lst", nullptr, sink);
        ASSERT_EQ(list.entries().size(), 2U);
        EXPECT_EQ(list.entries()[0].path, "M.a");
        EXPECT_EQ(list.entries()[1].path, "M.b");
        EXPECT_EQ(list.entries()[1].type, 5);
        ASSERT_EQ(messages.size(), 1U);
        const std::string& text = messages[0].text;
        EXPECT_NE(text.find((dir / "struct.lst").string() + ", Zeile 5: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.complaint), std::string::npos) << text;
        EXPECT_EQ(messages[0].number, -100);
        // The log is written in UTF-8 while the message is Windows-1252, so the text has to be
        // converted before the two can be compared.
        EXPECT_NE(dir.read("Common.log").find(platform::windows1252ToUtf8(text) + "\r\n"), std::string::npos);
    }
}

// An address is an offset, perhaps a bit behind "/", a scale behind "," and databases behind ";";
// a text of the model (an input not on the controller keeps its "DI25") or anything else in the
// column names no place, whatever number stands in it.
TEST(StructListAddress, OnlyAnOffsetWithBitScaleAndDatabasesIsAPlace) {
    struct Case {
        std::string_view address;
        std::optional<int32_t> offset;
        std::optional<int> bit;
        std::optional<double> scale;
    };
    // Bits run from 0 to 7. A number beyond that, as in "12/8", loses only the bit and keeps the
    // offset, while a missing or non-numeric bit makes the whole address no place. A scale needs a
    // digit in front and takes no exponent, databases are written from B1 up, and an empty part
    // after the semicolon is allowed. Blanks and signs before the offset are refused, as is an
    // offset too large for 32 bits.
    const std::vector<Case> cases{
        {"120", 120, std::nullopt, std::nullopt},
        {"0", 0, std::nullopt, std::nullopt},
        {"34/3", 34, 3, std::nullopt},
        {"1/0", 1, 0, std::nullopt},
        {"200,0.1", 200, std::nullopt, 0.1},
        {"8,1.0", 8, std::nullopt, 1.0},
        {"4,0.001;B1B3", 4, std::nullopt, 0.001},
        {"12;B2", 12, std::nullopt, std::nullopt},
        {"34/3;B1B2B3B4B5B6B7B8B9", 34, 3, std::nullopt},
        {"20,1.0;", 20, std::nullopt, 1.0},
        {"34/3,0.5", 34, 3, 0.5},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {";B1", std::nullopt, std::nullopt, std::nullopt},
        {"DI25", std::nullopt, std::nullopt, std::nullopt},
        {"1abc", std::nullopt, std::nullopt, std::nullopt},
        {"M5", std::nullopt, std::nullopt, std::nullopt},
        {"1 FL_LAMP", std::nullopt, std::nullopt, std::nullopt},
        {"AO_SET", std::nullopt, std::nullopt, std::nullopt},
        {"7 B", std::nullopt, std::nullopt, std::nullopt},
        {" 7", std::nullopt, std::nullopt, std::nullopt},
        {"+7", std::nullopt, std::nullopt, std::nullopt},
        {"-4", std::nullopt, std::nullopt, std::nullopt},
        {"12.3/3", std::nullopt, std::nullopt, std::nullopt},
        {"12/8", 12, std::nullopt, std::nullopt},
        {"10/34", 10, std::nullopt, std::nullopt},
        {"12/", std::nullopt, std::nullopt, std::nullopt},
        {"12/x", std::nullopt, std::nullopt, std::nullopt},
        {",0.5", std::nullopt, std::nullopt, std::nullopt},
        {"12,", std::nullopt, std::nullopt, std::nullopt},
        {"12,.5", std::nullopt, std::nullopt, std::nullopt},
        {"12,1e3", std::nullopt, std::nullopt, std::nullopt},
        {"12,0.1,0.2", std::nullopt, std::nullopt, std::nullopt},
        {"12;X1", std::nullopt, std::nullopt, std::nullopt},
        {"12;B0", std::nullopt, std::nullopt, std::nullopt},
        {"12;B", std::nullopt, std::nullopt, std::nullopt},
        {"99999999999", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address));
        const std::optional<ImagePlace> place = parseImagePlace(c.address);
        // A case without an offset expects no place at all; its other columns are then not looked
        // at.
        ASSERT_EQ(place.has_value(), c.offset.has_value());
        if (place) {
            EXPECT_EQ(place->offset, *c.offset);
            EXPECT_EQ(place->bit, c.bit);
            EXPECT_EQ(place->scale.has_value(), c.scale.has_value());
            if (place->scale && c.scale) {
                EXPECT_DOUBLE_EQ(*place->scale, *c.scale);
            }
        }
    }
}

// A place whose bytes reach past the image that the head gives the line's kind is no place: the
// element stays listed, with its databases, and the list's line and the element are named once.
// Kinds whose image the head gives no length for, and lists without a head, are not held against one.
TEST_F(StructListTest, AnAddressOutsideItsImageIsTakenAwayAndNamed) {
    // A place fits if offset plus size does not exceed the length. M.last ends at 18 + 2 = 20 and
    // just fits the 20 parameter bytes, M.past would end at 21. In the same way the flag at 2 fits
    // three bytes and the one at 3 does not, and M.proc would need 10 + 4 = 14 of 12. For _SYSTEM
    // the head gives no length, so 400 stands, and DI25 is no offset and stays as text.
    dir.write("struct.lst", "8 IOLen\r\n3 FlagLen\r\n20 ParamLen\r\n12 ProcLen\r\n1 CtrID\r\n4 Alignment\r\n" +
                                std::string(80, '-') + "\r\n" +
                                "000001\tSHORT\t2\tP0\tPAR\tM.last\t1.0000\t18,1.0\r\n"
                                "000002\tSHORT\t2\tP0\tPAR\tM.past\t1.0000\t19,1.0;B2\r\n"
                                "000003\tBYTE\t1\tM0\tFLAG\tM.flag\t1.0000\t2\r\n"
                                "000004\tBYTE\t1\tM0\tFLAG\tM.beyond\t1.0000\t3\r\n"
                                "000005\tFLOAT\t4\tM0\tPROCESS\tM.proc\t1.0000\t10,0.1\r\n"
                                "000006\tBYTE\t1\tM0\tDI\tM.in\t1.0000\t7/7\r\n"
                                "000007\tSHORT\t2\tM0\tAI\tM.analog\t1.0000\t8,0.1\r\n"
                                "000008\tLONG\t4\tP0\t_SYSTEM\tM.sys\t1.0000\t400\r\n"
                                "000009\tBYTE\t1\tM0\tDI\tM.model\t1.0000\tDI25\r\n");
    const struct_list list("struct.lst", nullptr, sink);
    ASSERT_EQ(list.entries().size(), 9U);
    // From the refused "19,1.0;B2" the offset and the scale are gone and the databases remain
    // behind their semicolon, so the entry still tells where it is recorded but no longer points
    // into the image.
    const std::vector<std::string> addresses{"18,1.0", ";B2", "2", "", "", "7/7", "", "400", "DI25"};
    for (std::size_t k = 0; k < addresses.size(); ++k) {
        EXPECT_EQ(list.entries()[k].address, addresses[k]) << list.entries()[k].path;
    }
    ASSERT_EQ(messages.size(), 4U);
    const std::vector<std::pair<std::string, std::string>> named{
        {"Zeile 9: Element M.past", "PAR (20 Bytes)"},
        {"Zeile 11: Element M.beyond", "FLAG (3 Bytes)"},
        {"Zeile 12: Element M.proc", "PROCESS (12 Bytes)"},
        {"Zeile 14: Element M.analog", "AI (8 Bytes)"},
    };
    for (std::size_t k = 0; k < named.size(); ++k) {
        const std::string& text = messages[k].text;
        EXPECT_NE(text.find((dir / "struct.lst").string() + ", " + named[k].first), std::string::npos) << text;
        EXPECT_NE(text.find(named[k].second), std::string::npos) << text;
    }
}

// The inputs and outputs of several controllers are told apart by the thousands of their offsets,
// each held against its own controller's IO length.
TEST_F(StructListTest, InputsAndOutputsOfSeveralControllersLieInTheirOwnImages) {
    // In 1003 the thousand selects the second controller and 3 is the offset in its image. One
    // byte there ends at 4 and fits the second IOLen, the two bytes of B.analog would end at 5.
    // Held against the first controller's 8 bytes they would have passed.
    dir.write("struct.lst", "8 IOLen\r\n1 CtrID\r\n4 IOLen\r\n2 CtrID\r\n" + std::string(80, '-') + "\r\n" +
                                "000001\tBYTE\t1\tM0\tDI\tA.in\t1.0000\t7/0\r\n"
                                "000002\tBYTE\t1\tM0\tDO\tB.out\t1.0000\t1003/1\r\n"
                                "000003\tSHORT\t2\tM0\tAI\tB.analog\t1.0000\t1003,0.1\r\n");
    const struct_list list("struct.lst", nullptr, sink);
    ASSERT_EQ(list.entries().size(), 3U);
    EXPECT_EQ(list.entries()[0].address, "7/0");
    EXPECT_EQ(list.entries()[1].address, "1003/1");
    EXPECT_EQ(list.entries()[2].address, "");
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].text.find("Zeile 8: Element B.analog"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("AI (4 Bytes)"), std::string::npos) << messages[0].text;
}

// Several controllers' images lie one after the other, the flags of each but the last filled up to
// the alignment; a head without a length of an image holds no line against it.
TEST(StructListHead, ImageLengthsAddUpOverTheTargets) {
    struct_header header;
    // Without any length the answer is no value and not 0; with 0 every line of that kind would
    // lie outside its image.
    EXPECT_EQ(header.imageLength(struct_header::List::ParamLen), std::nullopt);
    header.setAlignment(4);
    for (const int length : {120, 80}) {
        header.append(struct_header::List::ParamLen, length);
    }
    for (const int length : {3, 5}) {
        header.append(struct_header::List::FlagLen, length);
    }
    EXPECT_EQ(header.imageLength(struct_header::List::ParamLen), 200);
    // The first target's 3 flag bytes are filled up to 4 and the last one's 5 are left as they
    // are: 4 + 5 = 9. Filling up both would give 12.
    EXPECT_EQ(header.imageLength(struct_header::List::FlagLen), 9);
}

// The period is written as a count of milliseconds divided by 1000, with four decimals.
TEST_F(StructListTest, PeriodsFromNoneToTheLongestMillisecondCountAreTaken) {
    struct Case {
        std::string column;
        float period;
    };
    // Zero is a valid period, blanks around the number are ignored, and the last case is the
    // largest 32-bit count of milliseconds, 2147483647, divided by 1000.
    const std::vector<Case> cases{
        {"0.0000", 0.0F}, {"0.0200", 0.02F}, {"1.0000", 1.0F}, {" 2.5 ", 2.5F}, {"2147483.6470", 2147483.647F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        messages.clear();
        writeList("000003\tFLOAT\t4\tM0\tMEAS\tM.a\t" + c.column + "\t1\r\n");
        const struct_list list("struct.lst", nullptr, sink);
        ASSERT_EQ(list.entries().size(), 1U);
        EXPECT_FLOAT_EQ(list.entries()[0].period, c.period);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(StructListTest, MissingListIsReportedOnceAndLeavesEveryIdUnlisted) {
    struct_header header;
    const struct_list list("struct.lst", &header, sink);
    EXPECT_FALSE(list.found());
    EXPECT_TRUE(list.entries().empty());
    // Although nothing was read, the header handed in is usable and has its default alignment.
    EXPECT_EQ(header.alignment(), 4);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].text, "Konnte struct.lst nicht finden!");
    EXPECT_EQ(messages[0].context, "");
    EXPECT_EQ(messages[0].number, -100);
    EXPECT_EQ(messages[0].category, 1);
    EXPECT_NE(dir.read("Common.log").find("Konnte struct.lst nicht finden!\r\n"), std::string::npos);

    // Creating this makes the fixture's tables look for the list as well, and they share the sink,
    // so the number of messages is checked before this point.
    gid_vec ids;
    EXPECT_EQ(ids.add(17), nullptr);
    EXPECT_EQ(ids.getTotalLength(), 0);
}

// A list that is there but is no file is named as what it is, not as missing, and nothing waits.
TEST_F(StructListTest, AListThatIsAPipeOrADeviceIsReportedAsWhatItIs) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& file);
        const char* why;
    };
    // The lambdas return nothing, which the fatal assertion in the first one requires. That
    // assertion ends only the lambda and not the test.
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "is a named pipe, not a file"},
        {"a link to /dev/zero",
         [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
         "is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::filesystem::path file = dir.path() / "struct.lst";
        // The previous case's pipe has to go first, since neither a pipe nor a link can be created
        // under a name that is taken.
        std::filesystem::remove(file);
        c.make(file);
        const struct_list list("struct.lst", nullptr, sink);
        EXPECT_FALSE(list.found());
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0].text, "Konnte struct.lst nicht lesen: " + file.string() + ": " + c.why);
        EXPECT_NE(dir.read("Common.log").find(messages[0].text + "\r\n"), std::string::npos);
    }
}

TEST_F(StructListTest, RunFolderNamedWinReadsTheListOfItsParent) {
    struct Case {
        std::string runFolder;
        std::string listFolder;
    };
    // The folder's whole name has to be "win": one that merely ends or begins with it keeps its
    // own list.
    const std::vector<Case> cases{
        {"proj/win", "proj"},
        {"proj/Darwin", "proj/Darwin"},
        {"proj/winter", "proj/winter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runFolder);
        std::filesystem::create_directories(dir / c.runFolder);
        // An empty file is enough, because locate is only asked for the path.
        dir.write(c.listFolder + "/struct.lst", "");
        FDsetProjectFolder(dir / c.runFolder);
        EXPECT_EQ(struct_list::locate("struct.lst"), dir / c.listFolder / "struct.lst");
        // The list is removed so that a later case cannot find the one an earlier case left in the
        // parent folder.
        std::filesystem::remove(dir / c.listFolder / "struct.lst");
    }
}

TEST_F(StructListTest, IdListsLayOutValueBlocks) {
    // The sizes 2, 4 and 1 differ, so a wrong order or a skipped element shows up in the offsets.
    writeList("000003\tSHORT\t2\tP0\tPAR\tM.a\t1.0000\t1\r\n"
              "000005\tFLOAT\t4\tM0\tMEAS\tM.b\t1.0000\t2\r\n"
              "000150\tBYTE\t1\tE0\tEVT\tM.c\t1.0000\t3\r\n");
    gid_vec ids;
    EXPECT_EQ(ids.add(3), &ids);
    // An unknown id is reported by a null result but still joins the list of ids. It takes no
    // bytes: 5 starts at 2, straight behind the two bytes of 3, and the total is 2 + 4 = 6.
    EXPECT_EQ(ids.add(99), nullptr);
    EXPECT_EQ(ids.add(5), &ids);
    EXPECT_EQ(ids.ids(), (std::vector<int>{3, 99, 5}));
    EXPECT_EQ(ids.getOffset(3), 0);
    EXPECT_EQ(ids.getOffset(5), 2);
    EXPECT_EQ(ids.getOffset(99), -1);
    EXPECT_EQ(ids.getTotalLength(), 6);

    // Ids are not made unique. The repeated 3 gets two more bytes at the end, which makes 8, while
    // getOffset keeps answering with its first place.
    ids.add(3);
    EXPECT_EQ(ids.ids(), (std::vector<int>{3, 99, 5, 3}));
    EXPECT_EQ(ids.getOffset(3), 0);
    EXPECT_EQ(ids.getTotalLength(), 8);

    ids.add(150);
    // The selections are lists of their own with offsets counted anew: both entries of 3 make 4
    // bytes, and the event 150 starts at 0 although it comes last in the full list. The unknown 99
    // is in none of the three.
    const gid_vec parameters = ids.parameterIds();
    EXPECT_EQ(parameters.ids(), (std::vector<int>{3, 3}));
    EXPECT_EQ(parameters.getTotalLength(), 4);
    EXPECT_EQ(ids.measurementIds().ids(), (std::vector<int>{5}));
    const gid_vec events = ids.eventIds();
    EXPECT_EQ(events.ids(), (std::vector<int>{150}));
    EXPECT_EQ(events.getOffset(150), 0);

    ASSERT_NE(gid_vec::findElement(150), nullptr) << "an id far beyond the table's end is still stored";
    EXPECT_EQ(gid_vec::findElement(150)->path, "M.c");
    // An id inside the table that no line describes and a negative id both give null, so callers
    // need no range check of their own.
    EXPECT_EQ(gid_vec::findElement(4), nullptr);
    EXPECT_EQ(gid_vec::findElement(-1), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StructListTest, TablesAreReadOnceForTheirLifetime) {
    EXPECT_EQ(tables.list(), nullptr) << "nothing is read before it is needed";
    writeList("000003\tSHORT\t2\tP0\tPAR\tM.a\t1.0000\t1\r\n");
    // This first gid_vec triggers the reading. The list rewritten below is not noticed by the
    // second one, which is why 3 stays known and 4 does not appear.
    gid_vec first;
    writeList("000004\tSHORT\t2\tP0\tPAR\tM.b\t1.0000\t1\r\n");
    gid_vec second;
    EXPECT_NE(gid_vec::findElement(3), nullptr);
    EXPECT_EQ(gid_vec::findElement(4), nullptr);
    ASSERT_NE(tables.list(), nullptr);
    EXPECT_EQ(tables.list()->entries().size(), 1U);
}

TEST_F(StructListTest, TablesHandWhatTheReadingFindsToTheirSink) {
    writeList("000003\tSHORT\t2\tP0\tPAR\tM.a\t1.0000\t1\r\n000004\tWORD\t2\tP0\tPAR\tM.b\t1.0000\t1\r\n");
    // No list is read by hand here: the message comes from the tables' own reading, set off by
    // this object, and reaches the sink they were built with.
    gid_vec ids;
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].text.find("unbekannter Typ \"WORD\""), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].number, -100);
}

// The fixture is not used because it already owns a struct_tables, while this test needs the time
// before, between and after them.
TEST(StructTables, OneAtATimeAndNoListWithoutThem) {
    const TempFolder dir;
    const FundelRun fundel;
    FDsetProjectFolder(dir.path());
    dir.write("struct.lst", "--------\r\n000007\tSHORT\t2\tP0\tPAR\tM.a\t1.0000\t1\r\n");

    EXPECT_FALSE(struct_tables::exists());
    EXPECT_THROW(struct_tables::current(), std::logic_error);
    // Making an empty list of ids already needs the tables, so using ids too early fails at once
    // and not at the first lookup.
    EXPECT_THROW(gid_vec(), std::logic_error);
    EXPECT_THROW(gid_vec::findElement(7), std::logic_error);
    try {
        gid_vec::findElement(7);
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("element-id tables"), std::string::npos) << error.what();
    }
    {
        struct_tables run;
        EXPECT_EQ(&struct_tables::current(), &run);
        // A refused second object must leave the first one registered; the check that follows
        // would fail if the attempt had replaced or cleared it.
        EXPECT_THROW(struct_tables second, std::logic_error);
        EXPECT_EQ(&struct_tables::current(), &run);
        EXPECT_NE(gid_vec::findElement(7), nullptr);
    }
    // Leaving the block has to unregister the tables, otherwise the next ones could not be created
    // and lookups would reach a destroyed object.
    EXPECT_FALSE(struct_tables::exists());
    EXPECT_THROW(gid_vec::findElement(7), std::logic_error);

    // The next run reads the list anew.
    dir.write("struct.lst", "--------\r\n000008\tSHORT\t2\tP0\tPAR\tM.b\t1.0000\t1\r\n");
    // New tables start without anything from the earlier ones: 7 is gone together with the list
    // that held it.
    struct_tables next;
    EXPECT_EQ(gid_vec::findElement(7), nullptr);
    EXPECT_NE(gid_vec::findElement(8), nullptr);
}

TEST_F(StructListTest, ElementTableRefusesIdsOutsideItsRange) {
    element_table table(sink);
    // The entry's own id is left unset, as the table files an entry under the number given to set.
    struct_entry entry;
    entry.path = "M.x";
    // The refused ids lie directly outside both ends of the range from 0 to maxElementId, and each
    // refusal sends one message.
    EXPECT_FALSE(table.set(-1, entry));
    EXPECT_FALSE(table.set(maxElementId + 1, entry));
    EXPECT_EQ(messages.size(), 2U);
    // Storing at 1000 in an empty table makes room up to that id. The gap below it stays empty,
    // and an id beyond the end is answered with null like one in the gap.
    EXPECT_TRUE(table.set(1000, entry));
    ASSERT_NE(table.lookup(1000), nullptr);
    EXPECT_EQ(table.lookup(1000)->path, "M.x");
    EXPECT_EQ(table.lookup(999), nullptr);
    EXPECT_EQ(table.lookup(1001), nullptr);
}

} // namespace
