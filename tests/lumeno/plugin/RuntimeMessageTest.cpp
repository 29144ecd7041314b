/*
 * Follows a run-time message from its number to the user's answer. The number yields kind, key and
 * title, the dialog table supplies the text, added texts fill its places, and a box shows the
 * result while one line goes to the error handler. The box is replaceable: most tests install one
 * that records what it is shown. Messages raised while a box is open are dropped. The last tests
 * cover the box for runs without a screen, which answers by itself.
 */
#include "fundel/Fundel.h"
#include "interfaces/PlugInMessages.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ErrorLineSink.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps its own strings, because the views handed to show need not outlive the call.
struct ShownBox {
    std::u16string text;
    std::u16string title;
    int32_t style;
};

class RecordingBox : public RuntimeMessageBox {
public:
    // The box is recorded before whileOpen runs, so the outer message is in the list while a
    // nested one is tried. whileOpen stands for whatever happens while the user has not answered
    // yet.
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override {
        shown.push_back({std::u16string(text), std::u16string(title), style});
        if (whileOpen) {
            nestedAnswer = whileOpen();
        }
        return answer;
    }

    std::vector<ShownBox> shown;
    int answer = 1;
    std::function<int()> whileOpen;
    // Stays at -1 if whileOpen did not run, so an answer of 0 is a real one.
    int nestedAnswer = -1;
};

// Language 1 German, language 2 English, as the shipped table.
const char16_t* const dialogTexts = u":Fehler\r\nFehler\r\nError\r\n"
                                    u":Warnung\r\nWarnung\r\nWarning\r\n"
                                    u":ERROR0\r\nFehler null\r\nError zero\r\n"
                                    u":WARNING0\r\nWarnung null\r\nWarning zero\r\n"
                                    u":WARNING1\r\nWarnung eins\r\nWarning one\r\n"
                                    u":INFO1\r\nHinweis eins\r\nNote one\r\n"
                                    u":ERROR28\r\nAbbruch: %s\r\nAbort: %s\r\n"
                                    u":ERROR23\r\n%s fehlt in %s\r\n%s missing in %s\r\n"
                                    u":INFO18\r\nSpeichern?\r\nSave?\r\n"
                                    u":ERROR20\r\nZeile eins\\nZeile zwei %s\r\nLine one\\nline two %s\r\n"
                                    u":ERROR9\r\n%n %d %x %s %s %s\r\n%n %d %x %s %s %s\r\n"
                                    u":TEXT1\r\nerster\r\nfirst\r\n"
                                    u":TEXT42\r\nletzter \u00E4\r\nlast \u00E4\r\n";

class RuntimeMessageTest : public RunTest {
protected:
    void SetUp() override {
        // The file has to exist before the table is read from it. The language is set before the
        // table is handed over, since afterwards it belongs to the plug-in.
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(dialogTexts, true));
        auto table = std::make_unique<CLang>("DlgTexte.txt", dir.path());
        table->setLanguage(2);
        setDlgTexts(std::move(table));
        setRuntimeMessageBox(&box);
    }
    // The box is a member of the fixture, so its address has to be withdrawn before the fixture
    // ends.
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    RecordingBox box;
};

TEST_F(RuntimeMessageTest, NumberChoosesKindKeyAndTitle) {
    // Just the first line of the project title appears in a box, and only informations carry it;
    // the other kinds show their word and number.
    setRuntimeMessageProjectTitle("Kesselanlage\r\nzweite Zeile");
    struct Case {
        int32_t number;
        RuntimeMessageKind kind;
        const char* key;
        std::u16string title;
        std::u16string text;
    };
    // The round numbers belong to the kind below: 20000 is still an error and 30000 still a
    // warning, while 20001 and 30001 begin the next kind. The rest after the thousands makes the
    // key, so 10028 reads ERROR28. A number without a text, like 20003, still opens a box, with an
    // empty text.
    const Case cases[] = {
        {20000, RuntimeMessageKind::Error, "ERROR0", u"Error 20000", u"Error zero"},
        {20001, RuntimeMessageKind::Warning, "WARNING1", u"Warning 20001", u"Warning one"},
        {30000, RuntimeMessageKind::Warning, "WARNING0", u"Warning 30000", u"Warning zero"},
        {30001, RuntimeMessageKind::Information, "INFO1", u"Kesselanlage", u"Note one"},
        {10028, RuntimeMessageKind::Error, "ERROR28", u"Error 10028", u"Abort: %s"},
        {20003, RuntimeMessageKind::Warning, "WARNING3", u"Warning 20003", u""},
        {30018, RuntimeMessageKind::Information, "INFO18", u"Kesselanlage", u"Save?"},
        {10000, RuntimeMessageKind::Error, "ERROR0", u"Error 10000", u"Error zero"},
    };
    for (const Case& c : cases) {
        const RuntimeMessageClass message = classifyRuntimeMessage(c.number);
        EXPECT_EQ(message.kind, c.kind) << c.number;
        EXPECT_EQ(message.key, c.key) << c.number;
        EXPECT_EQ(message.title, c.title) << c.number;

        box.shown.clear();
        piRuntimeMessage(c.number);
        ASSERT_EQ(box.shown.size(), 1u) << c.number;
        EXPECT_EQ(box.shown[0].title, c.title) << c.number;
        EXPECT_EQ(box.shown[0].text, c.text) << c.number;
        EXPECT_EQ(box.shown[0].style, 0x40000) << c.number;
    }
}

