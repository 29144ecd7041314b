// The windows of the value dialogs, the in-place editor, the calibration dialog and the surface
// choice, worked as an operator works them: real keys and clicks through the X server, on a
// 24-bit screen of each test's own (another test's window on a shared screen could take them).
// Every test is bounded: a window still open after its time is cancelled and the test fails.

#include "lumeno/dialogs/DialogWindows.h"
#include "lumeno/dialogs/CSurfaceSelect.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ETimDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "platform/Clock.h"
#include "platform/ui/ScreenInput.h"
#include "support/FakeHost.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TestHost.h"
#include "support/WxSession.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char ownScreenVariable[] = "DIALOG_WINDOWS_OWN_SCREEN";
// The longest a window may stay open.
constexpr int deadlineMs = 10000;

bool onOwnScreen() {
    return std::getenv(ownScreenVariable) != nullptr;
}

// Runs the current test again in a process of its own on a fresh screen, at most a minute.
void runOnOwnScreen() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const ProgramOutcome run =
        runProgram("/usr/bin/timeout", {"60", "/usr/bin/env", std::string(ownScreenVariable) + "=1",
                                        "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self,
                                        "--gtest_filter=" + std::string(test->test_suite_name()) + "." + test->name()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("[  SKIPPED ]"), std::string::npos) << run.out;
}

// A toolkit assertion would open its own modal box, which nobody closes: the test fails instead.
void failOnAssert(const wxString& file, int line, const wxString&, const wxString& condition, const wxString&) {
    ADD_FAILURE() << "toolkit assertion " << condition << " at " << file << ":" << line;
}

// One thing the operator does: types a text, presses a key, or clicks the control of an id.
struct Step {
    enum Kind { Type, Key, Click, Look } kind;
    std::string what;
    int controlId = 0;
    // Where across the control the click goes, from its left edge (0) to its right edge (1).
    double across = 0.5;
    // What a look at the shown window checks.
    std::function<void(wxWindow&)> look = {};
};

Step typed(std::string text) {
    return {Step::Type, std::move(text)};
}
// A key's X name, or a chord such as "shift+Return".
Step pressed(std::string key) {
    return {Step::Key, std::move(key)};
}
Step clicked(int controlId, double across = 0.5) {
    return {Step::Click, "", controlId, across};
}
Step looked(std::function<void(wxWindow&)> look) {
    return {Step::Look, "", 0, 0.5, std::move(look)};
}

// The window the steps go to: the open modal dialog, else the program's top window.
wxWindow* operatedWindow() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
            return dialog;
        }
    }
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// Works the window that opens once the modal loop runs: the pointer goes over it, then one step
// every 150 ms. At the deadline the window is cancelled.
class Operator {
public:
    explicit Operator(std::vector<Step> steps) : steps_(std::move(steps)) {
        stepTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { next(); });
        deadline_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { cancel(); });
        stepTimer_.StartOnce(300);
        deadline_.StartOnce(deadlineMs);
    }
    ~Operator() {
        stepTimer_.Stop();
        deadline_.Stop();
    }

    bool timedOut() const { return timedOut_; }
    const std::string& error() const { return error_; }

private:
    void next() {
        wxWindow* window = operatedWindow();
        if (!window || !window->IsShownOnScreen() || !input_.ok()) {
            if (!input_.ok()) {
                error_ = input_.error();
                return;
            }
            stepTimer_.StartOnce(100);
            return;
        }
        if (done_ == 0) {
            window->Raise();
            const wxRect place = window->GetScreenRect();
            input_.moveTo(place.x + place.width / 2, place.y + place.height / 2);
        }
        if (done_ >= steps_.size()) {
            return;
        }
        const Step& step = steps_[done_++];
        bool sent = true;
        if (step.kind == Step::Type) {
            sent = input_.type(platform::windows1252ToUtf16(step.what));
        } else if (step.kind == Step::Key) {
            sent = step.what.find('+') != std::string::npos ? input_.chord(step.what) : input_.key(step.what);
        } else if (step.kind == Step::Look) {
            step.look(*window);
        } else if (wxWindow* control = window->FindWindow(step.controlId)) {
            const wxRect place = control->GetScreenRect();
            input_.click(place.x + int(place.width * step.across), place.y + place.height / 2, 1, false);
        } else {
            sent = false;
        }
        if (!sent) {
            error_ = "step " + std::to_string(done_) + " could not be sent";
            return;
        }
        stepTimer_.StartOnce(150);
    }

    void cancel() {
        timedOut_ = true;
        if (auto* dialog = dynamic_cast<wxDialog*>(operatedWindow()); dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        } else if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            loop->Exit(0);
        }
    }

    std::vector<Step> steps_;
    std::size_t done_ = 0;
    platform::ScreenInput input_;
    wxTimer stepTimer_;
    wxTimer deadline_;
    bool timedOut_ = false;
    std::string error_;
};

