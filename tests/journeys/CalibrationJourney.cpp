// Calibrating in the simulation: the operator opens the calibration dialog of a calibrated analog
// input from its field's menu. OK with nothing changed gives the simulation its block back byte for
// byte, a point shown as "overflow" and one whose text single precision would read a step low
// included; a point typed finer than the element's decimals is refused with a word, the dialog stays
// open and nothing is stored.
//
// The simulation library keeps its blocks in a file of the journey's (SIMLIB_KALI), which the
// journey fills before the start and reads back: the block the simulation holds, not what the
// program says it sent.

#include "journeys/UserDay.h"

#include "lumeno/model/DateValue.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <signal.h>
#include <sstream>

namespace {

// The motor's winding temperature, given calibration and two decimals in the journey's copy, and
// a field of it on the start surface below the green square that finds the surface on the screen.
const std::string kaliElement = "Wicklungstemperatur";
const ScreenArea greenSquare{195, 15, 50, 50};
const ScreenArea temperatureField{88, 172, 46, 28};
constexpr std::size_t blockSize = 104;
// The calibration dialog in its own units, and where its controls stand in them.
constexpr int dialogWidth = 304;
constexpr int dialogHeight = 196;
const ScreenArea fullLogicalField{70, 36, 32, 13};
const ScreenArea okButton{245, 5, 52, 15};
const ScreenArea cancelButton{245, 25, 52, 15};

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << "the sample no longer holds " << what;
    if (at != std::string::npos) {
        text.replace(at, what.size(), by);
    }
    return text;
}

void put16(std::vector<uint8_t>& block, std::size_t at, int16_t value) {
    block[at] = static_cast<uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// The local date `daysBack` days before now.
std::chrono::year_month_day localDate(int daysBack = 0) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::sys_days(std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                                             std::chrono::month(local.tm_mon + 1),
                                                             std::chrono::day(local.tm_mday))) -
           std::chrono::days(daysBack);
}

// A date as the block packs it.
int32_t packed(const std::chrono::year_month_day& date) {
    return makeDateValue(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

void putDate(std::vector<uint8_t>& block, const std::chrono::year_month_day& date) {
    for (std::size_t i = 0; i < 4; ++i) {
        block[8 + i] = static_cast<uint8_t>((static_cast<uint32_t>(packed(date)) >> (8 * i)) & 0xFF);
    }
}

std::string hexOf(const std::vector<uint8_t>& block) {
    std::string hex;
    for (const uint8_t byte : block) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

} // namespace

class Calibration : public UserDay {
protected:
    void SetUp() override {
        UserDay::SetUp();
        if (IsSkipped()) {
            return;
        }
        const std::filesystem::path model = project / "modul.xml";
        std::string text = fileText(model);
        // Two decimals: 0.29 reads as 28.999998 steps in single precision, and 80.00 is High.
        text = replaced(text, R"(ID="TTemp" Digits="3" Dez="1")", R"(ID="TTemp" Digits="5" Dez="2")");
        text = replaced(text, R"(Name="Temp" ID="TTemp" CF="X1 P2" Cali="0")",
                        R"(Name="Temp" ID="TTemp" CF="X1 P2" Cali="1")");
        const std::string tankIcon = R"(<ICON DID="9703" Name="Tank" SurfaceNr="0")";
        text = replaced(text, tankIcon,
                        R"(<ELEM DID="9704" Name="Pump.Motor.Temp" Darstellungsart="VNText1" xpos="100" ypos="-190" )"
                        R"(Option="MD=1"/>)" +
                            tankIcon);
        std::ofstream(model, std::ios::binary | std::ios::trunc) << text;
        kaliFile_ = elsewhere / "kali.txt";
        kaliVariable_.emplace("SIMLIB_KALI", kaliFile_.c_str());
    }

    // Gives the simulation the block before the program starts.
    void storeBlock(const std::vector<uint8_t>& block) {
        std::ofstream(kaliFile_, std::ios::trunc) << kaliElement << '\t' << hexOf(block) << '\n';
    }
    // Every block the simulation was given or holds, in order.
    std::vector<std::vector<uint8_t>> blocks() {
        std::vector<std::vector<uint8_t>> found;
        std::istringstream lines(fileText(kaliFile_));
        for (std::string line; std::getline(lines, line);) {
            const std::string hex = line.substr(line.find('\t') + 1);
            if (!line.starts_with(kaliElement + '\t') || hex.size() != 2 * blockSize) {
                continue;
            }
            std::vector<uint8_t> block;
            for (std::size_t i = 0; i < blockSize; ++i) {
                block.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16)));
            }
            found.push_back(block);
        }
        return found;
    }

    // Opens the calibration dialog from the temperature field's menu; the dialog's window.
    std::string openDialog() {
        const ScreenArea anchor = waitUntilShown(drawnSurface("0", {}, "400x300"), greenSquare, 30);
        if (anchor.empty()) {
            ADD_FAILURE() << "the start surface is not on the screen";
            return {};
        }
        const std::vector<std::string> known = programWindows();
        // The element menu: Element info, Calibration, Linearity protocol.
        if (!chooseFromMenuOf({anchor.x - greenSquare.x, anchor.y - greenSquare.y, 1, 1}, temperatureField, 2)) {
            ADD_FAILURE() << "no element menu on the temperature field";
            return {};
        }
        const std::string dialog = waitForOtherWindow(known);
        if (dialog.empty() || waitForWindow("^(" + textsOf("DlgTexte.txt", "Kalibrierung")[0] + "|" +
                                            textsOf("DlgTexte.txt", "Kalibrierung")[1] + ")$")
                                  .empty()) {
            ADD_FAILURE() << "no calibration dialog";
            return {};
        }
        return dialog;
    }
    // Clicks the middle of a control of the dialog, placed in the dialog's units.
    void clickControl(const std::string& dialog, const ScreenArea& control) {
        const WindowPlace inside = placeOf(dialog);
        click(inside.x + inside.width * control.centreX() / dialogWidth,
              inside.y + inside.height * control.centreY() / dialogHeight);
    }
    // The pixels of a control of the dialog.
    std::vector<uint32_t> pictureOf(const std::string& dialog, const ScreenArea& control) {
        const WindowPlace inside = placeOf(dialog);
        const platform::Bitmap shot = screenshot();
        std::vector<uint32_t> pixels;
        for (int y = inside.y + inside.height * control.y / dialogHeight;
             y < inside.y + inside.height * (control.y + control.height) / dialogHeight; ++y) {
            for (int x = inside.x + inside.width * control.x / dialogWidth;
                 x < inside.x + inside.width * (control.x + control.width) / dialogWidth; ++x) {
                pixels.push_back(shot.pixel(x, y));
            }
        }
        return pixels;
    }
    bool isOpen(const std::string& window) {
        const std::vector<std::string> shown = programWindows();
        return std::find(shown.begin(), shown.end(), window) != shown.end();
    }

