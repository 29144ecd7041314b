// The preserve tables: the entries that the parameter, system and process assigns add while their
// data is allocated, and the three C files of the project folder.

#include "lumeno/codegen/PreserveTables.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "support/CSyntaxCheck.h"
#include "support/TargetFiles.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Common to the three files; it ends before the table's name, which each file adds itself. An
// entry is the index times 4 plus the size code, so index 2 with 4 bytes gives 2 * 4 + 3 = 0xb.
const std::string head = "\r\n/*\r\nQLIndex << 2 + sizeCode\r\nsizeCode:\t00\tchar/unsigned char\r\n"
                         "\t\t01\tshort/unsigned short\r\n\t\t10\tString - next value size of string\r\n"
                         "\t\t11\tlong/unsigned long\r\n*/\r\nconst unsigned short ";

// Builds elements with a chosen size, index and assign type and allocates them through a real
// CodeWriter, so that the entries come from the assigns' own allocData and not from direct calls
// to the tables.
class PreserveTablesTest : public NumericElementTest {
protected:
    PreserveTablesTest() {
        writer.setCurrentModul(&root, false);
        systemSettings().elementIndexMode = 0;
    }

    // A numeric element of `size` bytes with element index `index` and an assign of `type`.
    Element& numeric(int16_t size, int32_t index, int16_t type = 1) {
        NumShape shape;
        shape.byteSize = size;
        shape.assignType = type;
        ENum& element = makeNum(shape);
        element.setAssign(makeAssignKind(type, "", "", &root));
        indexed(element, index);
        return element;
    }
    // A string element with a parameter assign. The running numbers keep names and IDs distinct
    // when a test makes several elements.
    Element& string(int32_t index) {
        DStr* device = newDStr();
        device->setAttr("ID", u"S" + platform::windows1252ToUtf16(nextNumber()));
        device->maxChar = 19;
        ElementDef& def = newDefinition("Text" + nextNumber(), "S" + nextNumber());
        Element& element = keep(std::make_unique<EStr>(device, &def, makeAssignKind(1, "", "", &root)));
        indexed(element, index);
        return element;
    }
    // allocData is given the name, size and count but no element index, so the element has to be
    // the writer's current one during the call. It is reset afterwards so that the writer keeps no
    // pointer to it.
    void allocate(Element& element) {
        writer.setCurElement(&element);
        element.getAssign()->allocData(&writer, element.getName().c_str(), element.getByteSize(), 1);
        writer.setCurElement(nullptr);
    }
    const std::map<int32_t, std::string>& entries(PreserveTables::Table table) {
        return writer.preserveTables().entries(table);
    }

    // Declared before the writer, which holds a pointer to it as the current module, and therefore
    // destroyed after it.
    Modul root{"Root", nullptr};
    CodeWriter writer;

private:
    void indexed(Element& element, int32_t index) {
        element.setIndexName("E" + nextNumber());
        // A negative index stores nothing, which stands for an element that the element index
        // leaves out.
        if (index >= 0) {
            element.storeElIdx(index);
        }
    }
};

TEST_F(PreserveTablesTest, EntriesCarryTheIndexAndTheSizeCodeInAllocationOrder) {
    allocate(numeric(1, 0));
    allocate(numeric(2, 1));
    allocate(numeric(4, 2));
    // The length has to be set before the string is allocated; 20 appears as 0x14 behind the
    // string's own entry.
    writer.setStringLength(20);
    allocate(string(3));
    // Type 17 goes to the system table and 24 to the process table, while the type 1 used above
    // goes to the parameters.
    allocate(numeric(2, 4, 17));
    allocate(numeric(4, 5, 24));
    // The string has index 3 and code 2, so 3 * 4 + 2 = 0xe, and its size follows within the same
    // map entry.
    const std::map<int32_t, std::string> parameters{{0, "0"}, {1, "0x5"}, {2, "0xb"}, {3, "0xe, 0x14"}};
    EXPECT_EQ(entries(PreserveTables::parameters), parameters);
    // Keys count within each table: the fifth element allocated is the first of the system table
    // and gets key 0. Its value is 4 * 4 + 1 = 0x11.
    EXPECT_EQ(entries(PreserveTables::system), (std::map<int32_t, std::string>{{0, "0x11"}}));
    EXPECT_EQ(entries(PreserveTables::process), (std::map<int32_t, std::string>{{0, "0x17"}}));
}

