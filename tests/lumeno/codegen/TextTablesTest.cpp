/*
 * Checks the text tables of several languages and the file made from them, down to single bytes. A
 * text added at the head of a chain gets an entry in each language's table, holding its imported
 * translation or else the key itself. The file is a 4-byte head, the offsets of one language after
 * the other in units of the alignment, and then the texts. Translations have to be imported before
 * the texts are added; defines and used characters come back through the fixture's sinks.
 */
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Files.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

class TextTables : public RunTest {
protected:
    static int16_t number(const char* code) {
        int16_t n = -1;
        LanguageList::codeToNumber(code, n);
        return n;
    }
    // The last language becomes the head of the chain: UK is the table returned and GR the one
    // after it, while the file lists GR first.
    std::unique_ptr<TargetTextTable> chain(const TextTableFormat& format, bool documentation = false) {
        return TargetTextTable::makeChain({number("GR"), number("UK")}, format, documentation, sinks);
    }
    std::string written(TargetTextTable& head) {
        const auto path = dir.path() / "ctr.txt";
        EXPECT_TRUE(writeTextTableFile(path, head));
        return std::string(platform::readWholeFile(path).bytes);
    }
    bool linesContain(std::string_view part) const {
        for (const std::string& line : lineSink->toolLines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> defines;
    std::set<char16_t> usedCharacters;
    // The sinks write into the two fields above, so a table that uses them must not outlive the
    // fixture. Both fields collect over a whole test; one that compares per case has to clear them
    // itself.
    TextTableSinks sinks{[this](std::string_view line) { defines.emplace_back(line); }, &usedCharacters};
};

TEST_F(TextTables, TwoLanguageFileIsByteExactInEveryEncoding) {
    struct Case {
        int32_t encoding;
        bool highByteFirst;
        std::string expected;
    };
    // The texts start at 4 + 2 entries * 2 languages * 2 bytes = 12, which is offset 6 at
    // alignment 2. With 8 bits "Ein\n" takes 4 bytes, so "Aus" is at 16 / 2 = 8. High byte first
    // turns the head words and the characters, but the offsets stay low byte first.
    const std::vector<Case> cases{
        {0, false,
         "\x02\x00\x02\x00\x06\x00\x08\x00\x0A\x00\x0C\x00"
         "Ein\nAus\nOn\n\nAus\n"s},
        {2, false,
         "\x02\x00\x02\x00\x06\x00\x08\x00\x0A\x00\x0C\x00"
         "Ein\nAus\nOn\n\nAus\n"s},
        {1, false,
         "\x02\x00\x02\x00\x06\x00\x0A\x00\x0E\x00\x11\x00"
         "E\0i\0n\0\n\0A\0u\0s\0\n\0O\0n\0\n\0A\0u\0s\0\n\0"s},
        {1, true,
         "\x00\x02\x00\x02\x06\x00\x0A\x00\x0E\x00\x11\x00"
         "\0E\0i\0n\0\n\0A\0u\0s\0\n\0O\0n\0\n\0A\0u\0s\0\n"s},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nAn: 0, \"Ein\", \"On\";\r\n}", "M", "");
        defines.clear();
        auto head = chain({2, 2, c.encoding, c.highByteFirst, false});
        int32_t out[2] = {-1, -1};
        EXPECT_EQ(head->addText(u"An", out, 1), 0);
        EXPECT_EQ(head->addText(u"Aus", out, 1), 1);
        // The offsets handed out are bytes within each table's own texts, not yet divided by the
        // alignment. In 16 bits "On\n" takes 6 bytes and "Ein\n" 8, and "Aus" follows them.
        EXPECT_EQ(out[0], c.encoding == 1 ? 6 : 4) << "this table (UK) first";
        EXPECT_EQ(out[1], c.encoding == 1 ? 8 : 4);
        EXPECT_EQ(written(*head), c.expected) << c.encoding << c.highByteFirst;
        EXPECT_EQ(defines, std::vector<std::string>{"#define An 0\r\n"});
    }
}

TEST_F(TextTables, TextsEndWithNewlinesUpToTheAlignment) {
    struct Case {
        int32_t alignment;
        int32_t encoding;
        std::u16string text;
        std::string field;
        int32_t longest;
    };
    const std::vector<Case> cases{
        {2, 0, u"ab", "ab\n\n", 2},
        {4, 2, u"\u00E4", "\xC3\xA4\n\n", 2},
        {2, 0, u"xRTXTy", "???\n", 3},
        // 8 bits are the code page's bytes; a character it lacks is '?'.
        {1, 0, u"\u20AC\u0161\u0141", "\x80\x9A?\n", 3},
        {1, 2, u"\u30A2", "\xDE\xA2\n", 2},
    };
    for (const Case& c : cases) {
        TargetTextTable table(nullptr, number("GR"), {c.alignment, 2, c.encoding, false, false});
        table.setSinks(sinks);
        EXPECT_EQ(table.addText(c.text, nullptr, 0), 0);
        int32_t next = -1;
        // The second text begins right after the first one's padded field, so its offset measures
        // that field.
        EXPECT_EQ(table.addText(u"z", &next, 0), 1);
        EXPECT_EQ(next, static_cast<int32_t>(c.field.size()));
        EXPECT_EQ(table.getTexts().substr(0, c.field.size()), c.field);
        EXPECT_EQ(table.longestText(0), c.longest);
    }
    // The set gathers over all cases. U+00E4, U+0161 and U+0141 were stored too but are not noted
    // in it.
    EXPECT_EQ(usedCharacters, (std::set<char16_t>{u'\u20AC', u'\u30A2'}));
}

TEST_F(TextTables, UselessTranslationsFallBackWithoutADefine) {
    // The German text is a lone U+00F7 and the English one a blank. The head stores the key
    // instead, and the key gets no define although the list knows it.
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nAn: 0, \"\u00F7\", \" \";\r\n}", "M", "");
    auto head = chain({2, 2, 0, false, false});
    head->addText(u"An", nullptr, 1);
    EXPECT_EQ(head->getTexts(), "An\n\n");
    EXPECT_TRUE(defines.empty());
}