class DialogWindows : public NumericElementTest {
protected:
    void SetUp() override {
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":OK\r\nOK\r\n:Abbrechen\r\nCancel\r\n"
                                                          u":NOVAL\r\nNoValue\r\n:Standard\r\nStandard\r\n",
                                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    }

    // Runs `dialog` with the operator's steps; its answer.
    template <typename Dialog> int operate(Dialog& dialog, std::vector<Step> steps) {
        const Operator person(std::move(steps));
        const int answer = dialog.doModal();
        EXPECT_FALSE(person.timedOut()) << "the window was still open at the deadline";
        EXPECT_EQ(person.error(), "");
        return answer;
    }
};

// Each test body runs on its own screen; the test on the shared one only starts it there.
#define ON_OWN_SCREEN()                                                                                                \
    if (!onOwnScreen()) {                                                                                              \
        runOnOwnScreen();                                                                                              \
        return;                                                                                                        \
    }                                                                                                                  \
    const WxSession wx;                                                                                                \
    if (!wx.ok()) {                                                                                                    \
        GTEST_SKIP() << "no display";                                                                                  \
    }                                                                                                                  \
    wxSetAssertHandler(failOnAssert);

} // namespace

TEST_F(DialogWindows, NumberDialogTakesTheTypedNumberWithReturn) {
    ON_OWN_SCREEN();
    const std::unique_ptr<ENumDlg> dialog = makeNumDialogWindow();
    dialog->value = 1.5;
    dialog->decimals = 1;
    dialog->high = 100.0;
    dialog->step = 0.1;
    // The field starts selected: what is typed replaces the value; "a" does not get in.
    ASSERT_EQ(operate(*dialog, {typed("42a.5"), pressed("Return")}), valuedialog::idOk);
    EXPECT_DOUBLE_EQ(dialog->value, 42.5);
}

// The spin control shows its "-" and "+" inside the dialog: two clicks on "+" and one on "-" step
// the value once up.
TEST_F(DialogWindows, NumberDialogSpinControlStepsUpAndDownWithItsTwoButtons) {
    ON_OWN_SCREEN();
    const std::unique_ptr<ENumDlg> dialog = makeNumDialogWindow();
    dialog->value = 5.0;
    dialog->decimals = 0;
    dialog->high = 10.0;
    dialog->step = 1.0;
    ASSERT_EQ(operate(*dialog, {clicked(ENumDlg::idSpin, 0.8), clicked(ENumDlg::idSpin, 0.8),
                                clicked(ENumDlg::idSpin, 0.2), clicked(wxID_OK)}),
              valuedialog::idOk);
    EXPECT_DOUBLE_EQ(dialog->value, 6.0);
}

TEST_F(DialogWindows, NumberDialogOutOfRangeStaysOpenUntilCancelled) {
    ON_OWN_SCREEN();
    const std::unique_ptr<ENumDlg> dialog = makeNumDialogWindow();
    dialog->value = 5.0;
    dialog->high = 10.0;
    ASSERT_EQ(operate(*dialog, {typed("11"), pressed("Return"), pressed("Escape")}), valuedialog::idCancel);
    EXPECT_DOUBLE_EQ(dialog->value, 5.0);
}

