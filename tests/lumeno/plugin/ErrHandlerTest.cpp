/*
 * Pins down the text, order and count of what the error handler emits, from the internal calls and
 * the host's entry point through to the line sink. A report picks a text by number and language,
 * fills its places, prefixes a tag and a context, and then reaches the modelling tool, the log or
 * both. The cases read the result in three places that must agree: the recording sink, the
 * handler's own list of sent lines, and the error count. Because a handler remembers what it has
 * sent and drops repeats, table-driven cases start a run of their own before they raise anything.
 * The last cases cover the separate display of errors on standard error.
 */
#include "lumeno/plugin/ErrHandler.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugInMessages.h"
#include "lumeno/plugin/ErrorTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/Placeholders.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class ErrHandlerTest : public RunTest {
protected:
    // Language 1 selects the English texts, which the expected lines below spell out; a case that
    // wants German switches for itself.
    void SetUp() override { errHandler().setSystemLanguage(1); }

    // The handler of a case's own run: English texts, its lines recorded afresh.
    void useCaseHandler() {
        errHandler().setSystemLanguage(1);
        errHandler().setLineSink(lineSink);
        // The sink object is shared by the cases of a table, so lines left from the previous case
        // would break the exact comparisons.
        lineSink->clear();
    }

    std::vector<std::string> lines() const { return errHandler().getSentLines(); }
};