private:
    std::filesystem::path kaliFile_;
    std::optional<ScopedVariable> kaliVariable_;
};

TEST_F(Calibration, OkUnchangedKeepsThePointsAndAPointThatDoesNotFitIsRefusedWithTheDialogOpen) {
    // Full: 90.00, above High, shown as "overflow" (stored as 0 before); low: 0.29 (stored as 28
    // before); the physical points; calibrated ten days ago for a year; the rest of the block (the
    // linearity protocol) a pattern that must come back as it went.
    std::vector<uint8_t> block(blockSize);
    for (std::size_t i = 14; i < blockSize; ++i) {
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    put16(block, 0, 29);
    put16(block, 2, 9000);
    put16(block, 4, -567);
    put16(block, 6, 1234);
    const std::chrono::year_month_day calibrated = localDate(10);
    putDate(block, calibrated);
    put16(block, 12, 365);
    storeBlock(block);

    startSimulation();
    step("OK with nothing changed");
    const std::chrono::year_month_day opened = localDate();
    std::string dialog = openDialog();
    ASSERT_FALSE(dialog.empty());
    clickControl(dialog, okButton);
    ASSERT_TRUE(within(30, [&] { return !isOpen(dialog); })) << "OK did not close the dialog";
    ASSERT_TRUE(within(30, [&] { return blocks().size() >= 2; })) << "OK gave the simulation no block";
    const std::vector<uint8_t> stored = blocks().back();
    // OK calibrates today with the days that were left; the points and the rest stay as they were.
    std::vector<uint8_t> expected = block;
    // The day the dialog took as today: when it opened, or the next one should midnight have come
    // between.
    const int32_t storedDate = static_cast<int32_t>(stored[8] | stored[9] << 8 | stored[10] << 16 | stored[11] << 24);
    const std::chrono::year_month_day day = storedDate == packed(localDate()) ? localDate() : opened;
    putDate(expected, day);
    put16(expected, 12,
          static_cast<int16_t>(365 - (std::chrono::sys_days(day) - std::chrono::sys_days(calibrated)).count()));
    EXPECT_EQ(hexOf(stored), hexOf(expected)) << "OK with nothing changed changed more than the date";

    step("a point finer than the element's decimals");
    const std::size_t given = blocks().size();
    dialog = openDialog();
    ASSERT_FALSE(dialog.empty());
    // The keys go to the field once it shows that it has the focus.
    const std::vector<uint32_t> shown = pictureOf(dialog, fullLogicalField);
    clickControl(dialog, fullLogicalField);
    ASSERT_TRUE(within(30, [&] { return pictureOf(dialog, fullLogicalField) != shown; }))
        << "the field does not take the focus";
    chord("ctrl+a");
    type("1.234");
    std::vector<std::string> windows = programWindows();
    clickControl(dialog, okButton);
    const std::string refusal = waitForBox(windows);
    ASSERT_FALSE(refusal.empty()) << "OK on 1.234 at two decimals was not refused with a word";
    key("Return");
    ASSERT_TRUE(within(30, [&] { return !isOpen(refusal); })) << "the refusal does not go";
    EXPECT_TRUE(isOpen(dialog)) << "the dialog closed on a point it could not take";
    EXPECT_EQ(blocks().size(), given) << "a refused point was stored";

    // Cancel gives the simulation the block it held at the opening.
    clickControl(dialog, cancelButton);
    ASSERT_TRUE(within(30, [&] { return !isOpen(dialog); })) << "Cancel did not close the dialog";
    EXPECT_TRUE(within(30, [&] { return blocks().size() > given; }));
    EXPECT_EQ(hexOf(blocks().back()), hexOf(stored));

    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();
    // The refusal named the field and the element's two decimals.
    const std::string log = fileText(project / "Common.log");
    bool named = false;
    for (const std::string& text : textsOf("DlgTexte.txt", "INFO82")) {
        std::string said = text.substr(text.find("%s") + 2);
        said.replace(said.find("%s"), 2, "2");
        named = named || log.find(said) != std::string::npos;
    }
    EXPECT_TRUE(named) << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
}
