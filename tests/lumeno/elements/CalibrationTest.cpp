/*
 * Runs the calibration dialog against a fake controller, with scripted operator actions and a
 * clock fixed at 15 June 2024. A test fills the controller's block, assigns a script and calls
 * open(), which lets openCalibration fetch a scripted dialog from a local host. The dialog
 * initialises its fields, runs the script and then goes through OK or cancel. What reached the
 * controller is read back from the fake host, whose current block and list of sent blocks are
 * shared by the dialog and the test. Script and block must therefore be set before open(), and the
 * list cleared between cases that count blocks.
 */
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/ValueDialog.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/Trim.h"
#include "tests/lumeno/elements/NumericElementTest.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PlugInRunTest.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::u16string trimmed(const std::u16string& text) {
    return std::u16string(platform::trimmed(text));
}

// A controller that keeps one calibration block and records every block it is sent.
class KaliHost : public FakeHost {
public:
    // Writes KaliBlock::size bytes, so the caller's buffer must hold at least that many. The
    // element name is logged on each call, but only the last assign type is kept.
    int16_t getKaliData(int16_t assignType, const char* element, uint8_t* data) override {
        asked.emplace_back(element);
        askedType = assignType;
        std::copy(block.bytes.begin(), block.bytes.end(), data);
        return 0;
    }
    // Each sent block also becomes the current one, so host.block shows the latest state while
    // sentBlocks keeps the history. A restore after cancel counts as a sent block too.
    void setKaliData(int16_t /*assignType*/, const char* /*element*/, uint8_t* data) override {
        KaliBlock sent;
        std::copy(data, data + KaliBlock::size, sent.bytes.begin());
        sentBlocks.push_back(sent);
        block = sent;
    }
    // The four values arrive in the dialog as low logical, full logical, low physical and full
    // physical. Logical ones are raw: with one decimal, 10 is shown as 1.0 and 2000 as 200.0.
    void getKaliStd(int16_t, const char*, int16_t* a, int16_t* b, int16_t* c, int16_t* d) override {
        *a = 10;
        *b = 2000;
        *c = 5;
        *d = 900;
    }
    void getPhysAct(int16_t, const char*, int32_t* value) override { *value = physical; }

    KaliBlock block;
    std::vector<KaliBlock> sentBlocks;
    std::vector<std::string> asked;
    int16_t askedType = 0;
    int32_t physical = 0;
};

// The operator's part: what happens while the dialog is open, and how it ends.
class ScriptedKali : public CKaliDlg {
public:
    // The script is held by reference, so the fixture's std::function must outlive the dialog.
    explicit ScriptedKali(std::function<int(CKaliDlg&)>& script) : script_(script) {}
    // onInit runs first so that the script finds filled fields. An empty script counts as cancel,
    // and an OK that onOk refuses ends as cancel as well.
    int doModal() override {
        onInit();
        const int answer = script_ ? script_(*this) : valuedialog::idCancel;
        // OK closes the dialog only when its fields can be taken over.
        return answer == valuedialog::idOk && onOk() ? valuedialog::idOk : valuedialog::idCancel;
    }

private:
    std::function<int(CKaliDlg&)>& script_;
};