TEST_F(ErrHandlerTest, FreshHandlerSendsTagContextAndTextToTheModellingTool) {
    errHandler().report("X", 1);

    EXPECT_EQ(lines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tModule X not found\r\n"});
    EXPECT_EQ(lineSink->toolLines, std::vector<std::string>{"[COMMON]\t???\tSDL/\tModule X not found\r\n"});
    EXPECT_EQ(errHandler().getErrorCount(), 1);
    EXPECT_EQ(piGetErrorNr(), 1);
}

TEST_F(ErrHandlerTest, LinesAlsoGoToTheLog) {
    errHandler().report("X", 1);
    EXPECT_EQ(lineSink->logLines, std::vector<std::string>{"[COMMON]\t???\tSDL/\tModule X not found\r\n"});
}

// The run's sink hands each line to the basic functions, which put it on standard output for the
// modelling tool and into the log file.
TEST_F(ErrHandlerTest, WithoutASinkOfItsOwnLinesGoToTheModellingToolAndTheLogFile) {
    errHandler().setLineSink(nullptr);
    // Capturing has to begin before the report, or the line would escape to the real standard
    // output.
    testing::internal::CaptureStdout();
    errHandler().report("X", 1);
    const std::string out = testing::internal::GetCapturedStdout();

    // Standard output shows the line ending in a bare line feed, while a recording sink receives
    // the same line with carriage return and line feed.
    EXPECT_EQ(out, "[COMMON]\t???\tSDL/\tModule X not found\n");
    // The log file is searched rather than compared, so other content in it does not disturb the
    // case.
    EXPECT_NE(dir.read("Common.log").find("[COMMON]\t???\tSDL/\tModule X not found"), std::string::npos);
    EXPECT_TRUE(lineSink->toolLines.empty());
    EXPECT_TRUE(lineSink->logLines.empty());
}

TEST_F(ErrHandlerTest, ReportsFormatTheirArgumentUnderTheirContext) {
    // The raise member is a plain function pointer, so its lambdas cannot capture; each one looks
    // up errHandler() when called and thereby reaches the handler of the case's own run.
    struct Case {
        const char* name;
        void (*raise)();
        const char* line;
    };
    // Message numbers are read as sixteen bits: -100 becomes 65536 - 100 = 65436, the number that
    // passes the argument through without formatting. 65535 also has its top bit set but is not
    // that number, so the text is empty. Wide arguments keep one byte per character, so U+00FC
    // arrives as FC. Row 18 has two places but gets one argument, which leaves two adjacent blanks
    // after "first".
    const Case cases[] = {
        {"report uses the context path", [] { errHandler().report("Pumpe", 3); },
         "[COMMON]\t???\tSDL/\tElement Pumpe not found\r\n"},
        {"a detail is appended", [] { errHandler().reportWithDetail("Pumpe", 3, "Zeile 4"); },
         "[COMMON]\t???\tSDL/\tElement Pumpe not found (Zeile 4)\r\n"},
        {"no detail", [] { errHandler().reportWithDetail("Pumpe", 3, nullptr); },
         "[COMMON]\t???\tSDL/\tElement Pumpe not found\r\n"},
        {"sendMessage names its own context", [] { errHandler().sendMessage("A.b", "Modul Kessel", 3); },
         "[COMMON]\tModul Kessel\tElement A.b not found\r\n"},
        {"wide arguments keep their low bytes", [] { errHandler().reportWide(u"T\u00FCr", "ctx", 3); },
         "[COMMON]\tctx\tElement T\xFCr not found\r\n"},
        {"compiler errors", [] { errHandler().reportCompiler("x", "gcc", 17); },
         "[COMPILER]\tgcc\tText x too long\r\n"},
        {"65436 is the argument itself", [] { errHandler().report("frei %s %n 100%", 65436); },
         "[COMMON]\t???\tSDL/\tfrei %s %n 100%\r\n"},
        {"-100 is 65436", [] { errHandler().sendMessage("frei", "c", -100); }, "[COMMON]\tc\tfrei\r\n"},
        {"other top-bit numbers give no text", [] { errHandler().report("weg", 65535); }, "[COMMON]\t???\tSDL/\t\r\n"},
        {"a missing second place stays empty", [] { errHandler().report("Motor", 18); },
         "[COMMON]\t???\tSDL/\tMultiple name of submodule instance Motor (the first  characters are identical)\r\n"},
        {"row 169 quotes its argument", [] { errHandler().report("A ", 169); },
         "[COMMON]\t???\tSDL/\tLeading or trailing space(s) in surface name: \"A \"\r\n"},
        {"row 133 keeps its closing blank", [] { errHandler().report("", 133); },
         "[COMMON]\t???\tSDL/\tDefault value incorrect \r\n"},
        {"rows beyond the table say so", [] { errHandler().report("x", 300); },
         "[COMMON]\t???\tSDL/\tUnknown message number 300: x\r\n"},
    };
    for (const Case& c : cases) {
        // The first and third case expect the identical line "Element Pumpe not found". Without a
        // fresh run for each case, the handler would drop the later one as a repeat and the
        // comparison would fail.
        const CaseRun caseRun(lineSink);
        useCaseHandler();
        c.raise();
        EXPECT_EQ(lines(), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(lineSink->toolLines, std::vector<std::string>{c.line}) << c.name;
    }
}

TEST_F(ErrHandlerTest, SystemLanguageZeroSelectsTheGermanTexts) {
    struct Case {
        int number;
        const char* argument;
        const char* message;
    };
    // German texts are expected in a single-byte encoding, with FC for the u umlaut, not in UTF-8.
    const Case cases[] = {
        {1, "X", "Modul X wurde nicht gefunden"},
        {42, "SubModulDef", "Kein Knotentyp gefunden"},
        {73, "DID", "bitte Debug-IDs neu setzen"},
        {88, "XX", "Unbekanntes Sprachk\xFCrzel: XX"},
        {212, "", "Interner Fehler: Funktionsname leer. Bitte kontaktieren Sie den Vorlane-Support"},
        {231, "T", "Typedef T ist kein numerischer Typedef (ENUM)."},
    };
    errHandler().setSystemLanguage(0);
    for (const Case& c : cases) {
        EXPECT_EQ(errHandler().formatMessage(c.number, c.argument), c.message) << c.number;
    }
    // A value other than 0 and 1 is accepted too: 7 gives the English text, just as 1 does.
    errHandler().setSystemLanguage(7);
    EXPECT_EQ(errHandler().formatMessage(88, "XX"), "Unknown language token XX");
}

TEST(ErrorTexts, BothLanguagesHaveTheSamePlaces) {
    // Collects the character after each percent sign, in order. "100%% %d %s" gives "%ds": the
    // doubled percent counts as one place because the extra step over its second character keeps
    // that from opening another. Arguments are filled in by position, so a translation that
    // swapped or lost a place would print wrong values.
    const auto places = [](std::string_view text) {
        std::string found;
        // Written as i + 1 < size so that an empty text does not underflow and a lone percent at
        // the end is not read past.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '%') {
                found += text[i + 1];
                ++i;
            }
        }
        return found;
    };
    for (std::size_t row = 0; row < errorTextCount; ++row) {
        EXPECT_EQ(places(errorText(row).german), places(errorText(row).english)) << row;
        // An empty text would pass the comparison of places if both languages lacked one, so
        // emptiness is checked separately.
        EXPECT_FALSE(errorText(row).german.empty()) << row;
    }
}

