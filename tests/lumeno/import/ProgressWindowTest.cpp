/*
 * Drives CStatusWindow without a display and reads back its picture(), its buttons and the lines
 * it prints. A test adds the targets, sets a mask where it needs one and calls setTargets(); only
 * then does it move on with nextTarget(), finish() and waitForContinue(). The constructor takes
 * the stream for the console lines, and with nullptr just the window's state is examined. Errors
 * are counted through errHandler() and the quit request is read from requestedQuitCode(), so both
 * live outside the window object.
 */
#include "lumeno/import/CStatusWindow.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Colours the pictures are compared with: black and grey tell exported targets from those the mask
// leaves out, green and red belong to the error line.
constexpr platform::Color black = platform::rgb(0, 0, 0);
constexpr platform::Color grey = platform::rgb(0x80, 0x80, 0x80);
constexpr platform::Color green = platform::rgb(0, 0xFF, 0);
constexpr platform::Color red = platform::rgb(0xFF, 0, 0);

class ProgressWindow : public RunTest {
protected:
    ProgressWindow() { systemSettings().nameLength = 40; }

    // The new Modul is owned by root, and the returned pointer is only borrowed. Targets pile up
    // under root for the whole test, so a later case adds its own behind those of earlier cases.
    Modul* target(const std::string& name, const std::string& folder = "") {
        Modul* m = root.appendChild(std::make_unique<Modul>(name, &root));
        m->ctrDir = folder;
        return m;
    }
    // Gives the first entry with exactly this text, or nullptr. The pointer leads into the vector
    // passed in, so it may be followed only while that vector lives; on a temporary picture() it
    // can just be compared with nullptr.
    static const CStatusWindow::Text* find(const std::vector<CStatusWindow::Text>& texts, const std::string& text) {
        for (const CStatusWindow::Text& t : texts) {
            if (t.text == text) {
                return &t;
            }
        }
        return nullptr;
    }
    void countErrors(int n) {
        for (int i = 0; i < n; ++i) {
            // The texts differ (x0, x1, ...), so the count does not depend on how equal messages
            // would be treated.
            errHandler().sendMessage("x" + std::to_string(i), "ctx", ErrHandler::freeText);
        }
    }

    Modul root{"Root", nullptr};
};

} // namespace

// The height follows the number given to setTargets(), not the number of targets added: 220 + 20 *
// 3 = 280 and 220 + 20 * 1 = 240. The width stays 300 up to a name of 20 characters here and is
// 410 for 25.
TEST_F(ProgressWindow, SizeFollowsTheNameWidthAndTheTargets) {
    struct Case {
        std::string name;
        int16_t targets;
        platform::Size size;
    } cases[] = {
        {std::string(25, 'N'), 3, {410, 280}},
        {std::string(20, 'N'), 3, {300, 280}},
        {"Pump", 1, {300, 240}},
    };
    for (const Case& c : cases) {
        CStatusWindow window(nullptr);
        window.addTarget(target(c.name));
        // A null target is accepted and leaves the name width as the real one set it.
        window.addTarget(nullptr);
        EXPECT_EQ(window.nameWidth(), static_cast<int16_t>(c.name.size()));
        // Adding targets does not resize the window yet; that waits for setTargets().
        EXPECT_EQ(window.size(), (platform::Size{300, 200}));
        window.setTargets(c.targets);
        EXPECT_EQ(window.size(), c.size) << c.name;
        // The button moves down with the rows: its top is 200 for three targets and 160 for one,
        // which is 80 above the window's lower edge in both cases.
        EXPECT_EQ(window.continueButton().rect.top, c.targets * 20 + 140);
    }
}

TEST_F(ProgressWindow, ErrorTextOnlyFinishSaysNoErrors) {
    struct Case {
        int errors;
        std::string text;
        platform::Color colour;
    } cases[] = {{0, "no Errors", green}, {1, "1 Error", red}, {4, "4 Errors", red}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        CStatusWindow window(nullptr);
        countErrors(c.errors);
        const std::vector<CStatusWindow::Text> before = window.picture();
        // The error line is the last entry of the picture. With no errors it stays empty while the
        // run goes on, because "no Errors" can be said only once finish() was called.
        EXPECT_EQ(before.back().text, c.errors == 0 ? "" : c.text);
        window.finish();
        EXPECT_EQ(window.currentTarget(), CStatusWindow::finished);
        EXPECT_EQ(window.stepText(), "Finish ...");
        EXPECT_FALSE(window.cancelButton().visible);
        const std::vector<CStatusWindow::Text> after = window.picture();
        EXPECT_EQ(after.back().text, c.text);
        EXPECT_EQ(after.back().color, c.colour);
    }
}

