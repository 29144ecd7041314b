/*
 * Runs small SYSTEMDEF fragments through the XML parser and ImportXml::importSections and checks
 * where their attributes end up. A test hands its fragment to walk() and then reads the outcome
 * through global accessors such as systemSettings() and defineList(), or from the lines the error
 * handler has sent. That state outlives a single walk, so the tests that loop over cases open a
 * CaseRun for each case before walking.
 */
#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SystemdefReaderTest : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
    }

    // Walks a model whose root holds the given SYSTEMDEF content.
    void walk(const std::string& systemdef) {
        const auto parsed = parser.parse("<MODEL><SYSTEMDEF>" + systemdef + "</SYSTEMDEF></MODEL>", "modul.xml");
        // ASSERT_TRUE leaves only this helper, not the calling test; it marks the test failed and
        // keeps a null root from importSections().
        ASSERT_TRUE(parsed.root);
        importer->importSections(parsed.root);
    }

    const std::vector<std::string>& lines() const { return errHandler().getSentLines(); }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

TEST_F(SystemdefReaderTest, ASecondSettingsElementIsReportedOnlyFromAnotherPlace) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    };
    // The repeated DID 1 has the same place as the first and raises nothing. DID 2 and DID 3 are
    // each measured against DID 1, whose place is kept to the end, and give a line each.
    const Case cases[] = {
        {"<SETTINGS DID=\"1\"/><SETTINGS DID=\"1\"/>", {}},
        {"<SETTINGS DID=\"1\"/><SETTINGS DID=\"2\"/><SETTINGS DID=\"3\"/>",
         {"[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 2/\tMultiple definition of systemdef settings\r\n",
          "[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 3/\tMultiple definition of systemdef settings\r\n"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        walk(c.content);
        EXPECT_EQ(lines(), c.lines) << c.content;
        EXPECT_EQ(systemSettings().settingsContext, "???\tSDL/SYSTEMDEF/SETTINGS/DID 1/") << c.content;
    }
}

// Rates are reported under the first settings element, wherever the list that set them stands;
// the other settings name the element being read.
TEST_F(SystemdefReaderTest, RateReportsNameTheSettingsElement) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    };
    // AR=5 and PU=0 come from VERSION DID 2 yet are reported under SETTINGS DID 1, while OPS=9,
    // outside 1 to 4, names VERSION DID 2 itself. In the second case the duplicate element is
    // reported before its own rates.
    const Case cases[] = {
        {"<SETTINGS DID=\"1\"/><VERSION DID=\"2\" Acq=\"AR=5,PU=0\" Ctr=\"OPS=9\"/>",
         {"[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 1/\tAR must be >= 10 ms\r\n",
          "[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 1/\tThe parameter update time has to be positive\r\n",
          "[COMMON]\t???\tSDL/SYSTEMDEF/VERSION/DID 2/\tPointer size has to be between 1 and 4 bytes\r\n"}},
        {"<SETTINGS DID=\"1\"/><SETTINGS DID=\"2\" Acq=\"SR=1,ET=2,IR=0\"/>",
         {"[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 2/\tMultiple definition of systemdef settings\r\n",
          "[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 1/\tSR must be >= 10 ms\r\n",
          "[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 1/\tET must be >= 10 ms\r\n",
          "[COMMON]\t???\tSDL/SYSTEMDEF/SETTINGS/DID 1/\tIntertask Rate has to be in range between 10 and 1000 "
          "ms\r\n"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        walk(c.content);
        EXPECT_EQ(lines(), c.lines) << c.content;
    }
}

TEST_F(SystemdefReaderTest, LaterSettingsOverwriteEarlierOnesAndVersionSetsTheDefinePlace) {
    walk("<SETTINGS DID=\"1\" TITLE=\"A\" Acq=\"AR=300\"/>"
         "<VERSION DID=\"2\" VERSION=\"3.2\"/>"
         "<SETTINGS DID=\"1\" TITLE=\"B\"/>");
    EXPECT_EQ(systemSettings().title, "B");
    // An information message's box is titled with the project's title.
    EXPECT_EQ(classifyRuntimeMessage(30072).title, u"B");
    // The last SETTINGS has no Acq, so the 300 from the first stays: an absent attribute leaves
    // the earlier value alone.
    EXPECT_EQ(systemSettings().acquisitionRate, 300);
    ASSERT_EQ(defineList().size(), 1u);
    EXPECT_EQ(defineList().front().name, "VERS_SOFT");
    // Of VERSION 3.2 just the 3 before the point goes into the define.
    EXPECT_EQ(defineList().front().data, "3");
    EXPECT_EQ(defineList().front().context, "???\tSDL/SYSTEMDEF/VERSION/DID 2/");
    EXPECT_EQ(systemSettings().defineContext, "???\tSDL/SYSTEMDEF/SETTINGS/DID 1/");
}

TEST_F(SystemdefReaderTest, DocTitlePushesNoTagOfItsOwn) {
    walk("<DOCTITLE DID=\"5\" VERSION=\"0.5\"/>");
    ASSERT_EQ(lines().size(), 1u);
    // Searching with rfind from position 0 is a prefix test, so the wording after this point is
    // left open. The place goes from SYSTEMDEF straight to DID 5, with no DOCTITLE between.
    EXPECT_EQ(lines()[0].rfind("[COMMON]\t???\tSDL/SYSTEMDEF/DID 5/\tVersion has to be greater than 1", 0), 0u)
        << lines()[0];
}

TEST_F(SystemdefReaderTest, EmbeddedDisplaysComeNewestFirstAndTheLaterIsTheSystemDisplay) {
    walk("<EMB_HMI DID=\"1\" SX=\"240\" SY=\"128\" BKCOL=\"0xFF\" FBM_PATH=\"fonts\\big\" Other=\"x\"/>"
         "<EMB_HMI DID=\"2\" CX=\"8\"/>");
    const auto& list = embDisplayList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().cx, 8);
    // DID 2 sets CX alone, so 128 is the default and not the 240 of DID 1.
    EXPECT_EQ(list.front().sx, 128);
    EXPECT_EQ(list.back().sx, 240);
    EXPECT_EQ(list.back().sy, 128);
    EXPECT_EQ(list.back().bkCol, 0xFF);
    EXPECT_EQ(list.back().fgCol, -1);
    EXPECT_EQ(list.back().fbmPath, "fonts\\big");
    EXPECT_EQ(list.back().context, "???\tSDL/SYSTEMDEF/EMB_HMI/DID 1/");
    EXPECT_EQ(globalEmbDisplay(), &list.front());
}

