// The element-index tables: pointer, offset and meta tables per controller module, and the
// language texts, written at the end of the element walk.

#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/run/SystemSettings.h"
#include "support/CSyntaxCheck.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using targetfiles::banner;

namespace {

// The registry and the tables belong to the shared state of elemIdxState(), so a test that fills
// them more than once has to free the entries in between. The files must be open before rows are
// written and closed before they are read.
class ElementIndexTables : public targetfiles::TargetFilesTest {
protected:
    // One ordinary module "Root" with controller key "1", walked with the rows that `fill` adds.
    template <typename Fill> void module(Fill fill, bool instanceArrays = false) {
        // The rows are filed under the key while the module is open. The entry then gives the key
        // its heading "Pumpen" and the name "Pump", which the meta tables carry in their array
        // names.
        tables.addModul("Root", "1", instanceArrays);
        fill();
        tables.addModulEntry("Pumpen", "Pump", "1");
        tables.joinLists();
    }
    // Writes and closes all tables, then reads one file back. A test that needs a second file
    // takes it with file(), since another call would write the tables again. The range to leave
    // out is parsed here, so indexTablePrefix must be set before the call.
    std::string written(const std::string& name) {
        tables.writeTables(registry, parseExcludedRange(systemSettings().indexTablePrefix));
        EXPECT_TRUE(tables.closeFiles());
        return file(name);
    }