// The title's word follows the language of the dialog texts, as the message's text does.
TEST_F(RuntimeMessageTest, TitlesAreInTheDialogTextsLanguage) {
    // The table also holds the words for the titles, so this one switch changes both title and
    // text.
    dlgTexts().setLanguage(1);
    piRuntimeMessage(20000);
    piRuntimeMessage(20001);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].title, u"Fehler 20000");
    EXPECT_EQ(box.shown[0].text, u"Fehler null");
    EXPECT_EQ(box.shown[1].title, u"Warnung 20001");
}

TEST_F(RuntimeMessageTest, InformationsHaveNoTitleWithoutTheRunTimeSystem) {
    piRuntimeMessage(30001);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].title, u"");
}

TEST_F(RuntimeMessageTest, AddedTextsFillOnlyTheirPlaces) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::u16string text;
    };
    // Filling starts only if there is an added text; otherwise even %s stays visible. Once it
    // starts, a %s without a text of its own becomes empty, so "A" for three places gives "A" and
    // two spaces. reportMessage10023 takes the reference first, although the element stands first
    // in the text.
    const Case cases[] = {
        {"8-bit text widened byte by byte", [] { piRuntimeMessage(10028, "T\xFCr"); }, u"Abort: T\u00FCr"},
        {"UTF-16 text", [] { piRuntimeMessage(10028, u"\u20AC"); }, u"Abort: \u20AC"},
        {"no added text leaves the stored text", [] { piRuntimeMessage(10028, ""); }, u"Abort: %s"},
        {"null text", [] { piRuntimeMessage(10028, static_cast<const char*>(nullptr)); }, u"Abort: %s"},
        {"reference first, element second", [] { reportMessage10023("Kessel", "$Temp"); }, u"$Temp missing in Kessel"},
        {"backslash-n is a line break", [] { showRuntimeMessageText(10020, "x.csv"); }, u"Line one\nline two x.csv"},
        {"unknown places stay as they are", [] { showRuntimeMessageWide(10009, u"A"); }, u"%n %d %x A  "},
        {"missing key", [] { showRuntimeMessageText(10004, "egal"); }, u""},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        c.raise();
        ASSERT_EQ(box.shown.size(), 1u) << c.name;
        EXPECT_EQ(box.shown[0].text, c.text) << c.name;
    }
}

