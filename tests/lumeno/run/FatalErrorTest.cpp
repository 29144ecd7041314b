/*
 * Checks how a fatal error is worded, where it is shown and how it ends the run. formatFatalError
 * turns a code and a text into the message; reportFatalError sends that message to the error
 * handler in the export modes and to the message box otherwise, leaves it in the log, and then
 * asks the host to quit with code 1 or ends the process at once when its last argument is true.
 * The fixture puts a recording host on top of the plug-in run, so that a test can go on after the
 * quit request.
 */
#include "lumeno/run/FatalError.h"
#include "fundel/Fundel.h"
#include "lumeno/run/QLActElement.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

class FatalErrorTest : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        // The host exists only between the base class's SetUp and TearDown, hence the reversed
        // order in TearDown.
        quitHost.emplace(quitCodes);
    }
    void TearDown() override {
        quitHost.reset();
        PlugInRunTest::TearDown();
    }

    // Records the exit codes it is asked to quit with.
    struct QuitHost : TestHost {
        // Keeps a reference and no copy, so a test reads and clears the same list that the host
        // fills.
        explicit QuitHost(std::vector<int>& codes) : codes(codes) {}
        void requestQuit(int exitCode) override { codes.push_back(exitCode); }
        std::vector<int>& codes;
    };

    std::string lastSentLine() const {
        const auto& lines = errHandler().getSentLines();
        // Calling back() on an empty vector is undefined; an empty string makes the comparison in
        // the test fail cleanly instead.
        return lines.empty() ? std::string() : lines.back();
    }

    // Declared before quitHost: members are destroyed in reverse order, so the list outlives the
    // host that refers to it.
    std::vector<int> quitCodes;
    std::optional<QuitHost> quitHost;
};