TEST_F(ErrHandlerTest, DuplicateLinesAreDroppedAndNotCounted) {
    errHandler().report("X", 1);
    errHandler().report("X", 1);
    errHandler().pushContext("MODUL");
    // The same text under another context is a different line, because the whole line including
    // its path is what is compared.
    errHandler().report("X", 1);
    errHandler().popContext();
    // The path is back to that of the first report. This repeat is dropped although another line
    // was sent in between, so the handler looks beyond the most recent line.
    errHandler().report("X", 1);

    const std::vector<std::string> sent{"[COMMON]\t???\tSDL/\tModule X not found\r\n",
                                        "[COMMON]\t???\tSDL/MODUL/\tModule X not found\r\n"};
    EXPECT_EQ(lines(), sent);
    EXPECT_EQ(lineSink->toolLines, sent);
    EXPECT_EQ(lineSink->logLines, sent);
    EXPECT_EQ(errHandler().getErrorCount(), 2);
}

TEST_F(ErrHandlerTest, LinesFromSeveralThreadsAreEachSentOnceWhileTheContextChanges) {
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                // The context is given explicitly, so these lines do not depend on what the main
                // thread has pushed at that moment. Thread and loop number make each text unique.
                errHandler().sendMessage(std::to_string(t) + "." + std::to_string(i), "W", ErrHandler::freeText);
                // The same line comes from every worker in every round, 800 times in total, and
                // may be sent only once.
                errHandler().sendMessage("shared", "W", ErrHandler::freeText);
                EXPECT_EQ(errHandler().getContextPath().substr(0, 8), "???\tSDL/");
            }
        });
    }
    for (int i = 0; i < threads * perThread; ++i) {
        errHandler().pushContext("MODUL");
        errHandler().popContext();
    }
    // Joining comes before the checks, since until then workers may still add lines.
    for (std::thread& worker : workers) {
        worker.join();
    }

    // 4 threads times 200 unique lines plus the one shared line make 801.
    EXPECT_EQ(errHandler().getErrorCount(), threads * perThread + 1);
    EXPECT_EQ(lines().size(), static_cast<std::size_t>(threads * perThread + 1));
    // Vector equality includes the order, so the sequence of lines at the tool and in the log must
    // match the one the handler recorded, even under contention.
    EXPECT_EQ(lineSink->toolLines, lines());
    EXPECT_EQ(lineSink->logLines, lines());
}

TEST_F(ErrHandlerTest, ContextPathFollowsSourcePushesAndBase) {
    ErrHandler& h = errHandler();
    EXPECT_EQ(h.getContextPath(), "???\tSDL/");
    h.setSourceName("modul.i");
    h.pushContext("MODULDEF");
    h.pushAttribute("ID", "Pumpe");
    h.pushNumber(-7);
    EXPECT_EQ(h.getContextPath(), "modul.i\tSDL/MODULDEF/ID Pumpe/-7/");
    // Every push adds exactly one entry, whatever its kind: the two pops remove "-7" and then "ID
    // Pumpe" as a whole.
    h.popContext();
    h.popContext();
    EXPECT_EQ(h.getContextPath(), "modul.i\tSDL/MODULDEF/");

    // A base stands in for the source name and the entries pushed so far, and no slash is added
    // after it. Entries pushed later follow directly, hence "BD/".
    h.setContextBase("B");
    h.pushContext("D");
    EXPECT_EQ(h.getContextPath(), "BD/");
    std::string code = "x = 1;";
    h.appendMarker(code);
    EXPECT_EQ(code, "x = 1;@@@BD/@@@");
    // Clearing the base brings the hidden entries back, and D, pushed in the meantime, stays on
    // the path.
    h.clearContextBase();
    EXPECT_EQ(h.getContextPath(), "modul.i\tSDL/MODULDEF/D/");

    // Only SDL, MODULDEF and D are left, so the last two of the five pops meet an empty path and
    // must do nothing. The root entry SDL can be popped as well.
    for (int i = 0; i < 5; ++i) {
        h.popContext();
    }
    h.setSourceName(std::nullopt);
    EXPECT_EQ(h.getContextPath(), "???\t");
}

