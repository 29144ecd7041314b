// The CANopen object dictionary of a target, vL_OBD_APP.c and vL_OBD_APP.h, from the objects and
// PDO mappings that the elements' rows collect.

#include "lumeno/codegen/CanOpenTables.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/SystemSettings.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using targetfiles::banner;
using targetfiles::TargetFilesTest;

// A row of the object tables opens with a tab and brings its own line end, so rows can follow each
// other directly. The SDO row below is built the other way round, with the line break in front,
// which is why the text expected around the two differs.
const std::string objectRow =
    "\t{ 0x2001, 3, CO_READ_PERM, INTEGER16, 2,  NULL, (unsigned char QL_MRAM*)&(*PARORG).Speed, "
    "0}, // Element Speed\r\n";
const std::string sdoRow =
    "\r\n\t{ 0x2001, 3, CO_READ_PERM, INTEGER16, 2, 0, 0, 100, (unsigned char QL_MRAM*)&(*PARORG).Speed, "
    "0 },";

// Fixture for the dictionary tests: it makes elements for the rows, reads back the two generated
// files, searches the reported lines and can hand the result to gcc.
class CanOpenDictionary : public TargetFilesTest {
protected:
    // An element placed into a PDO at `position`.
    CanOpenElement mapped(const std::string& name, const std::string& attribute = "CO_READ_PERM|PDO_MAP") {
        // The returned record carries a plain pointer to the element, so the fixture has to own
        // it. Growth of the vector moves the unique_ptrs but not the elements, so pointers handed
        // out earlier stay valid.
        elements.push_back(std::make_unique<Element>(name, 2, nullptr));
        return {elements.back().get(), name, "MODULDEF/System/" + name, "Root", attribute};
    }
    std::string source() const { return file("vL_OBD_APP.c"); }
    std::string header() const { return file("vL_OBD_APP.h"); }
    bool holds(const std::string& text, const std::string& part) const { return text.find(part) != std::string::npos; }
    // Finds the text as a part of some collected line. The lines pile up over a test, so a check
    // that something was not reported needs them cleared first.
    bool reportedText(const std::string& text) const {
        return std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // gcc takes the source, with the generated headers of a target beside it.
    bool compiles(bool directoryLayout) const {
        dir.write("qlnum.h", "");
        // The sample row takes the address of Speed through PARORG, so the parameter struct must
        // have a member of that name or the generated source does not compile.
        dir.write("source.h",
                  "typedef struct { short size; short Speed; } PARAM;\ntypedef struct { short f; } FLAG;\n"
                  "typedef struct { short size; short Flow; } QL_PROC;\ntypedef struct { short s; } SYSTEM;\n");
        // -Wall with -Werror turns a mere warning in the generated code into a failure, and -c
        // stops before linking, so no main or target library is needed. The parentheses around the
        // choice are required because + binds tighter than ?:. FIXTURES_DIR is joined to its
        // neighbours by the preprocessor's string literals and must itself be one.
        const std::string command = std::string("gcc -c -std=c99 -Wall -Werror ") +
                                    (directoryLayout ? "-DSTANDIN_CANOPEN_DIRECTORY " : "") + "-I '" +
                                    dir.path().string() + "' -I '" FIXTURES_DIR "/target-runtime' '" +
                                    (dir / "vL_OBD_APP.c").string() + "' -o '" + (dir / "x.o").string() + "'";
        return std::system(command.c_str()) == 0;
    }
    // A parameter object of the general layout with its SDO row, and a transmit PDO of 0x2100.
    void fillSample(CanOpenTables& tables, bool directoryLayout) {
        if (directoryLayout) {
            // The directory row names its descriptor table, Root_Speed_desc, instead of stating
            // type and access itself. The table's text must therefore be supplied too, or the row
            // would refer to an undeclared name.
            tables.descriptors = "\r\nVALUE_DESC_T CO_CONST Root_Speed_desc[1] = {\r\n\t{ (UNSIGNED8 *)0, "
                                 "CO_TYPEDESC_INTEGER16, CO_READ_PERM }\r\n };\r\n";
            tables.addObject("\r\n\t{ (unsigned char QL_MRAM*)&(*PARORG).Speed, (VALUE_DESC_T *)Root_Speed_desc, "
                             "0x2001, 1},",
                             0x2001, 3, mapped("Speed"), true, true);
        } else {
            tables.addObject(objectRow, 0x2001, 3, mapped("Speed"), false, true);
        }
        // The SDO rows name the data type as the layout's stack does.
        tables.sdoRanges = directoryLayout ? "\r\n\t{ 0x2001, 3, CO_READ_PERM, CO_TYPEDESC_INTEGER16, 2, 0, 0, 100, "
                                             "(unsigned char QL_MRAM*)&(*PARORG).Speed, 0 },"
                                           : sdoRow;
        // The count is set by hand beside the text and comes out as NUMSDO, so it has to match the
        // number of rows in sdoRanges.
        tables.sdoCount = 1;
        // First argument 2 is a transmit PDO, 1 a receive PDO, followed by its number and the
        // first mapping index of that direction. The element is given by index, subindex, size in
        // bytes and position; the entry written is index, subindex and size in bits, so 0x2100, 1
        // and 2 bytes give 0x21000110.
        tables.pdo(2, 1, 0x1A00).addElement(mapped("Flow"), 0x2100, 1, 2, 0);
    }

    // As a fixture member this outlives the tables and writers local to a test body, which hold
    // pointers into it.
    std::vector<std::unique_ptr<Element>> elements;
};

// A PDO's row is fixed by its number, with mapping index base plus number minus one: number 3
// gives 0x1600 + 2 = 0x1602. The unused number 2 still gets a row with zero entries, and the size
// define counts it, giving 3. The 0xffff end row is outside that count, hence the +1 in the array
// bound.
TEST_F(CanOpenDictionary, ReceivePdosOneAndThreeKeepAnEmptyRowBetween) {
    CanOpenTables tables;
    tables.pdo(1, 1, 0x1600).addElement(mapped("A"), 0x2000, 1, 2, 0);
    tables.pdo(1, 3, 0x1600).addElement(mapped("B"), 0x2001, 2, 4, 0);
    ASSERT_TRUE(tables.writeFiles(false));
    EXPECT_TRUE(holds(source(), "USR_as_RxPDOMappingObj[PDO_k_RXPDODIR_SIZE+1] = {\r\n"
                                "\r\n\t{0x1600,1,{0x20000110UL,0,0,0,0,0,0,0},NULL},"
                                "\r\n\t{0x1601,0,{0,0,0,0,0,0,0,0},NULL},"
                                "\r\n\t{0x1602,1,{0x20010220UL,0,0,0,0,0,0,0},NULL},"
                                "\r\n\t{0xffff,0xff,{0,0,0,0,0,0,0,0},NULL}\r\n\t};\r\n"))
        << source();
    EXPECT_TRUE(
        holds(header(), "#define PDO_k_RXPDODIR_SIZE      3 /* number of RxPDO's. possible values: 1 to 512 */\r\n"));
    EXPECT_FALSE(holds(header(), "PDO_k_TXPDODIR_SIZE"));
}

// The directory row of a mapping record names the mapping object of the PDO's own row: RPDO 3's is
// 0x1602, not the row number before its empty rows.
TEST_F(CanOpenDictionary, DirectoryRowsNameTheMappingObjectOfTheirPdo) {
    systemSettings().canOpenType = 1;
    CanOpenTables tables;
    tables.pdo(1, 1, 0x1600).addElement(mapped("A"), 0x2000, 1, 2, 0);
    tables.pdo(1, 3, 0x1600).addElement(mapped("B"), 0x2001, 2, 4, 0);
    ASSERT_TRUE(tables.writeFiles(true));
    // The record names run on without gaps, rp0 and rp1, while the object index keeps the gap,
    // 0x1600 and 0x1602. The last figure is the number of descriptor rows: one for the entry count
    // plus one for the single object, so 2.
    EXPECT_TRUE(holds(source(), "\r\nOBJDIR_T objDir[] = {\r\n\t#include \"feste_objekte.c\"\r\n"
                                "\r\n\t#include \"rpdo_pars.c\""
                                "\r\n\t{ (unsigned char QL_MRAM*)&rp0_map, (VALUE_DESC_T *)rp0_map_desc, 0x1600, 2},"
                                "\r\n\t{ (unsigned char QL_MRAM*)&rp1_map, (VALUE_DESC_T *)rp1_map_desc, 0x1602, 2},"
                                "\r\n};\r\n"))
        << source();
    // Counts the two mapping rows; the rows that the #include lines bring into the initializer are
    // not part of it.
    EXPECT_TRUE(holds(header(), "#define NUM_OBJ_DIR_ELEMS      2 \r\n"));
    EXPECT_TRUE(holds(source(), "} PDO_MAPPING8_T;\r\n"));
    // The mapping tables stand in the directory layout only as their defines.
    EXPECT_FALSE(holds(source(), "USR_as_RxPDOMappingObj"));
}

// Positions 0 and 2: the record counts two entries, the descriptor has a row for the count and one
// per object; an object without attributes takes those of the one before it.
TEST_F(CanOpenDictionary, MappingRecordOfPositionsZeroAndTwo) {
    PDO_OBJ pdo(2, 1, 0x1A00);
    // The return value is 1 when the object was mapped and 0 when its position was refused.
    EXPECT_EQ(pdo.addElement(mapped("A", "CO_READ_PERM|PDO_MAP"), 0x2000, 1, 2, 0), 1);
    EXPECT_EQ(pdo.addElement(mapped("B", ""), 0x2001, 0x10, 1, 2), 1);
    EXPECT_EQ(pdo.countEntries(), 2);
    std::string mapping;
    std::string row;
    // The number 4 goes into the names, tp4_map and tp4_map_desc. Entries are packed: position 2
    // becomes the second value, with no zero for the free position 1. Subindex 0x10 with one byte
    // gives 0x20011008, and two entries plus the count row make the 3 in both the descriptor bound
    // and the directory row.
    pdo.writeMapping(mapping, row, 4, 0);
    EXPECT_EQ(mapping, "\r\nPDO_MAPPING2_T       tp4_map = { 2, { 0x20000110UL, 0x20011008UL } };\r\n"
                       "\r\nVALUE_DESC_T CO_CONST \ttp4_map_desc[3] = {"
                       "\r\n\t{ 0, CO_TYPEDESC_UNSIGNED8, CO_READ_PERM | CO_NUM_VAL }, "
                       "\r\n\t{ 0,CO_TYPEDESC_UNSIGNED32 , CO_READ_PERM|PDO_MAP }, "
                       "\r\n\t{ 0,CO_TYPEDESC_UNSIGNED32 , CO_READ_PERM|PDO_MAP }, \r\n};\r\n");
    EXPECT_EQ(row, "\r\n\t{ (unsigned char QL_MRAM*)&tp4_map, (VALUE_DESC_T *)tp4_map_desc, 0x1a00, 3},");
}

TEST_F(CanOpenDictionary, BadPositionsAreReportedAndNotMapped) {
    PDO_OBJ pdo(1, 1, 0x1600);
    ASSERT_EQ(pdo.addElement(mapped("First"), 0x2000, 1, 2, 3), 1);
    struct Case {
        int position;
        const char* message;
    };
    // Both sides of the allowed range 0 to 7, then a position that is already taken. The last
    // message names the element that holds the place as well as the late one.
    const Case cases[] = {
        {8, "CANOPEN-Element(Late) : Folge-Position sollte zw. 0 bis 7 sein"},
        {-1, "CANOPEN-Element(Late) : Folge-Position sollte zw. 0 bis 7 sein"},
        {3, "CANOPEN(Elem:Late, Index:0x2005) : PDO-Eintrag existiert bereits (Elem:First)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdo.addElement(mapped("Late"), 0x2005, 0, 2, c.position), 0) << c.position;
        EXPECT_TRUE(reportedText(c.message)) << c.message;
    }
    EXPECT_EQ(pdo.countEntries(), 1);
    // The mappings are indexed by position, not by order of adding, and a refused element leaves
    // the earlier one in place.
    EXPECT_EQ(pdo.mappings[3].name, "First");
}

// Objects go by index range into their tables; 0x1400 lies in none and is left out; a table with
// its head alone is a blank.
TEST_F(CanOpenDictionary, ObjectsByRangeAndEmptyTablesAsBlanks) {
    // The objects are added out of index order, so the table they land in depends on the index and
    // not on the order of the calls.
    CanOpenTables tables;
    tables.addObject("\t{ 0x1400 }, // Element Gap\r\n", 0x1400, 0, mapped("Gap"), false, true);
    tables.addObject(objectRow, 0x2001, 3, mapped("Speed"), false, true);
    const std::string generalRow = "\t{ 0x1000, 0, CO_READ_PERM, INTEGER16, 2,  NULL, NULL, 0}, // Element Id\r\n";
    tables.addObject(generalRow, 0x1000, 0, mapped("Id"), false, true);
    tables.sdoRanges = sdoRow;
    tables.sdoCount = 1;
    ASSERT_TRUE(tables.writeFiles(false));
    const std::string text = source();
    EXPECT_FALSE(holds(text, "0x1400"));
    EXPECT_FALSE(holds(text, "USR_as_DeviceSpecificObj"));
    EXPECT_TRUE(holds(text, "USR_as_ManufacturerSpecificObj[] = {\r\n" + objectRow +
                                "\r\n\t{0xffff,0xff,0,0,0,NULL,NULL,NULL}\r\n\t};\r\n"));
    EXPECT_TRUE(holds(text, "USR_as_GeneralDeviceObj[] = {\r\n" + generalRow));
    // The two empty mapping tables and the device table.
    EXPECT_TRUE(holds(
        text, banner + "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n#include \"vL_OBD_APP.h\"\r\n \r\n"))
        << text;
    EXPECT_TRUE(holds(text, "\t};\r\n  \r\n\r\ntypedef struct\r\n{\r\n\tunsigned short \tindex;")) << text;
    EXPECT_TRUE(holds(text, "E_CO_OBJ\tQL_CONST\tQL_MIO\ttab_SDO[] =\r\n{" + sdoRow + "\r\n};"));
    // The whole header is compared: with no PDO and no node file it holds NUMSDO as its one value
    // define.
    EXPECT_EQ(header(), banner + "#ifndef _vL_OBD_APP_\r\n#define _vL_OBD_APP_\r\n\r\n\r\n#define NUMSDO      1 \r\n"
                                 "\r\n#endif // _vL_OBD_APP_\r\n");
}

// Without SDO rows and PDOs neither file is made, though objects were collected.
TEST_F(CanOpenDictionary, NoSdoRowsAndNoPdosMakeNoFiles) {
    dir.write("canopenconf.txt", "1,0,0x1A00,0x1600\r\n");
    CanOpenTables tables;
    tables.addObject(objectRow, 0x2001, 3, mapped("Speed"), false, true);
    // True means that nothing failed, not that files exist. The node file alone does not cause any
    // to be written either.
    EXPECT_TRUE(tables.writeFiles(false));
    EXPECT_FALSE(std::filesystem::exists(dir / "vL_OBD_APP.c"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vL_OBD_APP.h"));
}

TEST_F(CanOpenDictionary, NodeTableTakesEachLineUpToItsFirstComma) {
    dir.write("canopenconf.txt", "5,node\r\nplain\r\n\r\n7,0x100,0x1A04\r\n");
    CanOpenTables tables;
    // Without SDO rows or PDOs no files would be made, so the node table needs this sample to show
    // up at all.
    fillSample(tables, false);
    ASSERT_TRUE(tables.writeFiles(false));
    EXPECT_TRUE(holds(source(), "\r\nunsigned char tabNodeID[2] = { \r\n\t5,7,\r\n\t };")) << source();
    EXPECT_TRUE(holds(header(), "\r\n#define NUMOFNODES      2 \r\n"));
    EXPECT_TRUE(reportedText("canopenconf.txt line 2: no \",\" after the node id"));
}

TEST_F(CanOpenDictionary, NodeLinesInPiecesOf99) {
    // The head is 2 + 97 = 99 characters, exactly one piece. The rest, "3,tail", is read as a line
    // of its own and yields node 3, so this one line gives two ids.
    const std::string longLine = "1," + std::string(97, 'x') + "3,tail";
    struct Case {
        std::string text;
        int32_t count;
        std::string ids;
        std::vector<int32_t> longLines;
        std::vector<int32_t> withoutNode;
    };
    // The empty or blank line is neither counted nor reported, and a last line without a line end
    // still counts. The 99 z's fill one piece exactly: the line is not listed as long, and its
    // line end does not start another piece. With no comma it is listed as being without a node.
    const Case cases[] = {
        {"5,node\n", 1, "5,", {}, {}},
        {"5,a\r\n6;b\r\n \r\n", 1, "5,", {}, {2}},
        {"7,x", 1, "7,", {}, {}},
        {longLine + "\r\n2,y\r\n", 3, "1,3,2,", {1}, {}},
        {std::string(99, 'z') + "\n", 0, "", {}, {1}},
        {"", 0, "", {}, {}},
    };
    for (const Case& c : cases) {
        const CanOpenNodes nodes = readCanOpenNodes(c.text);
        EXPECT_EQ(nodes.count, c.count) << c.text;
        EXPECT_EQ(nodes.ids, c.ids) << c.text;
        EXPECT_EQ(nodes.longLines, c.longLines) << c.text;
        EXPECT_EQ(nodes.linesWithoutNode, c.withoutNode) << c.text;
    }
}

// Objects of one index: the newest first, after the smaller indexes; a clash is reported with COT
// on (index alone) and off (index and subindex), never with MCO=1, and the object goes in all the same.
TEST_F(CanOpenDictionary, ClashingObjectsAreReportedAndKept) {
    struct Case {
        int cot;
        int mco;
        bool reported;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}};
    for (const Case& c : cases) {
        // The second case reports the very text that the third must not find, so lines left from
        // an earlier pass would make the third fail.
        lineSink->toolLines.clear();
        systemSettings().canOpenType = static_cast<uint8_t>(c.cot);
        // The setting is the inverse of MCO: MCO=1 is stored as 0 and switches the report off.
        systemSettings().canOpenObjects = static_cast<uint8_t>(c.mco == 1 ? 0 : 1);
        CodeWriter writer;
        // With no current element set the object is dropped. The argument is evaluated all the
        // same, so mapped() has put an element into the vector, which the elements.back() below
        // relies on in the first pass.
        writer.addCanOpenObject("no element", 0x2000, 1, mapped("None"));
        EXPECT_TRUE(writer.canOpen().objects().empty());
        writer.setCurElement(elements.back().get());
        writer.addCanOpenObject("first", 0x2000, 1, mapped("One"));
        writer.addCanOpenObject("second", 0x2000, 2, mapped("Two"));
        writer.addCanOpenObject("lower", 0x1800, 0, mapped("Low"));
        std::vector<std::string> rows;
        for (const CO_OBJ_DIR& object : writer.canOpen().objects()) {
            rows.push_back(object.row);
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"lower", "second", "first"})) << c.cot;
        EXPECT_EQ(reportedText("CanOpen-Elem(Two) / index (0x2000) exists (One) "), c.reported) << c.cot << c.mco;
    }
    // With COT off, the differing subindexes 1 and 2 in the loop's first case were no clash; here
    // index and subindex are both equal and it is one. The fresh names Three and Four keep lines
    // from the loop from matching.
    systemSettings().canOpenType = 0;
    systemSettings().canOpenObjects = 1;
    CodeWriter writer;
    writer.setCurElement(elements.back().get());
    writer.addCanOpenObject("first", 0x2000, 1, mapped("Three"));
    writer.addCanOpenObject("again", 0x2000, 1, mapped("Four"));
    EXPECT_TRUE(reportedText("CanOpen-Elem(Four) / index (0x2000) exists (Three) "));
}

TEST_F(CanOpenDictionary, BothLayoutsCompile) {
    if (std::system("command -v gcc >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no gcc";
    }
    dir.write("canopenconf.txt", "1,0,0x1A00,0x1600\r\n");
    // The order matters: both passes write the same file names, so after the loop source() holds
    // the directory layout, where the tp0_map record is expected.
    for (const bool directoryLayout : {false, true}) {
        CanOpenTables tables;
        fillSample(tables, directoryLayout);
        ASSERT_TRUE(tables.writeFiles(directoryLayout));
        EXPECT_TRUE(compiles(directoryLayout)) << source();
    }
    EXPECT_TRUE(holds(source(), "\r\nPDO_MAPPING1_T       tp0_map = { 1, { 0x21000110UL } };\r\n"));
}

// A file that cannot be made is an export error naming it; the other is written.
TEST_F(CanOpenDictionary, AFileThatCannotBeMadeIsReported) {
    // A directory that already has the file's name makes opening it for writing fail.
    std::filesystem::create_directory(dir / "vL_OBD_APP.c");
    CanOpenTables tables;
    fillSample(tables, false);
    EXPECT_FALSE(tables.writeFiles(false));
    EXPECT_TRUE(reportedUnwritten("vL_OBD_APP.c"));
    // The header is written completely, down to its closing #endif, even though writeFiles
    // returned false for the source.
    EXPECT_TRUE(header().ends_with("\r\n#define NUMSDO      1 \r\n\r\n#endif // _vL_OBD_APP_\r\n"));
}

} // namespace