TEST_F(RuntimeMessageTest, OneBoxAtATime) {
    // The second message is raised from inside the first box, on the same thread. It must come
    // back at once with 0, without a box and without a line.
    box.whileOpen = [] { return showRuntimeMessageNr(20001); };
    EXPECT_EQ(showRuntimeMessageNr(20000), 1);
    EXPECT_EQ(box.nestedAnswer, 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, u"Error zero");
    EXPECT_EQ(errHandler().getSentLines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tError zero\r\n"});

    // Once the first box is closed the next message is shown again, so the mark for an open box
    // was taken back.
    box.whileOpen = nullptr;
    EXPECT_EQ(showRuntimeMessageNr(20001), 1);
    EXPECT_EQ(box.shown.size(), 2u);
}

// Workers (the simulation's dispatcher, downloads) raise messages while the UI thread may show one.
class OverlapCheckingBox : public RuntimeMessageBox {
public:
    int show(std::u16string_view, std::u16string_view, int32_t) override {
        // fetch_add gives the count before this call. Anything but 0 means that another thread is
        // still inside.
        if (open.fetch_add(1) != 0) {
            overlapped = true;
        }
        // Keeps the box open for a moment, so that the threads have a real chance to collide.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        open.fetch_sub(1);
        shown.fetch_add(1);
        return 1;
    }

    std::atomic<int> open{0};
    std::atomic<int> shown{0};
    std::atomic<bool> overlapped{false};
};

TEST_F(RuntimeMessageTest, ThreadsNeverOpenTwoBoxesAndDroppedMessagesAnswerZero) {
    OverlapCheckingBox threadBox;
    setRuntimeMessageBox(&threadBox);
    // Four threads with 50 messages make 200 answers. How many are shown differs from run to run,
    // so the test compares sums: answers of 1 match the boxes shown, and ones and zeros together
    // give 200.
    constexpr int threads = 4;
    constexpr int perThread = 50;
    std::atomic<int> answeredOne{0};
    std::atomic<int> answeredZero{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                (showRuntimeMessageNr(20000) == 1 ? answeredOne : answeredZero).fetch_add(1);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // threadBox is local, so the fixture's box takes its place again once the workers have been
    // joined.
    setRuntimeMessageBox(&box);
    EXPECT_FALSE(threadBox.overlapped);
    EXPECT_EQ(answeredOne.load(), threadBox.shown.load());
    EXPECT_EQ(answeredOne + answeredZero, threads * perThread);
    // However many boxes were shown, the equal text leaves a single line.
    EXPECT_EQ(errHandler().getSentLines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tError zero\r\n"});

    // A worker's message while the UI thread's box is open is dropped like a nested one.
    box.whileOpen = [] {
        int answer = -1;
        std::thread worker([&answer] { answer = showRuntimeMessageNr(20001); });
        worker.join();
        return answer;
    };
    EXPECT_EQ(showRuntimeMessageNr(10028), 1);
    EXPECT_EQ(box.nestedAnswer, 0);
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(RuntimeMessageTest, SaveQuestionIsAnsweredNoWithoutABoxWhileNSIsOne) {
    box.answer = 6;
    setRuntimeMessageNS(1);
    // 7 is No and 6 is Yes, as in Windows. The box would answer 6, so the 7 shows that it was not
    // asked. No line is sent either.
    EXPECT_EQ(piRuntimeMessage(30018, 0x40003), 7);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(errHandler().getSentLines().empty());

    setRuntimeMessageNS(0);
    EXPECT_EQ(piRuntimeMessage(30018, 0x40003), 6);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].style, 0x40003);

    setRuntimeMessageNS(1);
    // The shortcut is tied to the number 30018. The next number is asked as usual and gets the
    // box's 6.
    EXPECT_EQ(piRuntimeMessage(30019, 0x40004), 6);
}

TEST_F(RuntimeMessageTest, EveryShownMessageIsOneCommonLine) {
    piRuntimeMessage(20000);
    piRuntimeMessage(10028, "Datei x fehlt");
    showRuntimeMessageText(10020, "a.csv");
    EXPECT_EQ(errHandler().getSentLines(),
              (std::vector<std::string>{"[COMMON]\t???\tSDL/\tError zero\r\n",
                                        "[COMMON]\t???\tSDL/\tAbort: Datei x fehlt\r\n",
                                        "[COMMON]\t???\tSDL/\tLine one\nline two a.csv\r\n"}));
    // All three numbers are errors, and each shown one counts. The line break in the last text
    // goes to the modelling tool unchanged.
    EXPECT_EQ(piGetErrorNr(), 3);
}

// A question answered or a note read is no error: a run that only asked and told ends without a
// counted error, while its lines still reach the modelling tool.
// A message's text in Windows-1252 (a file name of a project made on Windows) keeps every character
// of the code page on its way: the box shows it, the modelling tool gets the same bytes, and the
// UTF-8 log the same characters.
TEST_F(RuntimeMessageTest, WindowsCharactersReachTheBoxTheModellingToolAndTheLog) {
    // Replaces the recording sink of the fixture, so that the bytes pass through the real one.
    errHandler().setLineSink(std::make_shared<FundelLineSink>());
    // The bytes run from 80 to 9F without 81, 8D, 8F, 90 and 9D, which Windows-1252 leaves
    // undefined. In this range the code page differs from Latin-1, so widening byte by byte would
    // give control characters: 80 has to become the euro sign, U+20AC.
    const std::string bytes = "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97"
                              "\x98\x99\x9A\x9B\x9C\x9E\x9F \xE4 \xFC \xB3";
    const std::u16string shown = u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
                                 u"\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E"
                                 u"\u0178 \u00E4 \u00FC \u00B3";
    const std::string logged = "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
                               "\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E"
                               "\u0178 \u00E4 \u00FC \u00B3";
    piRuntimeMessage(10028, bytes.c_str());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, u"Abort: " + shown);
    EXPECT_EQ(errHandler().getSentLines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tAbort: " + bytes + "\r\n"});
    EXPECT_NE(dir.read("Common.log").find("\tAbort: " + logged + "\r\n"), std::string::npos) << dir.read("Common.log");
}

TEST_F(RuntimeMessageTest, OnlyShownErrorsCount) {
    struct Case {
        int32_t number;
        const char* line;
        int count;
    };
    // The cases share one run, so the count is a running total and their order matters: four
    // messages that are no errors keep it at 0, then the two errors raise it to 1 and 2.
    const Case cases[] = {
        {30018, "[COMMON]\t???\tSDL/\tSave?\r\n", 0},
        {30001, "[COMMON]\t???\tSDL/\tNote one\r\n", 0},
        {20001, "[COMMON]\t???\tSDL/\tWarning one\r\n", 0},
        {30000, "[COMMON]\t???\tSDL/\tWarning zero\r\n", 0},
        {20000, "[COMMON]\t???\tSDL/\tError zero\r\n", 1},
        {10028, "[COMMON]\t???\tSDL/\tAbort: %s\r\n", 2},
    };
    for (const Case& c : cases) {
        showRuntimeMessageNr(c.number);
        ASSERT_FALSE(errHandler().getSentLines().empty()) << c.number;
        EXPECT_EQ(errHandler().getSentLines().back(), c.line) << c.number;
        EXPECT_EQ(piGetErrorNr(), c.count) << c.number;
    }
}

TEST_F(RuntimeMessageTest, ComposingAloneShowsAndLogsNothing) {
    std::u16string text;
    // The texts fill the places in the order given, element first, unlike reportMessage10023. With
    // null for both, the places stay visible.
    EXPECT_EQ(piGetMessageText(10023, text, u"$A", u"Modul"), 0);
    EXPECT_EQ(text, u"$A missing in Modul");
    EXPECT_EQ(piGetMessageText(10023, text, nullptr, nullptr), 0);
    EXPECT_EQ(text, u"%s missing in %s");

    std::string narrow;
    // The narrow form turns the byte E4 into UTF-16 for composing and back again, so it has to
    // come out unchanged.
    EXPECT_EQ(getRuntimeMessageTextA(10028, narrow, "\xE4", ""), 0);
    EXPECT_EQ(narrow, "Abort: \xE4");

    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(errHandler().getSentLines().empty());
}

TEST_F(RuntimeMessageTest, NumberedTexts) {
    // The table stands on the visualisation language, English; the documentation's texts come in
    // the documentation language whichever that is, and reading them leaves the table as it was.
    struct Case {
        short n;
        const char* german;
        const char* english;
    };
    // The argument counts from 0 and the keys from 1, so 0 reads TEXT1 and 41 reads TEXT42. TEXT42
    // is the last key: anything beyond it gives "Text fehlt", while a gap before it, like 5, gives
    // an empty text.
    const Case cases[] = {{0, "erster", "first"},
                          {41, "letzter \xE4", "last \xE4"},
                          {42, "Text fehlt", "Text fehlt"},
                          {5, "", ""},
                          {1000, "Text fehlt", "Text fehlt"}};
    // Both languages are tried because the table itself stands on English. With 2 alone, a
    // function that ignored the documentation language would pass unnoticed.
    for (const int16_t documentation : {1, 2}) {
        systemSettings().setDokuLanguage(documentation);
        for (const Case& c : cases) {
            EXPECT_EQ(getNumberedText(c.n), documentation == 1 ? c.german : c.english) << c.n;
            EXPECT_EQ(piGetVisText(c.n), c.english) << c.n;
            EXPECT_EQ(getNumberedVisText(c.n), c.english) << c.n;
        }
        EXPECT_EQ(dlgTexts().getLanguage(), 1) << "the table's language, 0-based";
    }
}

TEST(HeadlessMessageBox, AnswersTheDefaultButton) {
    struct Case {
        int32_t style;
        int answer;
    };
    // The lowest digit names the buttons, the third from the right the default one, as in the
    // Windows message box. 0x40103 has Yes, No and Cancel with the second as default, so the
    // answer is 7 for No. 0x40204 asks for a third button where there are two and falls back to
    // the first, 6. An unknown set like 0x4000F gives 1.
    const Case cases[] = {
        {0x40000, 1}, {0x40001, 1}, {0x40101, 2}, {0x40003, 6}, {0x40103, 7}, {0x40203, 2}, {0x40004, 6},
        {0x40104, 7}, {0x40204, 6}, {0x40005, 4}, {0x40002, 3}, {0x40202, 5}, {0x4000F, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeadlessMessageBox::defaultAnswer(c.style), c.answer) << std::hex << c.style;
    }
}

TEST(HeadlessMessageBox, WritesTitleAndTextToStandardErrorAndLog) {
    TempFolder dir;
    const TestProjectFolder project(dir.path());
    // The box logs through the run's error handler.
    const PlugInRun run;
    HeadlessMessageBox box;
    // Capturing has to start before the box is shown, or the text would go to the real standard
    // error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(box.show(u"Datei fehlt: \u00E4.csv", u"Error 10020", 0x40000), 1);
    // Title and text are joined by a colon and written as UTF-8, where the single U+00E4 becomes
    // the bytes C3 A4.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error 10020: Datei fehlt: \xC3\xA4.csv\n");
    EXPECT_NE(dir.read("Common.log").find("Error 10020: Datei fehlt: \xC3\xA4.csv"), std::string::npos);
}

} // namespace
