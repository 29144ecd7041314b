#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

class TargetTexts : public targetfiles::TargetFilesTest {
protected:
    void SetUp() override {
        TargetFilesTest::SetUp();
        languageSettings()->setCtrLanguages("GR+UK");
    }
    static void define(std::u16string_view records, std::string_view type = "M") {
        languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\n" + std::u16string(records) + u"}", type, "");
    }
    // The German text of each entry of the tables, as the controller finds it through ctr.txt.
    static std::vector<std::string> entries(TargetTextTable& head) {
        const std::string file = textTableFileBytes(head);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < head.getCount(); ++i) {
            uint32_t value = 0;
            for (int32_t byte = 0; byte < head.offsetWidth(); ++byte) {
                value |= static_cast<uint32_t>(static_cast<uint8_t>(file[4 + i * head.offsetWidth() + byte]))
                         << (8 * byte);
            }
            const std::size_t at = value * static_cast<std::size_t>(head.alignment());
            texts.push_back(file.substr(at, file.find('\n', at) - at));
        }
        return texts;
    }
    bool toolLineHolds(std::string_view part) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// With NS = 3 and a translation only for Msg_2, an array of Msg holds Msg, Msg, Msg_2 and Msg;
// each array is a new run of four entries, while the plain add finds the key's first entry.
TEST_F(TargetTexts, ArraysTakeOneEntryForTheKeyAndEachSubtext) {
    define(u"Msg: 0, \"Meldung\", \"Message\";\r\nMsg_2: 0, \"Zweite\", \"Second\";\r\n");
    systemSettings().numSubtexts = 3;
    CodeWriter writer(CodeWriter::Format{});
    EXPECT_EQ(writer.addCtrTextArray(u"Msg"), 0u);
    EXPECT_EQ(writer.addCtrTextArray(u"Msg"), 4u);
    EXPECT_EQ(writer.addCtrTextW(u"Msg"), 0u);
    EXPECT_EQ(writer.addDocTextArray(u"Msg"), 0u);
    const std::vector<std::string> run{"Meldung", "Meldung", "Zweite", "Meldung"};
    std::vector<std::string> twice = run;
    twice.insert(twice.end(), run.begin(), run.end());
    EXPECT_EQ(entries(*writer.ctrTexts()), twice);
    EXPECT_EQ(entries(*writer.docTexts()), run);
    // The text is stored once per language: the other entries name it again.
    ASSERT_NE(writer.ctrTexts()->getNext(), nullptr);
    EXPECT_EQ(writer.ctrTexts()->getNext()->getTexts(), "Meldung\nZweite\n\n");
}

// A lookup adds an entry for a known key; an unknown key gets one only with HT on. getCtrText
// answers a known key's own entry.
TEST_F(TargetTexts, LookupsAddUnknownKeysOnlyWithHT) {
    for (const int16_t ht : {0, 1}) {
        CaseRun caseRun(lineSink);
        languageSettings()->setCtrLanguages("GR+UK");
        define(u"Start: 0, \"Los\", \"Go\";\r\n");
        languageSettings()->setHT(ht);
        CodeWriter writer(CodeWriter::Format{});
        EXPECT_EQ(writer.findCtrText(u"Start"), 0u) << ht;
        EXPECT_EQ(writer.ctrTexts()->getCount(), ht) << ht;
        EXPECT_EQ(writer.addCtrTextW(u"Start"), 0u) << ht;
        EXPECT_EQ(writer.findCtrText(u"Start"), 1u) << ht;
        EXPECT_EQ(writer.getCtrText(u"Start"), 0u) << ht;
        EXPECT_EQ(writer.getCtrText(u"Other"), ht == 1 ? 2u : 0u) << ht;
        const std::vector<std::string> expected =
            ht == 1 ? std::vector<std::string>{"Los", "Los", "Other"} : std::vector<std::string>{"Los", "Los"};
        EXPECT_EQ(entries(*writer.ctrTexts()), expected);
    }
}