TEST(FatalErrorFormat, EachCodeHasItsFormatAndTheRestTheTextAlone) {
    struct Case {
        int16_t code;
        std::string expected;
    };
    // The text carries a "%s" of its own, which must come out unchanged: it is put into the format
    // and never read as one. Code -29 drops the text, and codes without a format, zero and
    // positive ones included, return it alone.
    const std::vector<Case> cases{
        {-105, "Import: unexpected expression (a%sb)"},
        {-32, "getFile: couldn't open \"a%sb\""},
        {-31, "ExportFile: couldn't open \"a%sb\" for Export"},
        {-30, "File a%sb undefined\n"},
        {-29, "Condstack is full"},
        {-28, "Elementname \"a%sb\" is too long"},
        {-27, "missing Bitmap \"a%sb\""},
        {-24, "Error in Formula: a%sb"},
        {-23, "too many Constants in Formula: a%sb"},
        {-22, "too many Element references in Formula: a%sb"},
        {-21, "Formula too long: a%sb"},
        {-20, "undefined VisMNumDef \"a%sb\""},
        {-19, "undefined VisBinIcon \"a%sb\""},
        {-13, "undefined Picture \"a%sb\""},
        {-12, "missing Element \"a%sb\""},
        {-16, "unbound Element \"a%sb\" in Formula"},
        {-11, "undefined Device \"a%sb\""},
        {-100, "a%sb"},
        {-39, "a%sb"},
        {-40, "a%sb"},
        {-106, "a%sb"},
        {-10, "a%sb"},
        {7, "a%sb"},
        {0, "a%sb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatFatalError(c.code, "a%sb"), c.expected) << c.code;
    }
}

TEST_F(FatalErrorTest, ExportModesReportToTheErrorHandlerWithoutLineBreaks) {
    // Stands in for the context when a case passes none; a single blank counts as none, as the
    // first case shows. It holds a tab itself, so those lines have one more column.
    systemSettings().settingsContext = "modul.xml\tSDL/SYSTEMDEF/SETTINGS DID 1/";
    struct Case {
        uint16_t mode;
        int16_t code;
        std::string text;
        std::string context;
        std::string line;
    };
    // A line is "[COMMON]", the context and the message, parted by tabs and closed by "\r\n".
    // Breaks inside the message would split it: with code -30, "b\r\nc" becomes "File bc
    // undefined", and the line feed that ends the format goes too. Code -7 keeps the break of its
    // text. The positive code 3 takes the error handler's numbered text instead of a fatal format.
    const std::vector<Case> cases{
        {MODE_EXPORT_CTR, -32, "a.txt", " ",
         "[COMMON]\tmodul.xml\tSDL/SYSTEMDEF/SETTINGS DID 1/\tgetFile: couldn't open \"a.txt\"\r\n"},
        {MODE_EXPORT_HTML, -12, "Pump.x", "",
         "[COMMON]\tmodul.xml\tSDL/SYSTEMDEF/SETTINGS DID 1/\tmissing Element \"Pump.x\"\r\n"},
        {MODE_EXPORT_QHTML, -30, "b\r\nc", "ctx", "[COMMON]\tctx\tFile bc undefined\r\n"},
        {MODE_EXPORT_XML, -40, "one\rtwo\nthree", "ctx", "[COMMON]\tctx\tonetwothree\r\n"},
        {MODE_EXPORT_CTR, -29, "ignored", "ctx", "[COMMON]\tctx\tCondstack is full\r\n"},
        {MODE_EXPORT_CTR, -7, "a\n", "ctx", "[COMMON]\tctx\ta\n\r\n"},
        {MODE_EXPORT_CTR, 3, "Valve", "ctx", "[COMMON]\tctx\tElement Valve nicht gefunden\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case is a run of its own job.
        modeState().ModeFlags = c.mode | MODE_IMPORT_XML;
        // Cleared for each case, so that the comparison below proves exactly one quit request per
        // report.
        quitCodes.clear();
        reportFatalError(c.code, c.text, c.context, false);
        EXPECT_EQ(lastSentLine(), c.line);
        EXPECT_EQ(quitCodes, std::vector<int>{1});
    }
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(requestedQuitCode(), 1);
}

TEST_F(FatalErrorTest, OtherModesShowRuntimeMessage10028) {
    setModeFlag(MODE_VISUALIZE | MODE_IMPORT_XML);
    // The text arrives as Windows-1252: byte E4 must become U+00E4 in the box but stay a single
    // byte in the log.
    reportFatalError(-13, "Pumpe\xE4", "ctx", false);
    ASSERT_EQ(box.shown.size(), 1U);
    EXPECT_EQ(box.shown[0], u"undefined Picture \"Pumpe\u00E4\"");
    EXPECT_EQ(quitCodes, std::vector<int>{1});
    EXPECT_EQ(FDgetLastLogFileMess(), "undefined Picture \"Pumpe\xE4\"\r\n");
}

// Whatever shows the message, it stands once in the log, on a line of its own, and a headless run
// tells it once on standard error.
TEST_F(FatalErrorTest, TheMessageStandsOnceInTheLogOnALineOfItsOwn) {
    errHandler().setLineSink(nullptr);
    // With no box set, the visualizing case has to tell its message on standard error; the export
    // case must leave that stream without it.
    setRuntimeMessageBox(nullptr);
    struct Case {
        uint16_t mode;
        int16_t code;
        const char* text;
        std::string message;
        // 1 when the message must appear there and 0 when it must not; it is compared with mere
        // presence, and the last check of the loop rules out a repetition.
        std::size_t onStandardError;
    };
    const std::vector<Case> cases{
        {MODE_EXPORT_CTR, -30, "Kessel", "File Kessel undefined", 0},
        {MODE_VISUALIZE | MODE_IMPORT_XML, -13, "Pumpe", "undefined Picture \"Pumpe\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        modeState().ModeFlags = c.mode;
        testing::internal::CaptureStderr();
        reportFatalError(c.code, c.text, "ctx", false);
        const std::string error = testing::internal::GetCapturedStderr();
        const std::string log = dir.read("Common.log");
        std::size_t inLog = 0;
        // Only this case's own message is counted, so a line left by the other case does not
        // disturb the result.
        for (std::size_t at = log.find(c.message); at != std::string::npos; at = log.find(c.message, at + 1)) {
            ++inLog;
        }
        EXPECT_EQ(inLog, 1U) << log;
        // The first line feed after the message must have a carriage return right before it. With
        // the message at 10 and 21 characters long, "\r\n" is found at 31 and '\n' at 32, and 31
        // equals 32 - 1.
        EXPECT_EQ(log.find("\r\n", log.find(c.message)), log.find('\n', log.find(c.message)) - 1) << log;
        EXPECT_EQ(error.find(c.message) != std::string::npos ? 1U : 0U, c.onStandardError) << error;
        // The first and the last match are the same when the message occurs once; both are npos
        // when it is absent, so the export case passes too.
        EXPECT_EQ(error.find(c.message), error.rfind(c.message)) << error;
    }
}

// A model-check number ends the run with its numbered text in the project's language; a fatal code
// with its format.
TEST_F(FatalErrorTest, TheEndSaysItsMessageInWords) {
    struct Case {
        int16_t language;
        int16_t code;
        std::string text;
        std::string message;
    };
    // Language 0 is German and 1 is English here. Only the numbered texts follow it: -23 gives its
    // English format under language 0 as well. Number 7 has no use for the text passed along.
    const std::vector<Case> cases{
        {0, 157, "A", "Modul A erbt von sich selbst"},
        {1, 157, "A", "Module A inherits from itself"},
        {0, 1, "Pump", "Modul Pump wurde nicht gefunden"},
        {0, 7, "ignored", "Fehlende Typ ID"},
        {0, -23, "4 5 6", "too many Constants in Formula: 4 5 6"},
    };
    setModeFlag(MODE_VISUALIZE | MODE_IMPORT_XML);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Emptied for each case, because the comparison below wants one box and nothing else.
        box.shown.clear();
        errHandler().setSystemLanguage(c.language);
        reportFatalError(c.code, c.text, "ctx", false);
        EXPECT_EQ(box.shown, std::vector<std::u16string>{platform::windows1252ToUtf16(c.message)});
        EXPECT_EQ(FDgetLastLogFileMess(), c.message + "\r\n");
    }
    // The list is not cleared in this loop, so it holds one 1 for each case. The round brackets
    // matter: braces would make a list of the two numbers, the size and 1.
    EXPECT_EQ(quitCodes, std::vector<int>(cases.size(), 1));
}

TEST_F(FatalErrorTest, QuitRequestIsKeptForAHostWithoutHandler) {
    // Takes the recording host away, so that the code can be seen only through requestedQuitCode,
    // which is empty before the report and 1 after it. The reset in TearDown then finds nothing to
    // do.
    quitHost.reset();
    setModeFlag(MODE_SIMULATE);
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
    reportFatalError(-24, "x +", "", false);
    EXPECT_EQ(requestedQuitCode(), 1);
}

TEST_F(FatalErrorTest, EndingAtOnceWritesTheLogFirst) {
    // The line that reports the message is its entry in the log: the run's own sink writes it.
    errHandler().setLineSink(nullptr);
    setModeFlag(MODE_EXPORT_CTR);
    // Still in the buffer when the process ends: it reaches the file only if the report writes the
    // buffer out before the exit.
    FDaddToLogFileBuffer("kept back until the end\r\n");
    // EXPECT_EXIT runs the call in a child process, so the test itself goes on. What it reads
    // afterwards is what the child left on disk, not anything in its own memory.
    EXPECT_EXIT(reportFatalError(-27, "logo.bmp", "ctx", true), ::testing::ExitedWithCode(1), "");
    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("missing Bitmap \"logo.bmp\"\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("kept back until the end\r\n"), std::string::npos) << log;
}

TEST_F(FatalErrorTest, FileErrorsOfTheErrorHandlerEndTheRunHere) {
    errHandler().setLineSink(nullptr);
    setModeFlag(MODE_EXPORT_CTR);
    // Must come before the file error: through this connection an error raised inside the error
    // handler ends the process with code 1, without the test calling reportFatalError itself.
    connectFatalErrorReporter();
    EXPECT_EXIT(errHandler().reportFileError("statmach.txt", "ctx", ErrHandler::freeText), ::testing::ExitedWithCode(1),
                "");
    EXPECT_NE(dir.read("Common.log").find("statmach.txt\r\n"), std::string::npos);
}

// The whole name has to match, upper and lower case included; an empty name is no match.
TEST(QLActElement, OnlyTheActualValueTypeName) {
    EXPECT_TRUE(isQLActElement("QLActElement"));
    EXPECT_FALSE(isQLActElement("QLElement"));
    EXPECT_FALSE(isQLActElement("qlactelement"));
    EXPECT_FALSE(isQLActElement(""));
}

} // namespace