TEST_F(TextTables, PagesMoveAStraddlingTextToThePageStart) {
    TargetTextTable table(nullptr, number("GR"), {2, 2, 0, false, true});
    // Three entries: the texts start at 10, so the second one starts at 0x7FF6 and would cross 0x8000.
    table.addText(std::u16string(32747, u'a'), nullptr, 0);
    table.addText(std::u16string(100, u'b'), nullptr, 0);
    table.addText(u"c", nullptr, 0);
    const std::string file = written(table);
    ASSERT_EQ(file.size(), 0x8000u + 102 + 2);
    EXPECT_EQ(file.substr(0, 4), "\x01\x00\x02\x00"s);
    // In units of 2 bytes: 10 / 2 = 5, 0x8000 / 2 = 0x4000 and (0x8000 + 102) / 2 = 0x4033. The 10
    // bytes skipped before the page are nine newlines and a zero.
    EXPECT_EQ(file.substr(4, 6), "\x05\x00\x00\x40\x33\x40"s);
    EXPECT_EQ(file.substr(10 + 32748, 10), "\n\n\n\n\n\n\n\n\n\0"s);
    EXPECT_EQ(file.substr(0x8000, 100), std::string(100, 'b'));
    EXPECT_EQ(file.substr(0x8000 + 102), "c\n");
}

TEST_F(TextTables, OffsetCountAboveSixteenBitsIsNoticed) {
    TargetTextTable table(nullptr, number("GR"), {});
    const int32_t value = 0;
    // Equal offsets are not merged: each call makes a new entry, so the count grows without
    // storing any text. The check goes by the count, which passes 16 bits at 65536, while the last
    // index, 65535, still fits.
    for (int i = 0; i < 65535; ++i)
        table.addOffset(&value);
    EXPECT_FALSE(table.checkOffsetCount());
    EXPECT_EQ(table.addOffset(&value), 65535);
    EXPECT_TRUE(table.checkOffsetCount());
    EXPECT_EQ(table.totalCount(), 65536);
}

TEST_F(TextTables, OffsetOverflowIsReportedForTargetAndDocumentation) {
    // The documentation's overflow is a warning: "w: " before its text, and at warning level 0
    // only kept for the log.
    struct Case {
        bool documentation;
        int16_t warningLevel;
        const char* message;
        int errors;
        bool sent;
    };
    const std::vector<Case> cases{
        {false, 1, "\tOffset overflow at generation of texts for target", 1, true},
        {true, 1, "\tw: Offset overflow at generation of texts for documentation", 0, true},
        {true, 0, "w: Offset overflow at generation of texts for documentation", 0, false},
    };
    for (const Case& c : cases) {
        const TestProjectFolder project(dir.path());
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        errHandler().setWarningLevel(c.warningLevel);
        lineSink->toolLines.clear();
        TargetTextTable table(nullptr, number("GR"), {});
        table.setDocumentation(c.documentation);
        // With its newlines this text fills 140002 bytes. The texts start at 8, so the first
        // offset is 8 / 2 = 4 and the second (8 + 140002) / 2 = 70005, more than the 65535 that
        // two bytes hold.
        table.addText(std::u16string(140000, u'a'), nullptr, 0);
        table.addText(u"b", nullptr, 0);
        std::string file;
        table.writeOffsets(file, 8);
        EXPECT_EQ(file.substr(0, 2), "\x04\x00"s);
        EXPECT_EQ(linesContain(c.message), c.sent) << c.message;
        EXPECT_EQ(FDgetLogFileBuffer().find(c.message) != std::string::npos, !c.sent) << c.message;
        EXPECT_EQ(errHandler().getErrorCount(), c.errors);
    }
}

TEST_F(TextTables, FullTextFieldIsAnErrorAndAnInvalidIndex) {
    TargetTextTable table(nullptr, number("GR"), {});
    // Padded, this text takes 999992 bytes, and the 10 bytes of the next one no longer fit. The
    // refused text leaves no entry behind, so the count stays 1.
    EXPECT_EQ(table.addText(std::u16string(999990, u'a'), nullptr, 0), 0);
    EXPECT_EQ(table.addText(u"abcdefgh", nullptr, 0), TargetTextTable::invalidIndex);
    EXPECT_EQ(table.getCount(), 1);
    EXPECT_EQ(errHandler().getErrorCount(), 1);
}

TEST_F(TextTables, ChainOfMoreThanFiftyLanguagesIsRefused) {
    // A refused chain is a null pointer plus one error, so the result has to be tested before use.
    // Fifty is still accepted, even with the same language number throughout.
    EXPECT_EQ(TargetTextTable::makeChain(std::vector<int16_t>(51, 1), {}, false, sinks), nullptr);
    EXPECT_EQ(errHandler().getErrorCount(), 1);
    auto head = TargetTextTable::makeChain(std::vector<int16_t>(50, 1), {}, true, sinks);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->chainLength(), 50);
    EXPECT_TRUE(head->isDocumentation());
}

} // namespace