// Without controller languages there are no target tables, and every target operation answers 0
// and stores nothing.
TEST_F(TargetTexts, WithoutTargetTablesEveryTargetOperationGivesZero) {
    CaseRun caseRun(lineSink);
    CodeWriter writer(CodeWriter::Format{});
    ASSERT_EQ(writer.ctrTexts(), nullptr);
    std::array<int32_t, 50> offsets{};
    EXPECT_EQ(writer.addCtrTextArray(u"Msg"), 0u);
    EXPECT_EQ(writer.findCtrText(u"Msg"), 0u);
    EXPECT_EQ(writer.getCtrText(u"Msg"), 0u);
    EXPECT_EQ(writer.insertCtrText(u"Msg", offsets.data()), 0u);
    EXPECT_EQ(writer.ctrTextIndex(offsets.data()), 0u);
    writer.addSystemTexts();
    writer.addSystemFileTexts();
    EXPECT_EQ(writer.projectIo(), "");
}

// A new target text whose key is translated names its entry in project.io; the documentation's
// never does. A further entry of a stored text points at the same text.
TEST_F(TargetTexts, InsertedTargetTextsNameTheirEntryInProjectIo) {
    define(u"Msg: 0, \"Meldung\", \"Message\";\r\n");
    CodeWriter writer(CodeWriter::Format{});
    std::array<int32_t, 50> offsets{};
    EXPECT_EQ(writer.insertDocText(u"Msg", offsets.data()), 0u);
    EXPECT_EQ(writer.projectIo(), "");
    EXPECT_EQ(writer.insertCtrText(u"Plain", nullptr), 0u);
    EXPECT_EQ(writer.insertCtrText(u"Msg", offsets.data()), 1u);
    EXPECT_EQ(writer.projectIo(), "#define Msg 1\r\n");
    EXPECT_EQ(writer.ctrTextIndex(offsets.data()), 2u);
    EXPECT_EQ(writer.docTextIndex(offsets.data()), 1u);
    EXPECT_EQ(entries(*writer.ctrTexts()), (std::vector<std::string>{"Plain", "Meldung", "Meldung"}));
}

// The "XTXT" keys of the store, and the keys of "system_l.txt" (else the first "System") and of
// every later "System" section, reach both table sets; other sections do not.
TEST_F(TargetTexts, SystemTextsComeFromTheListAndTheSystemSections) {
    define(u"SysOld: 0, \"Alt\", \"Old\";\r\n", "System");
    define(u"Other: 0, \"Anders\", \"Other\";\r\nNote_XTXT: 0, \"Notiz\", \"Note\";\r\n", "Other");
    define(u"SysNew: 0, \"Neu\", \"New\";\r\n", "System");
    {
        CodeWriter writer(CodeWriter::Format{});
        writer.addSystemTexts();
        EXPECT_EQ(entries(*writer.ctrTexts()), (std::vector<std::string>{"Notiz"}));
        writer.addSystemFileTexts();
        EXPECT_EQ(entries(*writer.ctrTexts()), (std::vector<std::string>{"Notiz", "Neu", "Alt"}));
        EXPECT_EQ(entries(*writer.docTexts()), (std::vector<std::string>{"Notiz", "Neu", "Alt"}));
    }
    define(u"SysFile: 0, \"Datei\", \"File\";\r\n", "system_l.txt");
    CodeWriter writer(CodeWriter::Format{});
    writer.addSystemFileTexts();
    EXPECT_EQ(entries(*writer.ctrTexts()), (std::vector<std::string>{"Datei", "Neu", "Alt"}));
}

// The final step adds the system texts (the sections' only with ST = 1); ctr.txt holds them only
// with EH = 1, doku.txt whatever EH is; UU makes the target data alignment 4.
TEST_F(TargetTexts, TheFinalStepWritesTheSystemTextsByTheSettings) {
    struct Case {
        int16_t systemTexts;
        bool embeddedHmi;
        bool longLinks;
        std::string ctrTxt;
        std::string dokuTxt;
    };
    // Two languages, OPS 2, BA 2: the word, one offset each (base 8, so 4 and 6), the texts.
    const std::string tables = "\x02\x00\x02\x00\x04\x00\x06\x00"s + "Neu\nNew\n";
    const std::vector<Case> cases{
        {1, true, false, tables, tables},
        {0, true, false, "\x02\x00\x02\x00"s, "\x02\x00\x02\x00"s},
        {1, false, false, "\0e"s, tables},
        {1, false, true, "\0eee"s, tables},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        languageSettings()->setCtrLanguages("GR+UK");
        define(u"SysNew: 0, \"Neu\", \"New\";\r\n", "System");
        systemSettings().systemTexts = c.systemTexts;
        CodeWriter::Format format;
        format.embeddedHmi = c.embeddedHmi;
        format.longLinks = c.longLinks;
        openWriter(format).reset();
        EXPECT_EQ(dir.read("ctr.txt"), c.ctrTxt) << c.systemTexts << c.embeddedHmi << c.longLinks;
        EXPECT_EQ(dir.read("doku.txt"), c.dokuTxt) << c.systemTexts << c.embeddedHmi << c.longLinks;
        EXPECT_EQ(languageSettings()->getAlignment(), c.longLinks ? 4 : 2);
    }
}