TEST_F(DialogWindows, BitDialogTakesTheTickedBox) {
    ON_OWN_SCREEN();
    const std::unique_ptr<EBinDlg> dialog = makeBinDialogWindow();
    dialog->numSel = -3;
    dialog->offeredMask = 0x7;
    dialog->value = 0x1;
    ASSERT_EQ(operate(*dialog, {clicked(EBinDlg::idFirstBox + 1), clicked(wxID_OK)}), valuedialog::idOk);
    EXPECT_DOUBLE_EQ(dialog->value, 3.0);
}

// Return confirms, as in the other value dialogs; Shift+Return breaks the line, which the text
// takes back as "//".
TEST_F(DialogWindows, TextDialogConfirmsWithReturnAndTakesShiftReturnAsALineBreak) {
    ON_OWN_SCREEN();
    const std::unique_ptr<EStrDlg> dialog = makeStrDialogWindow();
    dialog->value = u"ab";
    dialog->maxChar = 10;
    ASSERT_EQ(operate(*dialog, {pressed("End"), typed("c"), pressed("shift+Return"), typed("d"), pressed("Return")}),
              valuedialog::idOk);
    EXPECT_EQ(dialog->value, u"abc//d");
}

// The operator unticks NoValue and types at once: the digit lands in the field, which holds
// nothing else, and Return takes it.
TEST_F(DialogWindows, NumberDialogTakesADigitTypedRightAfterUntickingNoValue) {
    ON_OWN_SCREEN();
    const std::unique_ptr<ENumDlg> dialog = makeNumDialogWindow();
    dialog->value = valuedialog::noValue;
    dialog->standard = valuedialog::noValue;
    dialog->decimals = 2;
    dialog->high = 100.0;
    ASSERT_EQ(operate(*dialog, {clicked(ENumDlg::idNoValue, 0.1), typed("7"), pressed("Return")}), valuedialog::idOk);
    EXPECT_DOUBLE_EQ(dialog->value, 7.0);
}

TEST_F(DialogWindows, TimeAndDateDialogsTakeTheTypedTexts) {
    ON_OWN_SCREEN();
    std::vector<Step> retype{pressed("End")};
    for (int i = 0; i < 10; ++i) {
        retype.push_back(pressed("BackSpace"));
    }
    const std::unique_ptr<ETimDlg> time = makeTimeDialogWindow(1);
    time->value = "10:20:30";
    std::vector<Step> steps = retype;
    steps.insert(steps.end(), {typed("11:22:33"), pressed("Return")});
    ASSERT_EQ(operate(*time, steps), valuedialog::idOk);
    EXPECT_EQ(time->value, "11:22:33");

    const std::unique_ptr<EDatDlg> date = makeDateDialogWindow(1);
    date->value = "01.01.2020";
    steps = retype;
    steps.insert(steps.end(), {typed("24.12.2023"), pressed("Return")});
    ASSERT_EQ(operate(*date, steps), valuedialog::idOk);
    EXPECT_EQ(date->value, "24.12.2023");
}

TEST_F(DialogWindows, InPlaceFieldAcceptsWithReturnAndTab) {
    ON_OWN_SCREEN();
    const struct Case {
        const char* key;
        std::u16string text;
    } cases[] = {{"Return", u"1234"}, {"Tab", u"1234"}};
    for (const Case& c : cases) {
        // The field's parent is the surface window it edits in.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "DialogWindows", wxPoint(0, 0), wxSize(400, 300));
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        const std::unique_ptr<ElemEdit> edit = makeInPlaceEditWindow();
        edit->text = u"12";
        const Operator person({typed("34"), pressed(c.key)});
        EXPECT_EQ(edit->run({20, 20, 120, 40}, ElemEdit::idNumber, 0), 1) << c.key;
        EXPECT_FALSE(person.timedOut()) << c.key;
        EXPECT_EQ(edit->text, c.text) << c.key;
        frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
    }
}