TEST_F(SystemdefReaderTest, DefinesAreTrimmedTheirHexDataMadeDecimalAndDuplicatesMarked) {
    walk("<DEFINE DID=\"1\" Name=\" PUMPS \" Data=\"0x1A\"/>"
         "<DEFINE DID=\"2\" Name=\"LIMIT\" Data=\"17\"/>"
         "<DEFINE DID=\"3\" Name=\"PUMPS\" Data=\"0X ff\"/>"
         "<DEFINE DID=\"4\" Data=\"1\"/>");
    std::vector<std::string> made;
    for (const Define& define : defineList()) {
        made.push_back(define.name + "=" + define.data + (define.optionHeader ? " marked" : ""));
    }
    // Newest first: the second PUMPS becomes PUMPS_err and its "0X ff", blank included, turns into
    // 255; the first has its blanks cut and 0x1A made 26. The nameless DID 4 gets no entry. The
    // mark stands for optionHeader, which is set on all three, so the _err suffix is what tells
    // the duplicate.
    EXPECT_EQ(made,
              (std::vector<std::string>{"PUMPS_err=255 marked", "LIMIT=17 marked", "PUMPS=26 marked"}));
    EXPECT_EQ(Define::getValue("LIMIT"), 17);
    // An unknown name yields -2147483647, one above the smallest int32_t, which callers must tell
    // from a real value.
    EXPECT_EQ(Define::getValue("NONE"), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"[COMMON]\t???\tSDL/SYSTEMDEF/DEFINE/DID 3/\tMultiple define PUMPS\r\n",
                                        "[COMMON]\t???\tSDL/SYSTEMDEF/DEFINE/DID 4/\tDefine: Name is empty\r\n"}));
}

} // namespace

namespace {

TEST_F(SystemdefReaderTest, SettingsReachTheErrorHandler) {
    walk("<SETTINGS DID=\"1\" SYSLANG=\"0\" Ctr=\"WL=0\"/>");
    // SetUp() set the language to 1, so reading 0 shows that SYSLANG was applied.
    EXPECT_EQ(errHandler().getSystemLanguage(), 0);
    EXPECT_EQ(errHandler().getWarningLevel(), 0);
    EXPECT_EQ(errHandler().getDefaultContext(), systemSettings().settingsContext);
}

} // namespace