TEST_F(ProgressWindow, TargetsShowTheirStateAndASingleTargetShowsProject) {
    CStatusWindow window(nullptr);
    window.addTarget(target("First", "ctr1"));
    window.addTarget(target("Second", "ctr2"));
    window.addTarget(target("Third", "ctr3"));
    // Bits 0 and 2 are set, which selects First and Third. The first nextTarget() starts First,
    // and the second marks it "ok" and passes over Second to Third.
    window.setSelectionMask(0x5);
    window.setTargets(3);
    window.nextTarget();
    window.nextTarget();
    EXPECT_EQ(window.stepText(), "Export ...");
    const std::vector<CStatusWindow::Text> texts = window.picture();
    // The picture shows a target by its getCName(), so the expected text is taken from there and
    // not from the name passed to target().
    const std::string first = root.getFirstChild()->getCName();
    const std::string second = root.getFirstChild()->getNext()->getCName();
    ASSERT_NE(find(texts, first), nullptr);
    EXPECT_EQ(find(texts, first)->color, black);
    EXPECT_EQ(find(texts, second)->color, grey);
    EXPECT_EQ(find(texts, "ctr2")->color, grey);
    EXPECT_NE(find(texts, "ok"), nullptr);
    // Row n is drawn at y = 60 + 20 * n, so 60 is the first target and 100 the third.
    EXPECT_EQ(find(texts, "ok")->y, 60);
    // The third target is under way; the second, not exported, shows no state.
    EXPECT_EQ(find(texts, "...")->y, 100);
    EXPECT_NE(find(texts, "Simulation"), nullptr);
    EXPECT_EQ(find(texts, "Project"), nullptr);

    // With one target the picture has "Project" and no "Simulation"; with the three above it is
    // the other way round.
    CStatusWindow single(nullptr);
    single.addTarget(target("Only"));
    single.setTargets(1);
    const std::vector<CStatusWindow::Text> one = single.picture();
    EXPECT_NE(find(one, "Project"), nullptr);
    EXPECT_EQ(find(one, "Simulation"), nullptr);
}

TEST_F(ProgressWindow, ConsoleFormPrintsLinesAndNeverWaits) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CStatusWindow window(out);
    window.open("Design Compilation (Version 4.6.0s)");
    window.setProcessStep("xml-Import ...");
    window.addTarget(target("Pump", "ctr"));
    window.setTargets(1);
    window.finish();
    // There is no display to press a button on, so the wait returns at once, yet it leaves the
    // same state as a confirmed one: stop flag 1 and Continue enabled.
    window.waitForContinue(false);
    EXPECT_EQ(window.stopFlag(), 1);
    EXPECT_EQ(window.stepText(), "Press Button ...");
    EXPECT_TRUE(window.continueButton().enabled);
    // C requires a repositioning between writing to a stream and reading from it; this one also
    // goes back to the first line.
    std::rewind(out);
    std::string printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) {
        printed += buffer;
    }
    std::fclose(out);
    EXPECT_NE(printed.find("Design Compilation (Version 4.6.0s)\n"), std::string::npos);
    EXPECT_NE(printed.find("Process: xml-Import ...\n"), std::string::npos);
    EXPECT_NE(printed.find("Process: Finish ...\nno Errors\n"), std::string::npos);

    // An automatic run does not ask for a confirmation, so the stop flag keeps its value of -1.
    CStatusWindow automatic(nullptr);
    automatic.waitForContinue(true);
    EXPECT_EQ(automatic.stopFlag(), -1);
}

// Each target's console line ends with its last word: a target without a folder of its own has no
// blank for one, and one left out of the mask says so.
TEST_F(ProgressWindow, ConsoleTargetLinesEndWithTheirLastWord) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CStatusWindow window(out);
    window.addTarget(target("Root"));
    window.addTarget(target("Doser", "ctr2"));
    window.addTarget(target("Spare"));
    window.addTarget(target("Tank", "ctr4"));
    // The mask 0x3 covers the first two targets. It is set after all four were added and still
    // decides their lines, so a target's line cannot be printed as early as addTarget().
    window.setSelectionMask(0x3);
    window.setTargets(4);
    std::rewind(out);
    std::string printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) {
        printed += buffer;
    }
    std::fclose(out);
    EXPECT_EQ(printed, "Target: Root\nTarget: Doser ctr2\nTarget: Spare (not exported)\n"
                       "Target: Tank ctr4 (not exported)\n");
}