// An element index that the 16-bit entry cannot carry, or a value of 8 bytes whose size has no
// code, would give the controller a wrong element: reported, and no entry. An element that the
// element index leaves out gets no entry and no report.
TEST_F(PreserveTablesTest, AnElementWithoutAFittingIndexOrSizeIsAnExportErrorAndGetsNoEntry) {
    struct Case {
        int16_t size;
        int32_t index;
    };
    // Index 8192 comes twice, each time with a new element, to show that a repeated fault is
    // reported again.
    const Case cases[] = {{2, -1}, {2, 8192}, {8, 3}, {2, 8192}};
    for (const Case& c : cases) {
        allocate(numeric(c.size, c.index));
    }
    allocate(numeric(2, 8191));
    // 8191 is the highest index accepted: 8191 * 4 + 1 = 0x7ffd. Its key is 0, so the rejected
    // elements before it used up no position.
    EXPECT_EQ(entries(PreserveTables::parameters), (std::map<int32_t, std::string>{{0, "0x7ffd"}}));
    // Three reports for four cases, since the element without an index is passed over silently.
    EXPECT_EQ(std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                            [](const std::string& line) { return line.find("Preserve") != std::string::npos; }),
              3);
    EXPECT_GT(errHandler().getErrorCount(), 0);
}

// Both elements have a valid index and size, so only the writer's mode can keep them out. The
// first mode is switched off before the second is set, which tests each one alone.
TEST_F(PreserveTablesTest, ModulesWithoutDefinitionCodeAndGlobalStructsAddNoEntry) {
    writer.setGlobalStructMode(true);
    allocate(numeric(2, 1));
    writer.setGlobalStructMode(false);
    writer.setEmitDefinitions(false);
    allocate(numeric(2, 2));
    EXPECT_TRUE(entries(PreserveTables::parameters).empty());
}

// Fills the tables directly, without writer or elements, to check only the files.
class PreserveFiles : public targetfiles::TargetFilesTest {};

TEST_F(PreserveFiles, EachFileHoldsBannerHeadEntriesAndTheClosingZero) {
    PreserveTables tables;
    for (int n = 0; n < 9; ++n) {
        // Single digits, so the decimal text behind 0x is also the right hexadecimal number.
        tables.addPar("0x" + std::to_string(n + 1));
    }
    // A string's two values are added as one text and written unchanged.
    tables.addProc("0xe, 0x14");
    ASSERT_TRUE(tables.writeFiles());
    // Nine entries: a line break after the eighth, the ninth on the next line.
    EXPECT_EQ(file("preservePar.c"), targetfiles::banner + head +
                                         "QL_TabPreservePar[] = {\r\n0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, \r\n"
                                         "0x9, 0x00 };");
    // A table without entries still gets its file, with the closing zero as its only value, so the
    // array is never empty.
    EXPECT_EQ(file("preserveSys.c"), targetfiles::banner + head + "QL_TabPreserveSys[] = {\r\n0x00 };");
    EXPECT_EQ(file("preserveProc.c"), targetfiles::banner + head + "QL_TabPreserveProc[] = {\r\n0xe, 0x14, 0x00 };");
    if (haveGcc()) {
        for (const char* name : {"preservePar.c", "preserveSys.c", "preserveProc.c"}) {
            // Each file has to compile alone and without warnings, as it includes no header. The
            // object goes to /dev/null and leaves nothing in the project folder; without gcc this
            // part is skipped.
            const std::string command = "gcc -c -std=c99 -Wall -Werror -o /dev/null '" + (dir / name).string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << name;
        }
    }
}

TEST_F(PreserveFiles, AFileThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten) {
    std::filesystem::create_directory(dir / "preserveSys.c");
    PreserveTables tables;
    // One failed file makes the whole result false, even though the other two are written.
    EXPECT_FALSE(tables.writeFiles());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "preservePar.c"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "preserveProc.c"));
    EXPECT_TRUE(reportedUnwritten("preserveSys.c"));
}

} // namespace
