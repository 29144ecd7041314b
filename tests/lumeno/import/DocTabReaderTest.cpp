/*
 * Documentation tables of a surface are read and passed line by line to an entry of the simulation
 * library. The fixture puts recordLine() in place of that entry, which writes each call down as
 * text and returns prepared answers. The tests then compare the recorded lines with the XML and
 * check what stays on the surface. The mode flags, set before each walk, decide whether the tables
 * are read.
 */
#include "lumeno/import/DocTabReader.h"

#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/surface/Surface.h"
#include "support/SentMessages.h"
#include "support/SurfaceWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the simulation library was handed, a line per call, and what it answers in turn.
struct DocTabCalls {
    std::vector<std::string> lines;
    std::vector<int32_t> answers;
};
// The library entry is a plain function pointer and cannot carry an object, so recordLine()
// reaches the running test's record through this. It is set in SetUp() and must not be null while
// the entry is installed.
DocTabCalls* calls = nullptr;

int32_t recordLine(const char* definition, int32_t surface, uint16_t page, uint16_t html, const char16_t* heading,
                   const int16_t* numbers, const char* elements) {
    std::string line = std::string(definition) + " " + std::to_string(surface) + " " + std::to_string(page) + " " +
                       std::to_string(html) + " [";
    for (const char16_t* c = heading; *c; ++c) {
        // Characters outside ASCII are written as "U+" with their decimal number, which keeps the
        // recorded line plain.
        line += *c < 0x80 ? std::string(1, static_cast<char>(*c)) : "U+" + std::to_string(*c);
    }
    line += "]";
    // Reads ten numbers whatever the entry held, so the reader has to pass a full array with the
    // unused places set to 0.
    for (int i = 0; i < 10; ++i) {
        line += (i == 0 ? " " : ",") + std::to_string(numbers[i]);
    }
    calls->lines.push_back(line + " " + elements);
    // The first call takes answer 0, and so on; calls beyond the prepared answers get 0.
    const std::size_t n = calls->lines.size() - 1;
    return n < calls->answers.size() ? calls->answers[n] : 0;
}

class DocTabReaderTest : public SurfaceWalkTest {
protected:
    void SetUp() override {
        SurfaceWalkTest::SetUp();
        calls = &recorded;
        simLibrary().entries.AddDokTabLine = &recordLine;
    }
    void TearDown() override {
        simLibrary().entries.AddDokTabLine = nullptr;
        calls = nullptr;
    }

    DocTabCalls recorded;
};

TEST_F(DocTabReaderTest, EveryLineGoesToTheSimulationLibraryWithItsNumbers) {
    setModeFlag(MODE_EXPORT_HTML | MODE_IMPORT_XML);
    recorded.answers = {0, 7, 9};
    const Surface* surface = walk(R"(<SURFACE_CTR DID="1" Nr="3"><DOCTAB DID="2" elems="a.b,c">)"
                                  R"(<DT_ENTRY heading="Pumps" htmlnr="12" pagenr="4" line="3,7,12"/>)"
                                  R"(<DT_ENTRY line=",1,,5,"/><NOTE/>)"
                                  R"(<DT_ENTRY line="1,2,3,4,5,6,7,8,9,10,11,12" htmlnr=" -2x"/></DOCTAB>)"
                                  R"(<DOCTAB DID="3"><DT_ENTRY pagenr="x9"/></DOCTAB></SURFACE_CTR>)");
    ASSERT_NE(surface, nullptr);
    // A missing pagenr is passed as 64536, which is -1000 in 16 bits, but the unreadable "x9"
    // gives 0. The htmlnr " -2x" is read as -2 and arrives as 65534. Empty fields in ",1,,5," are
    // skipped, and twelve numbers are cut to ten. NOTE makes no call, and the second table has no
    // elems, so its line ends in a blank.
    EXPECT_EQ(recorded.lines, (std::vector<std::string>{"System 3 4 12 [Pumps] 3,7,12,0,0,0,0,0,0,0 a.b,c",
                                                        "System 3 64536 0 [] 1,5,0,0,0,0,0,0,0,0 a.b,c",
                                                        "System 3 64536 65534 [] 1,2,3,4,5,6,7,8,9,10 a.b,c",
                                                        "System 3 0 0 [] 0,0,0,0,0,0,0,0,0,0 "}));
    // The first non-zero answer marks the table; later answers leave it.
    EXPECT_EQ(surface->docTableHandle, 7);
    // The context is that of the second table, although the handle came from the first.
    EXPECT_NE(surface->tableContext.find("DOCTAB/DID 3/"), std::string::npos) << surface->tableContext;
}

TEST_F(DocTabReaderTest, OnlyControllerSurfacesOfTheDocumentationModesHaveTables) {
    // This mode does read tables, so the DOCTAB is reached, but on a SURFACE_VIS it is answered
    // with a message instead of a call.
    setModeFlag(MODE_EXPORT_QHTML | MODE_IMPORT_XML);
    const Surface* surface =
        walk(R"(<SURFACE_VIS DID="1"><DOCTAB DID="2"><DT_ENTRY line="1"/></DOCTAB></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(recorded.lines.empty());
    const std::vector<std::string> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_NE(sent[0].find("DOCTAB/DID 2/|DOCTAB: only in SURFACE_CTRs supported"), std::string::npos) << sent[0];
}

TEST_F(DocTabReaderTest, OutsideTheDocumentationModesNothingIsRead) {
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    const Surface* surface = walk(R"(<SURFACE_CTR DID="1" Nr="3"><DOCTAB DID="2"><DT_ENTRY line="1"/></DOCTAB>)"
                                  R"(</SURFACE_CTR>)");
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(recorded.lines.empty());
    // The element is passed over without a message, and no place is noted on the surface either.
    EXPECT_TRUE(surface->tableContext.empty());
    EXPECT_TRUE(sentMessages().empty());
}

} // namespace