// More than 0xFFFF entries without UU: a warning per table set, the target's naming the last block
// written, and only with EH = 1.
TEST_F(TargetTexts, TooManyEntriesAreWarnedOfWithoutLongOffsets) {
    struct Case {
        bool embeddedHmi;
        bool longLinks;
        bool ctrWarning;
        bool docWarning;
    };
    for (const Case& c :
         {Case{true, false, true, true}, Case{false, false, false, true}, Case{true, true, false, false}}) {
        CaseRun caseRun(lineSink);
        lineSink->toolLines.clear();
        languageSettings()->setCtrLanguages("GR");
        CodeWriter::Format format;
        format.embeddedHmi = c.embeddedHmi;
        format.longLinks = c.longLinks;
        auto writer = openWriter(format);
        writer->writeCtrBinData("abcd");
        writer->writeCtrBinData("efgh");
        std::array<int32_t, 50> offsets{};
        writer->insertCtrText(u"T", offsets.data());
        writer->insertDocText(u"T", offsets.data());
        for (int i = 0; i < 0x10000; ++i) {
            writer->ctrTextIndex(offsets.data());
            writer->docTextIndex(offsets.data());
        }
        writer.reset();
        EXPECT_EQ(toolLineHolds("OffsetIndex-CTR-Texte(2) \xFC"
                                "berschritten. In den Settings (CTR-Feld) UU=1 setzen"),
                  c.ctrWarning);
        EXPECT_EQ(toolLineHolds("OffsetIndex-DOKU-Texte \xFC"
                                "berschritten. In den Settings (CTR-Feld) UU=1 setzen"),
                  c.docWarning);
    }
}

// The head of ctr.txt: 300 entries of two languages with OPS 2 need no padding at BA 4 and four
// 0xFF bytes at BA 8; a padding beyond one byte's reach is error 141, and the texts still start
// aligned.
TEST_F(TargetTexts, TheTextFileHeadPadsTheOffsetsToTheAlignment) {
    struct Case {
        int32_t alignment;
        std::string word;
        std::size_t textStart;
        bool overflow;
    };
    for (const Case& c : {Case{4, "\x02\x00\x02\x00"s, 604, false}, Case{8, "\x02\x00\x02\x04"s, 608, false},
                          Case{1024, "\x02\x00\x02\xa4"s, 1024, true}}) {
        CaseRun caseRun(lineSink);
        lineSink->toolLines.clear();
        TextTableFormat format;
        format.alignment = c.alignment;
        int16_t gr = -1;
        int16_t uk = -1;
        LanguageList::codeToNumber("GR", gr);
        LanguageList::codeToNumber("UK", uk);
        auto head = TargetTextTable::makeChain({gr, uk}, format, false, TextTableSinks{});
        for (int i = 0; i < 150; ++i) {
            head->addText(u"T" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)), nullptr, 0);
        }
        const std::string file = textTableFileBytes(*head);
        EXPECT_EQ(file.substr(0, 4), c.word) << c.alignment;
        EXPECT_EQ(file.substr(604, c.textStart - 604), std::string(c.textStart - 604, '\xFF')) << c.alignment;
        EXPECT_EQ(file.substr(c.textStart, 3), "T0\n") << c.alignment;
        EXPECT_EQ(reported(141, "Align overflow"), c.overflow) << c.alignment;
    }
}

} // namespace