// A logical point that does not fit is refused with a word and the dialog stays open to put it right.
TEST_F(DialogWindows, CalibrationDialogStoresTheTypedPoint) {
    ON_OWN_SCREEN();
    struct KaliHost : FakeHost {
        int16_t getKaliData(int16_t, const char*, uint8_t* data) override {
            std::copy(block.bytes.begin(), block.bytes.end(), data);
            return 0;
        }
        void setKaliData(int16_t, const char*, uint8_t* data) override {
            std::copy(data, data + KaliBlock::size, block.bytes.begin());
            ++stored;
        }
        KaliBlock block;
        int stored = 0;
    } host;
    host.block.setFullLogical(1000);
    host.block.setFullPhysical(4000);
    host.block.setValidityDays(30);
    platform::FakeClock clock;
    clock.time = {2024, 6, 15, 10, 20, 30};
    platform::setClock(&clock);
    NumShape shape;
    shape.dez = 1;
    shape.high = 1000.0;
    shape.assignType = 8;
    ENum& element = makeNum(shape);
    const std::unique_ptr<CKaliDlg> dialog = makeKaliDialogWindow();
    dialog->prepare(element);
    std::vector<Step> steps{clicked(CKaliDlg::idFullPhysical), pressed("End")};
    for (int i = 0; i < 6; ++i) {
        steps.push_back(pressed("BackSpace"));
    }
    steps.insert(steps.end(), {typed("3500"), clicked(CKaliDlg::idFullLogical), pressed("End")});
    for (int i = 0; i < 8; ++i) {
        steps.push_back(pressed("BackSpace"));
    }
    steps.insert(steps.end(), {typed("4000"), clicked(wxID_OK), clicked(CKaliDlg::idFullLogical), pressed("End"),
                               pressed("BackSpace"), clicked(wxID_OK)});
    RecordingMessageBox box;
    setRuntimeMessageBox(&box);
    const int answer = operate(*dialog, steps);
    setRuntimeMessageBox(nullptr);
    platform::setClock(nullptr);
    ASSERT_EQ(answer, valuedialog::idOk);
    EXPECT_GE(host.stored, 1);
    EXPECT_EQ(host.block.fullPhysical(), 3500);
    EXPECT_EQ(host.block.fullLogical(), 4000);
    EXPECT_EQ(box.shown.size(), 1U);
}

// The two calibration point buttons are two lines high: their labels break between words rather
// than being cut at the buttons' edges.
TEST_F(DialogWindows, CalibrationPointButtonsShowTheirWholeLabels) {
    ON_OWN_SCREEN();
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":KaliDlg_IDC_KALIHIGH\r\nUpper calibration point\r\n"
                                                      u":KaliDlg_IDC_KALILOW\r\nLower calibration point\r\n",
                                                      true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    NumShape shape;
    shape.assignType = 8;
    ENum& element = makeNum(shape);
    const std::unique_ptr<CKaliDlg> dialog = makeKaliDialogWindow();
    dialog->prepare(element);
    const auto wholeLabels = [](wxWindow& window) {
        for (const auto& [id, text] : {std::pair{CKaliDlg::idHighPoint, "Upper calibration point"},
                                       std::pair{CKaliDlg::idLowPoint, "Lower calibration point"}}) {
            auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
            ASSERT_NE(button, nullptr) << text;
            wxString label = button->GetLabel();
            // The size the toolkit asks for the label, its edges included.
            EXPECT_LE(button->GetBestSize().x, button->GetSize().x) << label;
            label.Replace("\n", " ");
            EXPECT_EQ(label, text);
        }
    };
    EXPECT_EQ(operate(*dialog, {looked(wholeLabels), pressed("Escape")}), valuedialog::idCancel);
}

TEST_F(DialogWindows, SurfaceChoiceTakesTheLineChosenWithTheArrowKey) {
    ON_OWN_SCREEN();
    const std::unique_ptr<CSurfaceSelect> dialog = makeSurfaceSelectWindow("SurfSelect");
    dialog->addSurface("b", u"second");
    dialog->addSurface("a", u"first");
    dialog->addSurface("c", u"third");
    dialog->selectFirst();
    ASSERT_EQ(operate(*dialog, {pressed("Down"), pressed("Return")}), valuedialog::idOk);
    EXPECT_EQ(dialog->selectedName(), "b");
}