// A mask that leaves targets out: the compilation moves on over the exported ones only, and each
// line and state names a target that was exported, never one the mask left out.
TEST_F(ProgressWindow, AMaskedCompilationNamesTheTargetsItExported) {
    struct Case {
        int32_t mask;
        std::vector<int> exported; // the rows of the targets the mask selects
        std::string lines;
    };
    const Case cases[] = {
        {0x2, {1}, "Target Doser: ok\n"},
        {0x5, {0, 2}, "Target Root: ok\nTarget Spare: ok\n"},
        {0x6, {1, 2}, "Target Doser: ok\nTarget Spare: ok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        CStatusWindow window(out);
        window.addTarget(target("Root"));
        window.addTarget(target("Doser"));
        window.addTarget(target("Spare"));
        window.setSelectionMask(c.mask);
        window.setTargets(3);
        // Remembers where the lines of setTargets() end, so that only what nextTarget() prints is
        // read back.
        const long start = std::ftell(out);
        // As the compilation calls it: once per exported target, once after the simulation.
        for (std::size_t k = 0; k <= c.exported.size(); ++k) {
            window.nextTarget();
        }
        std::vector<int> done;
        for (const CStatusWindow::Text& text : window.picture()) {
            if (text.text == "ok") {
                // Turns the height back into a row: y = 60 gives 0 and y = 100 gives 2, which can
                // be compared with the rows the mask selects.
                done.push_back((text.y - 60) / 20);
            }
        }
        EXPECT_EQ(done, c.exported);
        std::fseek(out, start, SEEK_SET);
        std::string printed;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out)) {
            // The blank after "Target" matters: it picks the result lines such as "Target Doser:
            // ok" and passes over the form "Target: Doser".
            if (std::string_view(buffer).starts_with("Target ")) {
                printed += buffer;
            }
        }
        std::fclose(out);
        EXPECT_EQ(printed, c.lines);
    }
}

// cancel() does not end the process itself here: it sets the stop flag and leaves quit code 1 to
// be picked up through requestedQuitCode().
TEST_F(ProgressWindow, CancelAsksTheRunToQuitWithOne) {
    CStatusWindow window(nullptr);
    window.cancel();
    EXPECT_EQ(window.stopFlag(), 1);
    EXPECT_EQ(requestedQuitCode(), 1);
}

// The step, "Press Button ..." at the end, and the targets' states are read on the button face: each
// text but the error line (green or red, as it says what it says) stands out from it as plainly as
// black on white to a reader with weak eyes does at the least (a contrast of 4.5 to 1).
TEST_F(ProgressWindow, EveryTextStandsOutFromTheButtonFace) {
    // Relative luminance as the web accessibility guidelines define it: each channel is made
    // linear, then weighted. Red is read from the lowest byte of the colour and blue from the
    // third, so the shifts must match the layout of platform::Color.
    const auto luminance = [](platform::Color colour) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour & 0xFF) + 0.7152 * channel((colour >> 8) & 0xFF) +
               0.0722 * channel((colour >> 16) & 0xFF);
    };
    const double face = luminance(platform::rgb(0xF0, 0xF0, 0xF0));
    const auto check = [&](CStatusWindow& window, const std::string& stage) {
        std::vector<CStatusWindow::Text> texts = window.picture();
        // Drops the error line, which is the last entry and is exempt from the check.
        texts.pop_back();
        for (const CStatusWindow::Text& text : texts) {
            const double own = luminance(text.color);
            // The lighter of the two goes on top, so the ratio is at least 1 whichever it is. The
            // face has a luminance of about 0.87, so black reaches about 18, and a text passes
            // only up to a luminance of about 0.15; even white on this face gives less than 1.2.
            const double contrast = (std::max(own, face) + 0.05) / (std::min(own, face) + 0.05);
            EXPECT_GE(contrast, 4.5) << stage << ": \"" << text.text << "\"";
        }
    };
    CStatusWindow window(nullptr);
    window.addTarget(target("First", "ctr1"));
    window.addTarget(target("Second", "ctr2"));
    window.setTargets(2);
    window.setProcessStep("xml-Import ...");
    check(window, "importing");
    // Two targets take three calls: the third closes the second target, so that both rows show
    // "ok".
    window.nextTarget();
    window.nextTarget();
    window.nextTarget();
    check(window, "exporting");
    window.finish();
    window.waitForContinue(false);
    EXPECT_EQ(window.stepText(), "Press Button ...");
    // Makes sure that a state text is in the picture, since the contrast check would also pass if
    // there were none to measure.
    ASSERT_NE(find(window.picture(), "ok"), nullptr);
    check(window, "waiting for Continue");
}