TEST_F(ErrHandlerTest, EmptyDebugIdIsReportedOncePerRun) {
    // The expected line names "SDL/" and not "SDL/DID /", so the report is made before the new
    // entry joins the path.
    errHandler().pushAttribute("DID", "");
    errHandler().popContext();
    // The second empty ID gives no further line, yet its entry is still pushed, so every push
    // needs its pop regardless of the value.
    errHandler().pushAttribute("DID", "");
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/DID /");
    errHandler().popContext();
    errHandler().pushAttributeStr("DID", "17");

    EXPECT_EQ(lines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tplease reset Debug-IDs\r\n"});
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/DID 17/");
}

TEST_F(ErrHandlerTest, EmptyContextFallsBackToTheDefaultContext) {
    // The default context replaces only an empty context handed to sendMessage; report keeps using
    // the path, as the second line shows.
    errHandler().setDefaultContext("SYSTEMDEF");
    errHandler().sendMessage("X", "", 1);
    errHandler().report("Y", 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[COMMON]\tSYSTEMDEF\tModule X not found\r\n",
                                                 "[COMMON]\t???\tSDL/\tModule Y not found\r\n"}));
}

TEST_F(ErrHandlerTest, HostMessagesByCategory) {
    struct Case {
        const char* name;
        short number;
        short category;
        const char* context;
        const char* line;
        int count;
    };
    // The category picks the tag and whether the message counts: 0 and the compiler categories
    // raise the error count, a warning leaves it at 0 and gets "w: " before its text.
    const Case cases[] = {
        {"model error", 3, 0, "struct.lst", "[COMMON]\tstruct.lst\tElement E not found\r\n", 1},
        {"compiler error", -100, 1, "", "[COMPILER]\t???\tSDL/\tE\r\n", 1},
        {"unknown categories are compiler errors", -100, 9, "c", "[COMPILER]\tc\tE\r\n", 1},
        {"warning", 3, 2, "Modul A", "[COMMON.WARN]\tModul A\tw: Element E not found\r\n", 0},
        {"warning without context", -100, 2, "", "[COMMON.WARN]\tDEF\tw: E\r\n", 0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        useCaseHandler();
        errHandler().setDefaultContext(c.category == 2 ? "DEF" : "");
        piErrorHSendMessage("E", c.context, c.number, c.category);
        EXPECT_EQ(lines(), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(lineSink->toolLines, std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(piGetErrorNr(), c.count) << c.name;
    }
}

// The library's own reports and the host's entry are one path: the same message gives the same
// line and the same count either way.
TEST_F(ErrHandlerTest, InternalReportsAndTheHostEntryGiveTheSameLine) {
    using Severity = ErrHandler::Severity;
    struct Case {
        const char* name;
        Severity severity;
        short category;
        short number;
        const char* context;
        int warningLevel;
    };
    const Case cases[] = {
        {"error", Severity::Error, ErrHandler::Common, 3, "Modul A", 1},
        {"error in the default context", Severity::Error, ErrHandler::Common, 3, "", 1},
        {"compiler error", Severity::Compiler, ErrHandler::Compiler, -100, "gcc", 1},
        {"warning", Severity::Warning, ErrHandler::Warning, 137, "Modul A", 1},
        {"free-text warning without context", Severity::Warning, ErrHandler::Warning, -100, "", 1},
        {"warning kept for the log", Severity::Warning, ErrHandler::Warning, 137, "ctx", 0},
    };
    for (const Case& c : cases) {
        // Index 0 holds the result of the internal call, index 1 that of the host's entry.
        std::vector<std::string> sent[2];
        std::string kept[2];
        int counted[2] = {};
        for (int way = 0; way < 2; ++way) {
            const TestProjectFolder project(dir.path());
            // Both ways produce the same message, so each needs its own run; in a shared one the
            // second would be dropped as a repeat and the counts would add up.
            const CaseRun caseRun(lineSink);
            useCaseHandler();
            errHandler().setDefaultContext("DEF");
            errHandler().setWarningLevel(static_cast<int16_t>(c.warningLevel));
            if (way == 0) {
                errHandler().send(c.severity, {c.number, "MR"}, c.context);
            } else {
                piErrorHSendMessage("MR", c.context, c.number, c.category);
            }
            sent[way] = lineSink->toolLines;
            // Read inside the loop, while the run that filled the buffer is still alive.
            kept[way] = FDgetLogFileBuffer();
            counted[way] = piGetErrorNr();
        }
        EXPECT_EQ(sent[0], sent[1]) << c.name;
        EXPECT_EQ(kept[0], kept[1]) << c.name;
        EXPECT_EQ(counted[0], counted[1]) << c.name;
        // Guards against a hollow match in which both ways send nothing: tool lines may be missing
        // only in the case with warning level 0.
        EXPECT_EQ(sent[0].empty(), c.warningLevel == 0) << c.name;
    }
}

// The free-text number has one name, and every spelling of it leaves the text alone.
TEST_F(ErrHandlerTest, FreeTextNumberIsMinus100ReadAsSixteenBits) {
    EXPECT_EQ(ErrHandler::freeText, static_cast<uint16_t>(-100));
    // A bare string is taken as free text, so its "%s" stays as it is. The next call spells the
    // number out and uses another context, because the same one would make it a dropped repeat.
    errHandler().send(ErrHandler::Severity::Error, "frei %s", "c");
    errHandler().send(ErrHandler::Severity::Error, {ErrHandler::freeText, "frei %s"}, "d");
    EXPECT_EQ(lines(), (std::vector<std::string>{"[COMMON]\tc\tfrei %s\r\n", "[COMMON]\td\tfrei %s\r\n"}));
}

// Notes for the log alone leave the library through the handler's sink only: the run's sink writes
// them to the log, a sink of a test's own can take them.
class NoteRecordingSink : public RecordingLineSink {
public:
    // Each override records under a prefix of its own, so the test can tell which entry of the
    // sink a note came through and not just its text.
    void writeToLog(std::string_view text) override { notes.push_back("log:" + std::string(text)); }
    void writeToLog(std::u16string_view text) override { notes.push_back("wide:" + platform::utf16ToUtf8(text)); }
    void keepForLog(std::string_view text) override { notes.push_back("kept:" + std::string(text)); }
    void writeLastLogLine(std::string_view text) override { notes.push_back("last:" + std::string(text)); }
    std::vector<std::string> notes;
};

TEST_F(ErrHandlerTest, NotesReachOnlyTheLogThroughTheSink) {
    using Severity = ErrHandler::Severity;
    errHandler().send(Severity::Log, "Datei \"a\" nicht gefunden!\r\n");
    errHandler().send(Severity::Log, std::u16string_view(u"Ordner \u00E4\u20AC\r\n"));
    errHandler().send(Severity::LogAtEnd, "\r\nLaufzeit: 1 ms\r\n");
    errHandler().send(Severity::LastLogLine, "letzte\r\n");

    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("Datei \"a\" nicht gefunden!\r\n"), std::string::npos);
    // The wide note reaches the log file as UTF-8: U+00E4 becomes C3 A4 and U+20AC becomes E2 82
    // AC.
    EXPECT_NE(log.find("Ordner \xC3\xA4\xE2\x82\xAC\r\n"), std::string::npos);
    EXPECT_NE(log.find("letzte\r\n"), std::string::npos);
    // A note for the end waits in the buffer, whereas the last log line is both written to the
    // file and remembered for later retrieval.
    EXPECT_EQ(FDgetLogFileBuffer(), "\r\nLaufzeit: 1 ms\r\n");
    EXPECT_EQ(FDgetLastLogFileMess(), "letzte\r\n");
    EXPECT_TRUE(lineSink->toolLines.empty());
    // Notes are neither recorded as sent lines nor counted as errors.
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(errHandler().getErrorCount(), 0);

    auto sink = std::make_shared<NoteRecordingSink>();
    errHandler().setLineSink(sink);
    errHandler().send(Severity::Log, "a\r\n");
    errHandler().send(Severity::Log, std::u16string_view(u"\u20AC"));
    errHandler().send(Severity::LogAtEnd, "b");
    errHandler().send(Severity::LastLogLine, "c");
    // A numbered note is its message's text; a wide one kept for later takes its low bytes.
    errHandler().send(Severity::LogAtEnd, {1, "X"});
    // Kept notes are stored as single bytes, so U+00E4 becomes E4 here, while the wide note sent
    // with Log above keeps its full characters.
    errHandler().send(Severity::LogAtEnd, std::u16string_view(u"\u00E4"));
    EXPECT_EQ(sink->notes, (std::vector<std::string>{"log:a\r\n", "wide:\xE2\x82\xAC", "kept:b", "last:c",
                                                     "kept:Module X not found", "kept:\xE4"}));
    EXPECT_TRUE(sink->toolLines.empty());
}

TEST_F(ErrHandlerTest, WarningsWithWarningLevelZeroOnlyReachTheLogBufferOnce) {
    errHandler().setWarningLevel(0);
    piErrorHSendMessage("MR", "ctx", 137, 2);
    piErrorHSendMessage("MR", "ctx", 137, 2);

    EXPECT_TRUE(lineSink->toolLines.empty());
    EXPECT_TRUE(lineSink->logLines.empty());
    EXPECT_TRUE(lines().empty());
    // The kept warning has no tag and no context, only the prefix and a line break on either side.
    // Exact equality also proves that the second, identical call added nothing.
    EXPECT_EQ(FDgetLogFileBuffer(), "\r\nw: A bigger value than 10 000 for MR= can cause problems\r\n");
    EXPECT_EQ(piGetErrorNr(), 0);
}

TEST_F(ErrHandlerTest, FileErrorsEndTheRunThroughTheFatalErrorReporter) {
    struct Call {
        int code;
        std::string text;
        std::string context;
        bool exitNow;
    };
    std::vector<Call> calls;
    errHandler().setFatalErrorReporter(
        [&](int code, const std::string& text, const std::string& context, bool exitNow) {
            calls.push_back({code, text, context, exitNow});
        });
    errHandler().reportFileError("bmp/a.bmp", "PICTDEF", 54);
    // Asserted rather than expected, because the next lines index the first call and must not run
    // when there is none.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, -39);
    EXPECT_EQ(calls[0].text, "Missing file bmp/a.bmp");
    EXPECT_EQ(calls[0].context, "PICTDEF");
    EXPECT_TRUE(calls[0].exitNow);
}

// A run always connects its fatal-error reporter; a handler without one (made on its own, or with
// the reporter taken back) must not end the process.
TEST_F(ErrHandlerTest, FileErrorsWithoutAReporterAreOrdinaryErrorLines) {
    struct Case {
        const char* name;
        void (*prepare)(ErrHandler&);
    };
    const Case cases[] = {
        {"fresh handler", [](ErrHandler&) {}},
        {"reporter taken back",
         [](ErrHandler& handler) {
             // This reporter fails the test if it is ever called, which proves that setting
             // nullptr really detaches it.
             handler.setFatalErrorReporter([](int, const std::string&, const std::string&, bool) {
                 ADD_FAILURE() << "the reporter was taken back";
             });
             handler.setFatalErrorReporter(nullptr);
         }},
    };
    const std::vector<std::string> sent{"[COMMON]\tPICTDEF\tMissing file a.bmp\r\n"};
    for (const Case& c : cases) {
        // A handler made here is not the one the fixture set up, so it needs its own language and
        // sink before it reports.
        ErrHandler handler;
        handler.setSystemLanguage(1);
        handler.setLineSink(lineSink);
        lineSink->clear();
        c.prepare(handler);
        handler.reportFileError("a.bmp", "PICTDEF", 54);
        EXPECT_EQ(lineSink->toolLines, sent) << c.name;
        EXPECT_EQ(lineSink->logLines, sent) << c.name;
        EXPECT_EQ(handler.getSentLines(), sent) << c.name;
        // Without a reporter the missing file counts as one error like any other report, and
        // control returns to the caller.
        EXPECT_EQ(handler.getErrorCount(), 1) << c.name;
    }
}

TEST(Placeholders, OnlyKnownPlacesAreFilled) {
    struct Case {
        const char* format;
        const char* letters;
        const char* result;
    };
    // The letters say which places are filled. With "s", "100%% %d %s" becomes "100% %d A": the
    // doubled percent shrinks to one, and "%d" stays and uses up no argument. Once the two
    // arguments are spent, further places become empty, as in "A, B, ". "%-5s" is not a known
    // place and a percent at the end stays.
    const Case cases[] = {
        {"%s and %s", "s", "A and B"},     {"%s, %s, %s", "s", "A, B, "}, {"%n%x%-5s%", "s", "%n%x%-5s%"},
        {"100%% %d %s", "s", "100% %d A"}, {"%s is %d", "sd", "A is B"},  {"", "s", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fillPlaceholders<char>(c.format, {"A", "B"}, c.letters), c.result) << c.format;
    }
    // The same filling works on sixteen-bit text, and characters beyond ASCII around the place are
    // left alone.
    EXPECT_EQ(fillPlaceholders<char16_t>(u"\u00F7%s\u00F7", {u"x"}, "s"), u"\u00F7x\u00F7");
}

} // namespace

namespace {

class ShowingSink : public RecordingLineSink {
public:
    // Context and message arrive as separate values, without tag or line end; they are joined with
    // a bar only for comparison.
    void showOnStandardError(std::string_view context, std::string_view message) override {
        shown.push_back(std::string(context) + "|" + std::string(message));
    }
    std::vector<std::string> shown;
};

// A run without windows shows each error once on standard error beside its line for the modelling
// tool; warnings, repeated lines and the lines of run-time messages that a box showed are not
// shown again.
TEST_F(ErrHandlerTest, ErrorsAreShownOnStandardErrorOnceWhenTheRunAsks) {
    auto sink = std::make_shared<ShowingSink>();
    errHandler().setLineSink(sink);
    errHandler().report("A", 1);
    EXPECT_TRUE(sink->shown.empty()) << "only when the run asks";

    // The switch takes effect from here on; the error sent before it is not shown afterwards.
    piShowErrorsOnStandardError(true);
    errHandler().report("B", 1);
    errHandler().report("B", 1);
    errHandler().send(ErrHandler::Severity::Compiler, "cc failed", "gen.c");
    piErrorHSendMessage("MR", "ctx", 137, 2);
    errHandler().sendShownMessage("The project could not be loaded.", true);
    EXPECT_EQ(sink->shown, (std::vector<std::string>{"???\tSDL/|Module B not found", "gen.c|cc failed"}));
    // The five are A, B once, the compiler error, the warning and the shown message. Not being
    // shown on standard error does not keep a line from the tool.
    EXPECT_EQ(sink->toolLines.size(), 5u);
    EXPECT_EQ(sink->toolLines.back(), "[COMMON]\t???\tSDL/\tThe project could not be loaded.\r\n");
}

// A box that an operated run showed (a click refused for a too low level) is logged, but it is no
// model finding: nothing goes to the modelling tool, and no place of the model is named.
TEST_F(ErrHandlerTest, AShownMessageOfAnOperatedRunIsLoggedWithoutAModelPlace) {
    // Gives the model a place other than the root, so the empty context expected further down
    // cannot come from an empty path.
    errHandler().pushContext("SETTINGS");
    errHandler().sendShownMessage("Modul A erbt von sich selbst", true);
    EXPECT_EQ(lineSink->toolLines.size(), 1u) << "a message while the model is read is a finding";
    errHandler().setOperated(true);
    lineSink->clear();
    errHandler().sendShownMessage("Your access level is too low for this function.", false);
    EXPECT_TRUE(lineSink->toolLines.empty());
    // The tag is followed by two tabs with nothing between them: in an operated run the context
    // field is left empty.
    EXPECT_EQ(lineSink->logLines,
              (std::vector<std::string>{"[COMMON]\t\tYour access level is too low for this function.\r\n"}));
    // Taken after the message sent with false, so the increase by one belongs to the message sent
    // with true alone.
    const int errorsBefore = errHandler().getErrorCount();
    errHandler().sendShownMessage("The project could not be loaded.", true);
    EXPECT_EQ(errHandler().getErrorCount(), errorsBefore + 1);
    errHandler().setOperated(false);
    errHandler().popContext();
}

// On standard error a line reads as a sentence for a person: no tags or tabs, the model place in
// parentheses unless it is only the model's start.
TEST(ErrorLineSinkOutput, AShownErrorIsOneLineWithItsPlace) {
    struct Case {
        const char* context;
        const char* message;
        const char* line;
    };
    // In the second case the single bytes F6 and DF come out as UTF-8, and carriage return and
    // line feed each become a blank, which gives two before "fehlt". The literals are split before
    // the "e" because it would otherwise be read as another hex digit of the escape.
    const Case cases[] = {
        {"???\tSDL/", "Module X not found", "Common: Module X not found\n"},
        {"modul.xml\tSDL/SYSTEMDEF/", "Gr\xF6\xDF" "e\r\nfehlt", "Common: Gr\xC3\xB6\xC3\x9F" "e  fehlt (modul.xml SDL/SYSTEMDEF/)\n"},
        {"", "x", "Common: x\n"},
    };
    // The sink is used directly, without a handler or a run, so only its formatting is tested.
    FundelLineSink sink;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        sink.showOnStandardError(c.context, c.message);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.message;
    }
}

} // namespace
