// The element indices of a controller export: the agreed numbers of QLI_GLOB.IDX, the numbers given
// in a run and the three index files written from them.

#include "lumeno/codegen/ElemIdxState.h"
#include "support/ScopedVariable.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using targetfiles::banner;

namespace {

// A project two levels below the test's folder, so that the folders above it are the test's own.
class ElementIndexRegistry : public targetfiles::TargetFilesTest {
protected:
    void SetUp() override {
        TargetFilesTest::SetUp();
        std::filesystem::create_directories(project);
        FDsetProjectFolder(project);
    }
    std::string written(const std::string& name) const {
        return targetfiles::masked(dir.read("ws/sub/project/" + name));
    }
    // The registry of the run with the text parsed.
    ElemIdxRegistry& parsed(const std::string& text) {
        registry.setFileText(text + "\r\n");
        registry.parseIndexFile();
        return registry;
    }

    std::filesystem::path project = dir / "ws/sub/project";
    ElemIdxRegistry& registry = elemIdxState().registry;
};

TEST_F(ElementIndexRegistry, TheFileIsReadAboveTheProjectOnlyWithTheToolFolderSet) {
    struct Case {
        const char* ksmlSys;
        const char* where;
        std::string expected;
    };
    const Case cases[] = {
        {VORLANE_DATA_DIR, "ws/sub/QLI_GLOB.IDX", "a\t1\r\n"},
        {VORLANE_DATA_DIR, "ws/QLI_GLOB.IDX", "a\t1\r\n"},
        {nullptr, "ws/sub/QLI_GLOB.IDX", ""},
        {VORLANE_DATA_DIR, "ws/sub/project/QLI_GLOB.IDX", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const ScopedVariable tool("KSML_SYS", c.ksmlSys);
        dir.write(c.where, "a\t1");
        ElemIdxRegistry fresh;
        fresh.ReadElementIndizes();
        EXPECT_EQ(fresh.fileText(), c.expected);
        std::filesystem::remove(dir / c.where);
    }
    // The folder right above wins over the one two levels up.
    const ScopedVariable tool("KSML_SYS", VORLANE_DATA_DIR);
    dir.write("ws/sub/QLI_GLOB.IDX", "near 2");
    dir.write("ws/QLI_GLOB.IDX", "far 3");
    registry.ReadElementIndizes();
    registry.parseIndexFile();
    EXPECT_EQ(registry.findIndex("near"), 2);
    EXPECT_EQ(registry.findIndex("far"), -1);
}

TEST_F(ElementIndexRegistry, WithoutAFileNothingIsListedAndNumbersStartAtOne) {
    const ScopedVariable tool("KSML_SYS", VORLANE_DATA_DIR);
    registry.ReadElementIndizes();
    registry.parseIndexFile();
    EXPECT_EQ(registry.fileText(), "");
    EXPECT_EQ(registry.maxFileIndex(), 0);
    EXPECT_EQ(registry.findIndex("any"), -1);
}

TEST_F(ElementIndexRegistry, EachNotationIsKeptAndWrittenBack) {
    parsed("dec\t12\r\nupper 0X1F\r\n  lower\t \t0x1f\r\nplace\t???\r\n_under 7");
    struct Case {
        const char* name;
        int32_t index;
        // How the index 300 is written for the name.
        const char* written;
    };
    const Case cases[] = {
        {"dec", 12, "300"}, {"upper", 31, "0X12C"}, {"lower", 31, "0x12c"}, {"place", -1, "???"}, {"_under", 7, "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.findIndex(c.name), c.index);
        EXPECT_EQ(registry.formatIndex(c.name, 300), c.written);
    }
    EXPECT_EQ(registry.formatIndex("unlisted", 5), "5");
    EXPECT_EQ(registry.maxFileIndex(), 31);
}

TEST_F(ElementIndexRegistry, ANameListedTwiceTakesItsLastLineAndReadsBackAsWritten) {
    struct Case {
        std::string text;
        int32_t index;
        const char* written;
    };
    const Case cases[] = {
        {"c 2\r\nc ???", -1, "???"},
        {"c ???\r\nc 2", 2, "300"},
        {"c 0x2\r\nc 5", 5, "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ElemIdxRegistry fresh;
        fresh.setFileText(c.text + "\r\n");
        fresh.parseIndexFile();
        EXPECT_EQ(fresh.findIndex("c"), c.index);
        EXPECT_EQ(fresh.formatIndex("c", 300), c.written);
        // The line written for the name reads back as the same index.
        ElemIdxRegistry again;
        again.setFileText("c\t" + fresh.formatIndex("c", c.index) + "\r\n");
        again.parseIndexFile();
        EXPECT_EQ(again.findIndex("c"), c.index);
    }
}

TEST_F(ElementIndexRegistry, BadValuesAreReportedAndTheRestIsStillRead) {
    struct Case {
        std::string text;
        const char* name;
        int32_t index;
        bool warned;
    };
    const Case cases[] = {
        {"lone 0x\r\nnext 4", "lone", -1, true},
        {"big 4294967296\r\nnext 4", "big", -1, true},
        {"hexbig 0x100000000\r\nnext 4", "hexbig", -1, true},
        // The index tables hold 16 bits: a larger index leaves the elements numbered after it none.
        {"largest 2147483647\r\nnext 4", "largest", -1, true},
        {"hexlargest 0x7FFFFFFF\r\nnext 4", "hexlargest", -1, true},
        {"beyond 65536\r\nnext 4", "beyond", -1, true},
        {"room 65535\r\nnext 4", "room", 65535, false},
        {"tail 12abc\r\nnext 4", "tail", 12, false},
        {"last 99", "last", 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ElemIdxRegistry fresh;
        lineSink->toolLines.clear();
        fresh.setFileText(c.text + "\r\n");
        fresh.parseIndexFile();
        EXPECT_EQ(fresh.findIndex(c.name), c.index);
        if (c.text.find("next") != std::string::npos) {
            EXPECT_EQ(fresh.findIndex("next"), 4);
        }
        EXPECT_EQ(!lineSink->toolLines.empty(), c.warned);
        if (c.warned && !lineSink->toolLines.empty()) {
            EXPECT_NE(lineSink->toolLines.front().find("QLI_GLOB.IDX line 1"), std::string::npos)
                << lineSink->toolLines.front();
        }
    }
    // A name that C or Java cannot declare is left out with its line, whole, not read from its
    // first letter on; so is a line without an index, which must not take the next line's. The
    // next line is still read.
    for (const std::string& text :
         {std::string("a-b 3\r\nnext 4"),
          std::string("\xEF\xBB\xBF"
                      "bom 3\r\nnext 4"),
          std::string("Pump.Label ???\r\nnext 4"), std::string("2bad 5\r\nnext 4"), std::string("-minus 5\r\nnext 4"),
          std::string("orphan\r\nnext 4"), std::string("lonely words\r\nnext 4")}) {
        ElemIdxRegistry fresh;
        lineSink->toolLines.clear();
        fresh.setFileText(text + "\r\n");
        fresh.parseIndexFile();
        EXPECT_EQ(fresh.inUseMap(), (std::map<std::string, int32_t>{{"next", 4}})) << text;
        ASSERT_EQ(lineSink->toolLines.size(), 1u) << text;
        EXPECT_NE(lineSink->toolLines.front().find("QLI_GLOB.IDX line 1: \""), std::string::npos)
            << lineSink->toolLines.front();
    }
    // Texts that end inside a pair stop there.
    for (const std::string& text :
         {std::string("name"), std::string("name "), std::string("name ?"), std::string("a 1 b")}) {
        ElemIdxRegistry fresh;
        fresh.setFileText(text);
        fresh.parseIndexFile();
        EXPECT_EQ(fresh.findIndex("name"), -1) << text;
    }
}

// A "???" name keeps its placeholder in QLI_DIFF.IDX, but the header and the Java class must
// compile: they give the number of this run, and a warning names the line that asked for it.
TEST_F(ElementIndexRegistry, TheIndexFilesListTheNamesInByteOrder) {
    parsed("old\t7\r\nkept 0x2\r\nplace ???");
    registry.setIndex("kept", 2);
    registry.setIndex("new", 8);
    registry.setIndex("place", 9);
    registry.setIndex("Zed", 10);
    registry.setIndex("none", -1);
    lineSink->toolLines.clear();
    ASSERT_TRUE(registry.exportIndexFiles());
    EXPECT_EQ(written("QLI_DIFF.IDX"), "Zed\t10\r\nnew\t8\r\nplace\t???\r\n");
    EXPECT_EQ(written("QLI.Def"), banner +
                                      "#define\tQLI_Zed\t10\r\n#define\tQLI_kept\t0x2\r\n#define\tQLI_new\t8\r\n"
                                      "#define\tQLI_old\t7\r\n#define\tQLI_place\t9\r\n#define\tQLI_MAX_IDX\t10\r\n");
    ASSERT_EQ(lineSink->toolLines.size(), 1u);
    EXPECT_NE(lineSink->toolLines.front().find("QLI_GLOB.IDX line 3: place has no agreed index"), std::string::npos)
        << lineSink->toolLines.front();
    EXPECT_EQ(written("QLI.java"), "package vorlane.qli;\r\n\r\n\tpublic class Qli {\r\n"
                                   "\tpublic static final int\tZed\t=\t10;\r\n"
                                   "\tpublic static final int\tkept\t=\t0x2;\r\n"
                                   "\tpublic static final int\tnew\t=\t8;\r\n"
                                   "\tpublic static final int\told\t=\t7;\r\n"
                                   "\tpublic static final int\tplace\t=\t9;\r\n"
                                   "\tpublic static final int\tQLI_MAX_IDX\t=\t10;\r\n\t}\r\n");
}

TEST_F(ElementIndexRegistry, AnIndexFileThatCannotBeMadeIsReportedAndTheOthersAreWritten) {
    for (const char* blocked : {"QLI.java", "QLI.Def", "QLI_DIFF.IDX"}) {
        SCOPED_TRACE(blocked);
        lineSink->toolLines.clear();
        std::filesystem::remove(project / blocked);
        std::filesystem::create_directory(project / blocked);
        registry.setIndex("a", 1);
        EXPECT_FALSE(registry.exportIndexFiles());
        EXPECT_TRUE(reportedUnwritten(blocked));
        for (const char* other : {"QLI.java", "QLI.Def", "QLI_DIFF.IDX"}) {
            if (std::string(other) != blocked) {
                EXPECT_TRUE(std::filesystem::is_regular_file(project / other)) << other;
            }
        }
        std::filesystem::remove(project / blocked);
    }
}

TEST_F(ElementIndexRegistry, ModuleTablesAnswerFromTheCurrentThenTheNewestTable) {
    EXPECT_EQ(registry.getIndex("x"), -1);
    registry.setModulIndex("x", 3);
    EXPECT_EQ(registry.getIndex("x"), -1);
    registry.selectModul("first");
    registry.setModulIndex("x", 3);
    registry.setModulIndex("zero", 0);
    registry.selectModul("second");
    registry.setModulIndex("x", 5);
    EXPECT_EQ(registry.getIndex("x"), 5);
    registry.selectModul("first");
    EXPECT_EQ(registry.getIndex("x"), 3);
    // Not above 0 in the current table: the newest table ("second") answers.
    EXPECT_EQ(registry.getIndex("zero"), -1);
    registry.setModulIndex("y", 0);
    registry.selectModul("second");
    registry.setModulIndex("y", 6);
    registry.selectModul("first");
    EXPECT_EQ(registry.getIndex("y"), 6);
}

} // namespace