class Calibration : public NumericElementTest {
protected:
    void SetUp() override {
        // A line starting with a colon is the key and the next one its text. The doubled backslash
        // puts a literal \n into the file, which the dialog shows as a line break in the validity
        // label.
        dir.write("DlgTexte.txt",
                  platform::encodeUtf16Le(u":KaliDlg_IDC_DATUM_MESS\r\nvalid %d days\r\n"
                                          u":KaliDlg_IDC_DATUM_MESS_UNG_KALI\r\noverdue %d days\r\n"
                                          u":KaliDlg_IDC_DATUM_MESS_UNG\r\nno validity\r\n"
                                          u":KaliDlg_IDC_IDC_GULT_DAUR\r\nValid-\\nity\r\n"
                                          u":KaliDlg_IDC_IDC_full\r\nFull\r\n:KaliDlg_IDC_low\r\nLow\r\n"
                                          u":KaliDlg_IDC_logisch\r\nlogical\r\n"
                                          u":KaliDlg_IDC_physikalisch\r\nphysical\r\n"
                                          u":INFO81\r\n%s: no number\r\n:INFO82\r\n%s: %s decimals\r\n"
                                          u":INFO83\r\n%s: %s\r\n",
                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
        // The days left and the date written on OK are counted from this day, so the expected
        // values below depend on it.
        clock.time = {2024, 6, 15, 10, 20, 30};
        platform::setClock(&clock);
    }
    // The clock and the message box are members of the fixture, so the global pointers to them are
    // cleared before they are destroyed.
    void TearDown() override {
        platform::setClock(nullptr);
        setRuntimeMessageBox(nullptr);
    }

    // The range -100 to 1000 and the number of decimals decide how a raw logical value is shown,
    // and whether it appears as overflow or underflow.
    ENum& analog(int16_t assignType = 8, int32_t dez = 1) {
        NumShape shape;
        shape.dez = dez;
        shape.low = -100.0;
        shape.high = 1000.0;
        shape.assignType = assignType;
        return makeNum(shape);
    }
    // Logical points are raw values in units of the last decimal: with one decimal, 1000 reads
    // 100.0 and -50 reads -5.0. Physical points are plain whole numbers.
    void calibrated(int32_t date, int16_t validity) {
        host.block.setDate(date);
        host.block.setValidityDays(validity);
        host.block.setFullLogical(1000);
        host.block.setLowLogical(-50);
        host.block.setFullPhysical(4000);
        host.block.setLowPhysical(100);
    }
    // Opens the calibration of `e`; the dialog seen is kept.
    void open(ENum& e) {
        struct Host : TestHost {
            explicit Host(Calibration& t) : t(t) {}
            std::unique_ptr<CKaliDlg> makeKaliDialog() override {
                auto dialog = std::make_unique<ScriptedKali>(t.script);
                // The pointer is noted before ownership passes to the caller. If no dialog is
                // asked for, it keeps its former value.
                t.seen = dialog.get();
                return dialog;
            }
            Calibration& t;
        } dialogs(*this);
        openCalibration(e);
    }

    platform::FakeClock clock;
    RecordingMessageBox box;
    KaliHost host;
    std::function<int(CKaliDlg&)> script;
    CKaliDlg* seen = nullptr;
    // What the dialog showed when the operator came.
    CKaliDlg::Controls shown;
    int16_t shownDays = 0;
};

} // namespace

TEST_F(Calibration, ValidityGivesTheStateAndTheDaysLeft) {
    struct Case {
        int32_t date;
        int16_t validity;
        std::u16string state;
        int16_t days;
        std::u16string lastKali;
    } cases[] = {
        {makeDateValue(2024, 3, 7), 365, u"valid 265 days", 265, u"07.03.2024"},
        {makeDateValue(2023, 5, 12), 365, u"overdue 35 days", 360, u"12.05.2023"},
        {0, 0, u"", 360, u"--.--.----"},
        {makeDateValue(2024, 1, 1), -1, u"no validity", 0, u"01.01.2024"},
    };
    // From 7 March to 15 June 2024 are 100 days, so 365 leaves 265. From 12 May 2023 it is 400
    // days, because of the leap day, hence 35 overdue. An overdue or never calibrated block offers
    // 360 new days, and a validity of -1 gives 0.
    for (const Case& c : cases) {
        calibrated(c.date, c.validity);
        script = [this](CKaliDlg& d) {
            shown = d.controls;
            shownDays = d.validityDays;
            return valuedialog::idOk;
        };
        host.sentBlocks.clear();
        open(analog());
        EXPECT_EQ(shown.state, c.state);
        EXPECT_EQ(shownDays, c.days);
        EXPECT_EQ(shown.validity, platform::windows1252ToUtf16(std::to_string(c.days)));
        EXPECT_EQ(shown.lastKali, c.lastKali);
        EXPECT_EQ(trimmed(shown.fullLogical), u"100.0");
        EXPECT_EQ(trimmed(shown.lowLogical), u"-5.0");
        EXPECT_EQ(shown.fullPhysical, u"4000");
        EXPECT_EQ(shown.validityLabel, u"Valid-\nity");
        // OK stores the block with today's date and the days shown.
        ASSERT_EQ(host.sentBlocks.size(), 1U);
        EXPECT_EQ(host.sentBlocks[0].date(), makeDateValue(2024, 6, 15));
        EXPECT_EQ(host.sentBlocks[0].validityDays(), c.days);
        EXPECT_EQ(host.sentBlocks[0].fullLogical(), 1000);
        EXPECT_EQ(host.sentBlocks[0].lowPhysical(), 100);
    }
    EXPECT_EQ(host.askedType, 8);
}

TEST_F(Calibration, UpperPointTakesTheLivePhysicalValueAndCancelRestores) {
    calibrated(makeDateValue(2024, 3, 7), 365);
    const KaliBlock before = host.block;
    host.physical = 812;
    script = [this](CKaliDlg& d) {
        // The first tick only fetches and shows the live value. Nothing is sent until a point has
        // been taken.
        d.onTimer();
        EXPECT_EQ(d.controls.actPhysical, u"812");
        EXPECT_TRUE(host.sentBlocks.empty());
        // Taking the point only copies the shown value into the field; the following tick sends
        // it.
        d.onHighPoint();
        EXPECT_EQ(d.controls.fullPhysical, u"812");
        d.onTimer();
        EXPECT_EQ(host.sentBlocks.size(), 1U);
        EXPECT_EQ(host.block.fullPhysical(), 812);
        // The flag was cleared: the next tick sends nothing.
        d.onTimer();
        EXPECT_EQ(host.sentBlocks.size(), 1U);
        return valuedialog::idCancel;
    };
    open(analog(9));
    // The second block is the original one, sent back after the cancel because the tick had
    // already changed the controller.
    ASSERT_EQ(host.sentBlocks.size(), 2U);
    EXPECT_EQ(host.block.bytes, before.bytes);
}

TEST_F(Calibration, AnInvalidFieldStopsTheTakingOver) {
    calibrated(makeDateValue(2024, 3, 7), 365);
    host.physical = 300;
    script = [this](CKaliDlg& d) {
        // The point takes the live value that the last tick showed.
        d.onTimer();
        d.onLowPoint();
        // Physical points are whole numbers, so 40.5 blocks the sending. The request stays
        // pending: once the field is corrected, the next tick sends without the point being taken
        // again.
        d.controls.fullPhysical = u"40.5";
        d.onTimer();
        EXPECT_TRUE(host.sentBlocks.empty());
        d.controls.fullPhysical = u"4050";
        d.onTimer();
        EXPECT_EQ(host.sentBlocks.size(), 1U);
        EXPECT_EQ(host.block.fullPhysical(), 4050);
        EXPECT_EQ(host.block.lowPhysical(), 300);
        return valuedialog::idOk;
    };
    open(analog(10));
    // One block comes from the tick and one from OK.
    EXPECT_EQ(host.sentBlocks.size(), 2U);
}

TEST_F(Calibration, StandardValuesComeFromTheElement) {
    calibrated(makeDateValue(2024, 3, 7), 365);
    script = [](CKaliDlg& d) {
        d.onStandardValues();
        EXPECT_EQ(trimmed(d.controls.lowLogical), u"1.0");
        EXPECT_EQ(trimmed(d.controls.fullLogical), u"200.0");
        EXPECT_EQ(d.controls.lowPhysical, u"5");
        EXPECT_EQ(d.controls.fullPhysical, u"900");
        return valuedialog::idOk;
    };
    open(analog());
    ASSERT_FALSE(host.sentBlocks.empty());
    EXPECT_EQ(host.block.fullLogical(), 2000);
    EXPECT_EQ(host.block.lowLogical(), 10);
}

TEST_F(Calibration, OnlyAnalogAndCounterElementsOpenTheDialog) {
    for (const int16_t type : {int16_t{0}, int16_t{1}, int16_t{11}}) {
        // Reset in each round, so that a dialog from an earlier type cannot be mistaken for one
        // opened now.
        seen = nullptr;
        open(analog(type));
        EXPECT_EQ(seen, nullptr) << type;
    }
    // The refusal comes before the controller is asked for its block.
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(Calibration, FieldCheck) {
    struct Case {
        const char* text;
        bool points;
        bool valid;
    } cases[] = {
        {"  -12", false, true}, {"- 5", false, true},  {"12 ", false, false}, {"1-2", false, false},
        {"1.5", false, false},  {"1.5.5", true, true}, {"", false, false},    {"-", true, false},
        {"12a", true, false},
    };
    // This is a loose check of the characters, not a number parser: with points allowed, 1.5.5 and
    // a lone minus pass, and onOk has to refuse what is no number. Without points, blanks may lead
    // or follow the sign but not trail, and a minus after a digit fails.
    for (const Case& c : cases) {
        EXPECT_EQ(CKaliDlg::isFieldValid(c.text, c.points), c.valid) << '"' << c.text << '"';
    }
    // A point shown with the desk's decimal comma is a point the dialog stores.
    EXPECT_FALSE(CKaliDlg::isFieldValid("12,5", true));
    // The comma is accepted once the language and the decimal setting are in place, and even then
    // only for fields that allow points.
    languageSettings()->setVisLanguage(1);
    systemSettings().langDecimalPoint = 1;
    EXPECT_TRUE(CKaliDlg::isFieldValid("12,5", true));
    EXPECT_FALSE(CKaliDlg::isFieldValid("12,5", false));
}

TEST_F(Calibration, OutOfRangeLogicalTexts) {
    // An arrow, even behind a blank, decides the text and the digits after it are dropped.
    EXPECT_EQ(CKaliDlg::logicalText(u"\u21911234"), "overflow");
    EXPECT_EQ(CKaliDlg::logicalText(u" \u2193-12"), "underflow");
    EXPECT_EQ(CKaliDlg::logicalText(u"12.5"), "12.5");
    // 31 days to the end of January, 29 for the leap February and 1 more make 61. A date of dashes
    // gives 0.
    EXPECT_EQ(CKaliDlg::daysBetween("31.12.2023", "01.03.2024"), 61);
    EXPECT_EQ(CKaliDlg::daysBetween("--.--.----", "01.03.2024"), 0);
}

// Whatever a point holds, a number, a value beyond Low ... High shown as "overflow" or
// "underflow", or the no-value dashes, OK with nothing changed sends the block back as it came.
TEST_F(Calibration, OkUnchangedKeepsTheBlockByteForByte) {
    script = [](CKaliDlg&) { return valuedialog::idOk; };
    for (int32_t dez = 0; dez <= 4; ++dez) {
        ENum& e = analog(8, dez);
        for (int32_t raw = -32768; raw <= 32767; ++raw) {
            for (std::size_t at = 0; at < KaliBlock::size; ++at) {
                // Gives every byte a changing pattern, so that bytes outside the fields set below
                // are compared too. The cast keeps the low eight bits: raw 1 at position 2 gives
                // 75. The setters must follow, or the pattern would overwrite them.
                host.block.bytes[at] = static_cast<uint8_t>(raw + at * 37);
            }
            host.block.setLowLogical(static_cast<int16_t>(raw));
            // The complement runs through the same 16-bit range from the other end: raw -32768
            // pairs with 32767, and 0 with -1.
            host.block.setFullLogical(static_cast<int16_t>(~raw));
            // Calibrated today: OK writes the same date and the same days left.
            host.block.setDate(makeDateValue(2024, 6, 15));
            host.block.setValidityDays(30);
            const KaliBlock before = host.block;
            host.sentBlocks.clear();
            open(e);
            // Stops at the first difference, as the loops open the dialog 327680 times and could
            // otherwise flood the log.
            if (host.sentBlocks.size() != 1 || host.block.bytes != before.bytes) {
                ADD_FAILURE() << "raw " << raw << " at Dez " << dez << " shown as \""
                              << platform::utf16ToUtf8(seen ? seen->controls.lowLogical : u"") << "\" came back as "
                              << host.block.lowLogical() << " and " << host.block.fullLogical();
                return;
            }
        }
    }
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(Calibration, PointsShownOutOfRangeAreNeverRewritten) {
    calibrated(makeDateValue(2024, 3, 7), 365);
    // With one decimal, 20000 means 2000.0 and lies above 1000, while -5000 means -500.0 and lies
    // below -100. The fields then hold words instead of numbers, so the raw values must be carried
    // over from the block.
    host.block.setFullLogical(20000);
    host.block.setLowLogical(-5000);
    host.physical = 777;
    script = [this](CKaliDlg& d) {
        EXPECT_EQ(d.controls.fullLogical, u"overflow");
        EXPECT_EQ(d.controls.lowLogical, u"underflow");
        d.onTimer();
        d.onHighPoint();
        d.onTimer();
        EXPECT_EQ(host.sentBlocks.size(), 1U);
        return valuedialog::idOk;
    };
    open(analog());
    ASSERT_EQ(host.sentBlocks.size(), 2U);
    // Both the tick's block and the one from OK must keep the raw logical points, while the
    // physical point changes to 777.
    for (const KaliBlock& sent : host.sentBlocks) {
        EXPECT_EQ(sent.fullLogical(), 20000);
        EXPECT_EQ(sent.lowLogical(), -5000);
        EXPECT_EQ(sent.fullPhysical(), 777);
    }
}

TEST_F(Calibration, AnEntryThatCannotBeStoredIsRefusedWithAWord) {
    struct Case {
        std::u16string CKaliDlg::Controls::*field;
        std::u16string text;
        std::u16string word;
    } cases[] = {
        {&CKaliDlg::Controls::fullLogical, u"3276.8", u"Full logical: -3276.7 ... 3276.7"},
        {&CKaliDlg::Controls::fullLogical, u"12.34", u"Full logical: 1 decimals"},
        {&CKaliDlg::Controls::lowLogical, u"1.5.5", u"Low logical: no number"},
        {&CKaliDlg::Controls::lowLogical, u"overflow", u"Low logical: no number"},
        {&CKaliDlg::Controls::lowPhysical, u"40000", u"Low physical: -32768 ... 32767"},
        {&CKaliDlg::Controls::fullPhysical, u"4.5", u"Full physical: no number"},
        {&CKaliDlg::Controls::validity, u"", u"Validity: no number"},
    };
    // With one decimal, 3276.8 would be raw 32768, one more than 16 bits hold. The word overflow
    // is refused here because this point was shown as a number; it stands only where the dialog
    // itself showed it.
    for (const Case& c : cases) {
        calibrated(makeDateValue(2024, 3, 7), 365);
        host.sentBlocks.clear();
        box.shown.clear();
        script = [&](CKaliDlg& d) {
            const std::u16string before = d.controls.*c.field;
            d.controls.*c.field = c.text;
            // A tick with a text the field check passes does not send it either.
            d.onStandardValues();
            // The standard values have refilled the point fields, so the bad text is entered again
            // before the tick.
            d.controls.*c.field = c.text;
            d.onTimer();
            EXPECT_FALSE(d.onOk());
            EXPECT_TRUE(host.sentBlocks.empty());
            // With the old text back, the OK that doModal performs after the script succeeds. The
            // box must therefore hold exactly one message, from the direct onOk call above.
            d.controls.*c.field = before;
            return valuedialog::idOk;
        };
        open(analog());
        EXPECT_EQ(box.shown, std::vector<std::u16string>{c.word}) << platform::utf16ToUtf8(c.text);
        // Put right, the dialog stores.
        EXPECT_FALSE(host.sentBlocks.empty()) << platform::utf16ToUtf8(c.text);
    }
}

TEST_F(Calibration, ATypedPointIsStoredAsTyped) {
    calibrated(makeDateValue(2024, 3, 7), 365);
    script = [](CKaliDlg& d) {
        d.controls.fullLogical = u"0.3";
        d.controls.lowLogical = u"-3276.7";
        return valuedialog::idOk;
    };
    open(analog());
    // Typed points are scaled by 10 without losing a unit: 0.3 becomes 3 and -3276.7 becomes
    // -32767, the lowest value the range message allows. The element's own low limit of -100 does
    // not restrict them.
    EXPECT_EQ(host.block.fullLogical(), 3);
    EXPECT_EQ(host.block.lowLogical(), -32767);
}
