/*
 * Checks the binary data, the block references and the controller texts that a CodeWriter builds
 * in memory. Blocks are appended to one buffer and addressed by index, the byte offset divided by
 * the alignment; references, patches and the documentation copy build on that. The text tables
 * depend on the controller languages, which have to be set before the writer is constructed.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

class CodeWriterTest : public RunTest {
protected:
    // Looks for the part anywhere in the lines the sink has collected, so text around the message
    // does not matter.
    bool reported(std::string_view part) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    static CodeWriter::Format format(int32_t alignment, bool pages = false, bool documentation = true,
                                     bool longLinks = false) {
        CodeWriter::Format f;
        f.binaryAlignment = alignment;
        f.pages = pages;
        f.documentation = documentation;
        f.longLinks = longLinks;
        return f;
    }
};

// "abc" fills bytes 0 to 2, one zero byte pads it to 4, and "defg" starts there: 4 / 2 gives index
// 2.
TEST_F(CodeWriterTest, BlocksStartAtMultiplesOfTheAlignment) {
    CodeWriter writer(format(2));
    EXPECT_EQ(writer.writeCtrBinData("abc"), 0);
    EXPECT_EQ(writer.writeCtrBinData("defg"), 2);
    EXPECT_EQ(writer.ctrBinData().bytes(), "abc\0defg"s);
    EXPECT_EQ(writer.getBinDataIndex(), 2);
}

TEST_F(CodeWriterTest, WithPagesABlockNeverCrossesA32KBoundary) {
    struct Case {
        std::size_t size;
        int32_t index;
    };
    // A block that would end exactly at 0x8000 already moves: 0x7FF0 + 0x10 reaches it, so the
    // block starts at 0x8000. One byte less ends at 0x7FFF and stays at 0x7FF0.
    for (const Case c : {Case{0x10, 0x8000 / 4}, Case{0x0F, 0x7FF0 / 4}}) {
        CodeWriter writer(format(4, true));
        writer.writeCtrBinData(std::string(0x7FF0, 'x'));
        EXPECT_EQ(writer.writeCtrBinData(std::string(c.size, 'b')), c.index) << c.size;
        // If the block moved, a zero byte of filling stands at its old place.
        EXPECT_EQ(writer.ctrBinData().bytes().substr(0x7FF0, 1), c.size == 0x10 ? "\0"s : "b") << c.size;
    }
    CodeWriter unpaged(format(4));
    unpaged.writeCtrBinData(std::string(0x7FF0, 'x'));
    EXPECT_EQ(unpaged.writeCtrBinData(std::string(0x10, 'b')), 0x7FF0 / 4);
}

TEST_F(CodeWriterTest, ABlockThatDoesNotFitIsDroppedAndTheLastIndexStays) {
    CodeWriter writer(format(2));
    writer.writeCtrBinData(std::string(999990, 'x'));
    // 999990 + 10 would make 1000000 bytes, which is refused. The 0 returned is the index of the
    // first block, not an error code, so the caller cannot tell the refusal from it.
    EXPECT_EQ(writer.writeCtrBinData("0123456789"), 0);
    EXPECT_EQ(writer.ctrBinData().bytes().size(), 999990u);
}

// The block is kept, so the report is a warning: it does not fail the compilation.
TEST_F(CodeWriterTest, AnIndexBeyondSixteenBitsIsReportedOnceWithoutLongLinks) {
    for (const bool longLinks : {false, true}) {
        CaseRun caseRun(lineSink);
        // The sink is shared by both passes; lines of the first would otherwise be counted in the
        // second.
        lineSink->toolLines.clear();
        CodeWriter writer(format(2, false, false, longLinks));
        // Taken after the construction, because the constructor may report something itself.
        const int errors = errHandler().getErrorCount();
        // Each block takes 60000 / 2 = 30000 index steps, so the blocks start at 0, 30000, 60000
        // and 90000. Only the last exceeds 65535.
        for (int i = 0; i < 4; ++i) {
            writer.writeCtrBinData(std::string(60000, 'x'));
        }
        int warnings = 0;
        for (const std::string& line : lineSink->toolLines) {
            warnings += line.find("w: KSML_BIN_DATA(Index=90000) ist zu gross") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnings, longLinks ? 0 : 1);
        EXPECT_EQ(errHandler().getErrorCount(), errors);
        EXPECT_EQ(writer.ctrBinData().bytes().size(), 240000u);
    }
}

TEST_F(CodeWriterTest, TheReferenceStackLinksNestedBlocks) {
    CodeWriter writer(format(2));
    writer.writeCtrBinData("aa");
    writer.writeCtrBinData("bb");
    EXPECT_EQ(writer.takeDataRef(), 1);

    // A new level starts without a block and gives 0, until "cc" is written at index 2. Popping
    // brings back the outer level's 1, although "cc" was written later.
    writer.pushDataRef();
    EXPECT_EQ(writer.getDataRefDepth(), 1);
    EXPECT_EQ(writer.takeDataRef(), 0);
    writer.writeCtrBinData("cc");
    EXPECT_EQ(writer.takeDataRef(), 2);
    writer.popDataRef();
    EXPECT_EQ(writer.getDataRefDepth(), 0);
    EXPECT_EQ(writer.takeDataRef(), 1);

    // An explicit reference is given once, even on a fresh level, which stays marked empty.
    writer.pushDataRef();
    writer.setNextDataRef(7);
    EXPECT_EQ(writer.takeDataRef(), 7);
    EXPECT_EQ(writer.takeDataRef(), 0);
    writer.setNextDataRef(9);
    writer.clearNextDataRef();
    // The 9 was withdrawn before it was taken, so the index restored by the pop above comes back.
    EXPECT_EQ(writer.takeDataRef(), 1);
    writer.popDataRef();
}

TEST_F(CodeWriterTest, DocumentationCopiesOnlyWithDocumentation) {
    CodeWriter without(format(2, false, false));
    EXPECT_EQ(without.writeDocBinData("abcd"), 0);
    EXPECT_EQ(without.docBinData(), nullptr);

    CodeWriter with(format(2));
    with.writeCtrBinData("abcd");
    // The documentation copy counts its own offsets: its first block gets 0 although the
    // controller data already holds four bytes, and the next gets 4 / 2 = 2.
    EXPECT_EQ(with.writeDocBinData("abcd"), 0);
    EXPECT_EQ(with.writeDocBinData("efgh"), 2);
    ASSERT_NE(with.docBinData(), nullptr);
    EXPECT_EQ(with.docBinData()->bytes(), "abcdefgh");
}

TEST_F(CodeWriterTest, PatchingWritesTheValueInTargetOrder) {
    for (const bool bigEndian : {false, true}) {
        CodeWriter::Format f = format(2);
        f.bigEndian = bigEndian;
        CodeWriter writer(f);
        writer.writeCtrBinData("....");
        writer.writeCtrBinData("....");
        writer.writeDocBinData("....");
        // Index 1 with alignment 2 is byte 2, inside the first block; the value takes bytes 2 and
        // 3.
        writer.patchBinData(1, 0x0102);
        EXPECT_EQ(writer.ctrBinData().bytes().substr(2, 2), bigEndian ? "\x01\x02"s : "\x02\x01"s);
        EXPECT_EQ(writer.docBinData()->bytes().substr(0, 2), "..");
    }
}

TEST_F(CodeWriterTest, WithoutControllerLanguagesThereAreNoTextTables) {
    CodeWriter writer(format(2));
    EXPECT_TRUE(reported(errHandler().formatMessage(22, "LanguageCtr (LC)")));
    EXPECT_EQ(writer.ctrTexts(), nullptr);
    EXPECT_EQ(writer.addCtrTextW(u"Start"), 0u);
}

TEST_F(CodeWriterTest, AKeyIsStoredOnceWithItsContinuationKeys) {
    // Must come before the writer is built, since a writer constructed without controller
    // languages has no text tables.
    languageSettings()->setCtrLanguages("GR,UK");
    languageTexts()->importTextDefinitions(
        u"ID: GR, UK;\r\nStart: 0, \"Start\", \"Go\";\r\nStart_1: 0, \"Weiter\", \"On\";\r\n"
        u"Start_2: 0, \"Ende\", \"End\";\r\n}",
        "M", "");
    CodeWriter writer(format(2));
    ASSERT_NE(writer.ctrTexts(), nullptr);
    const uint32_t first = writer.addCtrTextW(u"Start");
    EXPECT_EQ(writer.ctrTexts()->getCount(), 3);
    EXPECT_EQ(writer.addCtrTextW(u"Start"), first);
    EXPECT_EQ(writer.ctrTexts()->getCount(), 3);
    // "Start" took three places with Start_1 and Start_2, so the next key lands at first + 3. The
    // documentation table numbers its texts on its own, from 0.
    EXPECT_EQ(writer.addCtrText("Other"), first + 3);
    EXPECT_EQ(writer.addDocTextW(u"Other"), 0u);
    EXPECT_EQ(writer.docTexts()->getCount(), 1);
}

} // namespace