    ElemIdxRegistry& registry = elemIdxState().registry;
    ElemIdxTables& tables = elemIdxState().tables;
};

// The text expected before the first row of a pointer table. The key ends both the macro and the
// array name, so "1" and "1_" give two distinct arrays; length is the number of lines, fillers
// included.
std::string pointerHead(const std::string& key, int length) {
    return "\r\n\r\n/*\r\nPumpen\r\nPump\r\ntypedef struct {\r\n\tvoid *pnt;\r\n\tunsigned char size;\r\n"
           "\tunsigned char mask;\r\n\t\t\t\r\n} QL_IDX_PNT_TAB;\r\n\r\n*/\r\n#define QL_ELEMIDXPNTTAB" +
           key + "\r\nQL_CONST QL_MCOM QL_IDX_PNT_TAB ElemIdxPntTab" + key + "[" + std::to_string(length) + "] = {\r\n";
}

// The rows come in as 5, 1, 2 and leave in index order. A line's position is its element index, so
// the length is the highest index plus one, 6, and the gaps 0, 3 and 4 are filled.
TEST_F(ElementIndexTables, RowsOneTwoAndFiveGiveSixLinesWithFillers) {
    tables.openFiles();
    module([&] {
        for (int index : {5, 1, 2}) {
            tables.addPntRow("1", index, "\t{ row" + std::to_string(index) + " },\r\n");
        }
    });
    EXPECT_EQ(written("QLI_PntTab.c"), banner + pointerHead("1", 6) +
                                           "\t/*   0    0h*/\t{NULL, 0, 0},\r\n"
                                           "\t/*   1    1h*/\t{ row1 },\r\n"
                                           "\t/*   2    2h*/\t{ row2 },\r\n"
                                           "\t/*   3    3h*/\t{NULL, 0, 0},\r\n"
                                           "\t/*   4    4h*/\t{NULL, 0, 0},\r\n"
                                           "\t/*   5    5h*/\t{ row5 },\r\n};\r\n");
}

TEST_F(ElementIndexTables, AnExcludedRangeLeavesItsLinesOutOfEveryTable) {
    struct Case {
        const char* rp;
        int length;
        std::string lines;
        bool warned;
    };
    const std::string all = "0:1:2:3:4:5:6:7:";
    const Case cases[] = {
        {"3-5", 6, "0:1:2:5:6:7:", false},
        {"2", 6, "2:3:4:5:6:7:", false},
        {"", 8, all, false},
        {"5-3", 8, all, true},
        {"a-b", 8, all, true},
        {"0-20", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rp);
        // Cleared for each case, so that a warning from the case before cannot count for this one.
        lineSink->toolLines.clear();
        systemSettings().indexTablePrefix = c.rp;
        // Without this the entries of the previous case would still be in the shared tables.
        tables.freeEntries();
        tables.openFiles();
        module([&] {
            for (int index = 0; index < 8; ++index) {
                // Each row is its index and a colon, so the rows strung together show which
                // indices survived, and the colons count them.
                const std::string row = std::to_string(index) + ":\r\n";
                tables.addPntRow("1", index, row);
                tables.addOffRow("1", index, row);
                tables.addTypeMeta("1", index, 3, row);
            }
        });
        const std::string pnt = written("QLI_PntTab.c");
        EXPECT_NE(pnt.find("ElemIdxPntTab1[" + std::to_string(c.length) + "]"), std::string::npos) << pnt;
        const auto rowsOf = [](const std::string& text, const std::string& from) {
            std::string rows;
            for (std::size_t at = text.find("*/", text.find(from)); at != std::string::npos; at = text.find("*/", at)) {
                at += 2;
                const std::size_t end = text.find("\r\n", at);
                rows += text.substr(at, end - at);
            }
            return rows;
        };
        EXPECT_EQ(rowsOf(pnt, "ElemIdxPntTab1"), c.lines);
        EXPECT_EQ(rowsOf(file("QLI_OffTab.c"), "ElemIdxOffTab1"), c.lines);
        const std::string meta = file("QLI_Meta.c");
        // Cut before the numeric table, because the lines of the later meta tables also begin with
        // an index comment and would be counted as types.
        EXPECT_EQ(
            rowsOf(meta.substr(0, meta.find("QLMetaNumI")), "QlMetaTypeTab_"),
            std::string(c.lines.empty() ? "" : "") + [&] {
                std::string types;
                // One type per remaining row: the six colons of the "3-5" case give six
                // QL_TypeESTR entries, the type of kind 3.
                for (char ch : c.lines) {
                    types += ch == ':' ? "\tQL_TypeESTR," : "";
                }
                return types;
            }());
        // With every line excluded the declared length is 0, but the braces still get one zero
        // record.
        if (c.lines.empty()) {
            EXPECT_NE(pnt.find("] = {\r\n {0, 0, 0} };\r\n"), std::string::npos) << pnt;
        }
        EXPECT_EQ(!lineSink->toolLines.empty(), c.warned);
    }
}

// Under "1_" only the pointer row is kept; the offset and meta rows vanish. Rows under "2" are
// dropped too, as the entry was made for key "1".
TEST_F(ElementIndexTables, AnInstanceEntryWritesOnlyAPointerTableKeyedWithUnderscore) {
    tables.openFiles();
    module(
        [&] {
            tables.addPntRow("1", 1, "ordinary\r\n");
            tables.addPntRow("1_", 1, "instance\r\n");
            tables.addOffRow("1_", 2, "dropped\r\n");
            tables.addTypeMeta("1_", 2, 1, "dropped");
            tables.addPntRow("2", 3, "other target\r\n");
        },
        true);
    const std::string pnt = written("QLI_PntTab.c");
    EXPECT_EQ(pnt, banner + pointerHead("1", 2) +
                       "\t/*   0    0h*/\t{NULL, 0, 0},\r\n\t/*   1    1h*/ordinary\r\n};\r\n" + pointerHead("1_", 2) +
                       "\t/*   0    0h*/\t{NULL, 0, 0},\r\n\t/*   1    1h*/instance\r\n};\r\n");
    // Key "1" has pointer rows only, so these files hold nothing beyond the banner, not even an
    // empty table.
    EXPECT_EQ(file("QLI_OffTab.c"), banner);
    EXPECT_EQ(file("QLI_Meta.c"), banner);
}

TEST_F(ElementIndexTables, SourceRowsReplaceRowsOfTheirIndex) {
    tables.openFiles();
    module([&] { tables.addPntRow("1", 1, "walk\r\n"); });
    // These rows are added after the lists are joined and are found by module name, not by key.
    // Index 1 replaces the walked row, index 2 lengthens the table to 3, and "Other" has no entry
    // to go to.
    tables.addElement("Root", 1, "source\r\n");
    tables.addElement("Root", 2, "added\r\n");
    tables.addElement("Other", 3, "no entry\r\n");
    EXPECT_EQ(written("QLI_PntTab.c"), banner + pointerHead("1", 3) +
                                           "\t/*   0    0h*/\t{NULL, 0, 0},\r\n\t/*   1    1h*/source\r\n"
                                           "\t/*   2    2h*/added\r\n};\r\n");
}

TEST_F(ElementIndexTables, MetaTablesCompleteNumericRowsWithTheLimitIndices) {
    registry.setIndex("Tank_Level", 4);
    registry.setIndex("Tank_Max", -1);
    tables.openFiles();
    module([&] {
        // A numeric row is handed over unfinished; the two limit indices and the closing brace are
        // added when the tables are written.
        tables.addTypeMeta("1", 1, 1, "\t{ n1, ");
        // The last name is written first: Tank_Level gives 4, then Tank_Max gives -1, hence "{ n1,
        // 4, -1}".
        tables.addNumMeta("1", 1, "Tank_Max", "Tank_Level");
        tables.addTypeMeta("1", 3, 1, "\t{ n3, ");
        tables.addTypeMeta("1", 2, 5, "\t{ d2 },\r\n");
        // Kind 9 matches no table, so its row is dropped and index 5 does not lengthen the type
        // table, which ends at 3.
        tables.addTypeMeta("1", 5, 9, "unknown kind");
    });
    const std::string numHead = "QLMetaNumI QlMetaNumTab_Pump[] = {\r\n";
    const std::string meta = written("QLI_Meta.c");
    EXPECT_TRUE(meta.starts_with(banner + "short QlMetaTypeTab_Pump[] = {\r\n\t/*0*/\t0,\r\n\t/*1*/\tQL_TypeENUM,\r\n"
                                          "\t/*2*/\tQL_TypeEDAT,\r\n\t/*3*/\tQL_TypeENUM,\r\n};\r\n\r\n\r\n"))
        << meta;
    // Row 3 was given no limit names and gets -1 for both. Index 2 is a date, so here it is only a
    // filler.
    EXPECT_NE(meta.find(numHead + "\t/*0*/\t{NULL, 0, 0, 0},\r\n\t/*1*/\t{ n1, 4, -1},\r\n"
                                  "\t/*2*/\t{NULL, 0, 0, 0},\r\n\t/*3*/\t{ n3, -1, -1},\r\n};\r\n\r\n\r\n"),
              std::string::npos)
        << meta;
    // Empty tables open with their one line; the last table closes the entry.
    EXPECT_NE(meta.find("QLMetaBinI QlMetaBinTab_Pump[] = {\r\n\t{NULL, 0, 0, 0},\r\n};"), std::string::npos);
    EXPECT_NE(meta.find("QLMetaStrI QlMetaStrTab_Pump[] = {\r\n\t{NULL, 0, 0, NULL},\r\n};"), std::string::npos);
    // Each meta table ends at its own last index: the dates stop at 2, although the type table
    // goes on to 3.
    EXPECT_NE(meta.find("QLMetaDatI QlMetaDatTab_Pump[] = {\r\n\t/*0*/\t{NULL, 0, 0},\r\n\t/*1*/\t{NULL, 0, 0},"
                        "\r\n\t/*2*/\t{ d2 },\r\n};"),
              std::string::npos);
    EXPECT_TRUE(meta.ends_with("QLMetaTimI QlMetaTimTab_Pump[] = {\r\n\t{NULL, 0, 0, 0},\r\n};\r\n")) << meta;
    EXPECT_EQ(meta.find("unknown kind"), std::string::npos);
}

TEST_F(ElementIndexTables, TextsBecomeWideLiteralsAndSelectionListsPointerTables) {
    tables.addText("P_Unit", "\"kg\", \"kg\", \"\"");
    // Only literals without an L receive one, so the mixed input must not end up with a doubled
    // prefix.
    tables.addText("P_SelInfo_0", "{ L\"a\", \"b\"},{ L\"a1\", \"b1\"}");
    tables.addSelText("P_SelInfo", "{P_SelInfo_0[0], P_SelInfo_1[0]},{P_SelInfo_0[1], P_SelInfo_1[1]}", 2);
    ASSERT_TRUE(tables.writeTextFile(3, 1));
    // The texts stand before the pointer table because a C initializer can only name arrays
    // already declared. The 3 passed to writeTextFile is the length of P_Unit and the inner length
    // of P_SelInfo_0.
    EXPECT_EQ(file("QLI_Text.c"), "wchar_t *P_SelInfo_0[2] [3] = { { L\"a\", L\"b\"},{ L\"a1\", L\"b1\"}};\r\n"
                                  "wchar_t *P_Unit[3] = { L\"kg\", L\"kg\", L\"\"};\r\n\r\n\r\n\r\n"
                                  "wchar_t **P_SelInfo[2] [2] = {{P_SelInfo_0[0], P_SelInfo_1[0]},"
                                  "{P_SelInfo_0[1], P_SelInfo_1[1]}};\r\n");
}

TEST_F(ElementIndexTables, LiteralsEscapeWhatWouldBreakTheCAndStopAtTheLimit) {
    struct Case {
        std::u16string text;
        std::string literal;
    };
    // Control characters become three-digit octal escapes, which cannot take in the next
    // character. A hex escape has no such end: "\x20ac5" would be read as one number, so the
    // literal is closed and reopened with L before the 5.
    const Case cases[] = {
        {u"Pumpe \u00e4", "Pumpe \xe4"},
        {u"say \"hi\" \\ ok", "say \\\"hi\\\" \\\\ ok"},
        {u"a\nb\tc", "a\\012b\\011c"},
        {u"\u20ac5", "\\x20ac\"L\"5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toCLiteralText(c.text), c.literal);
    }
    EXPECT_EQ(toCLiteralText(std::u16string(3500, u'x')).size(), 3000u);
    // An escape that would cross the limit is left out whole.
    const std::string cut = toCLiteralText(std::u16string(2995, u'x') + u"\u20ac");
    // The escape alone needs six characters, and 2995 + 6 is 3001, one over the limit of 3000.
    EXPECT_EQ(cut, std::string(2995, 'x'));
}

TEST_F(ElementIndexTables, AFileThatCannotBeMadeIsReportedAndItsTablesLeftOut) {
    // A directory under the file's name makes opening it fail on any platform, without touching
    // permissions.
    std::filesystem::create_directory(dir / "QLI_OffTab.c");
    tables.openFiles();
    EXPECT_TRUE(reportedUnwritten("QLI_OffTab.c"));
    module([&] {
        tables.addPntRow("1", 1, "p\r\n");
        tables.addOffRow("1", 1, "o\r\n");
    });
    tables.writeTables(registry, std::nullopt);
    // The file that never opened does not make closing fail; it was already reported by openFiles.
    EXPECT_TRUE(tables.closeFiles());
    EXPECT_NE(file("QLI_PntTab.c").find("p\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "QLI_OffTab.c"));
}

TEST_F(ElementIndexTables, TheTablesCompileAgainstTheRuntimeStandIns) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc";
    }
    tables.openFiles();
    module([&] {
        tables.addOffRow("1", 1, "\t{ 12, 0, 8 },\r\n");
        tables.addOffRow("1", 3, "\t{ 16, 4, 0 },\r\n");
        // Left open like every numeric row, so the compiler also checks the part that the limits
        // complete. The rows after it cover the other four kinds.
        tables.addTypeMeta("1", 1, 1, "\t{ P_Desc, P_Info, 0, 1000, 250, 5, 1, 5, P_Unit, 0, ");
        tables.addNumMeta("1", 1, "", "Q");
        tables.addTypeMeta("1", 3, 2, "\t{ Q_Desc, Q_Info,1, 2, 0,Q_SelDesc, Q_SelInfo, 0},\r\n");
        tables.addTypeMeta("1", 4, 3, "\t{ R_Desc, R_Info, 20,\"Pump\\\"e\", 0},\r\n");
        tables.addTypeMeta("1", 5, 4, "\t{ R_Desc, R_Info, 101056512, 1, 0},\r\n");
        tables.addTypeMeta("1", 6, 5, "\t{ R_Desc, R_Info, 132645120, 0},\r\n");
    });
    for (const char* key : {"P", "Q", "R"}) {
        for (const char* kind : {"_Desc", "_Info", "_Unit"}) {
            // The raw CP1252 byte and the split hex escape are the two forms that most easily
            // upset a compiler. Two literals match the length 2 given to writeTextFile.
            tables.addText(std::string(key) + kind, "\"\xe4\", \"\\x20ac\"L\"\"");
        }
    }
    for (const char* kind : {"SelDesc", "SelInfo"}) {
        for (int i = 0; i < 2; ++i) {
            tables.addText(std::string("Q_") + kind + "_" + std::to_string(i), "{ L\"a\", \"b\"},{ L\"c\", \"d\"}");
        }
        // The pointer table names the pieces _0 and _1 added just above, so those names must agree
        // or the text file will not compile.
        tables.addSelText(
            std::string("Q_") + kind,
            std::string("{Q_") + kind + "_0[0], Q_" + kind + "_1[0]},{Q_" + kind + "_0[1], Q_" + kind + "_1[1]}", 2);
    }
    ASSERT_TRUE(tables.writeTextFile(2, 1));
    tables.writeTables(registry, std::nullopt);
    ASSERT_TRUE(tables.closeFiles());
    const std::string standIns = std::string(FIXTURES_DIR) + "/target-runtime";
    for (const char* name : {"QLI_OffTab.c", "QLI_Meta.c", "QLI_Text.c"}) {
        // The meta records point at the texts, which the controller's build declares.
        const std::string texts =
            std::string(name) == "QLI_Meta.c" ? " -include '" + (dir / "QLI_Text.c").string() + "'" : "";
        // With -Werror a mere warning, such as a mismatched pointer type, fails the test. The
        // input charset is needed for the raw byte in the wide literals, and the output goes to
        // gcc.txt so that a failure can show it.
        const std::string command = "gcc -c -std=c99 -Wall -Werror -finput-charset=CP1252 -I '" + standIns +
                                    "' -include qli_tables.h" + texts + " '" + (dir / name).string() + "' -o '" +
                                    (dir / "x.o").string() + "' > '" + (dir / "gcc.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name << "\n" << dir.read("gcc.txt");
    }
}

} // namespace
