/*
 * Checks the rate, flag, title, version and path calls of the plug-in interface against the plant
 * that ServiceTest imports before each test. Expected rates and texts come from the SETTINGS and
 * VERSION attributes of serviceModel, so AR=500 there is the acquisition rate 500 here. The rate
 * test sets values through the interface and reads them back twice, from the running settings and
 * from the ini file. Other tests change systemSettings() or the define list directly and then ask
 * the interface.
 */
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugIn.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/SystemSettings.h"
#include "ServiceTestModel.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using ServiceRates = ServiceTest;

// The fields stand in the argument order of piGetRates, and the brace lists below rely on it.
struct Rates {
    int32_t acquisition, display, update, trendLimit, compressed, burst;
    bool operator==(const Rates&) const = default;
};

Rates currentRates() {
    Rates r{};
    piGetRates(r.acquisition, r.display, r.update, r.trendLimit, r.compressed, r.burst);
    return r;
}

// Rebuilds the rates from the RATES section of the project's ini file. An absent key reads as -1,
// which no expected row holds, so the comparison fails. The burst rate is not read from there but
// copied from the running value, so that whole Rates can be compared.
Rates writtenRates() {
    const auto key = [](const char* name) { return std::stoi(piGetProjectIniString("RATES", name, "-1")); };
    return {key("AcquisitionRate"), key("DisplayRate"), key("ParameterUpdate"), key("tGraLimit"),
            key("tGraCompressed"), currentRates().burst};
}

TEST_F(ServiceRates, EachRateIsTakenAboveItsLimitAndTheFiveKeysAreAlwaysWritten) {
    const Rates model{500, 250, 2, 200, 300, 40};
    ASSERT_EQ(currentRates(), model);
    struct Case {
        Rates asked;
        Rates expected;
    };
    // The rows run in sequence on one state. Row two is refused with 9, 19 and -1, row three is
    // taken with 10, 20 and 1. In the last row display 100000 and update 40000 exceed 32767, so 20
    // and 1 remain from the row before, while the last three fields accept 60000 and more.
    const Case cases[] = {
        {{5, 10, 0, 5, 5, 5}, model}, // nothing changes, the keys are still written
        {{9, 19, -1, 9, 9, 9}, model},
        {{10, 20, 1, 10, 10, 10}, {10, 20, 1, 10, 10, 10}},
        {{1000, 100000, 40000, 60000, 70000, 80000}, {1000, 20, 1, 60000, 70000, 80000}}, // 16-bit settings keep theirs
    };
    for (const Case& c : cases) {
        // With the file gone, the keys read below can only come from this piSetRates call, which
        // matters in the rows that change nothing.
        std::filesystem::remove(dir.path() / "config.ini");
        piSetRates(c.asked.acquisition, c.asked.display, c.asked.update, c.asked.trendLimit, c.asked.compressed,
                   c.asked.burst);
        EXPECT_EQ(currentRates(), c.expected) << c.asked.acquisition;
        EXPECT_EQ(writtenRates(), c.expected) << c.asked.acquisition;
    }
    // The defaults still equal the model's rates after the changes above, so they are held apart
    // from the current ones.
    Rates defaults{};
    piGetDefaultRates(defaults.acquisition, defaults.display, defaults.update, defaults.trendLimit,
                      defaults.compressed, defaults.burst);
    EXPECT_EQ(defaults, model);
}

// Each value is judged on its own: store rate 9 is refused and stays at SR=1000, while tolerance
// 10 replaces ET=5000. The default getters still give the model's values.
TEST_F(ServiceRates, RecordingRatesAreTakenAboveNine) {
    piSetRecRates(9, 10);
    int32_t store = 0;
    int32_t tolerance = 0;
    piGetRecRates(store, tolerance);
    EXPECT_EQ(store, 1000);
    EXPECT_EQ(tolerance, 10);
    EXPECT_EQ(piGetStoreRate(), 1000);
    EXPECT_EQ(piGetEventTol(), 10);
    piGetRecDefaultET(tolerance);
    EXPECT_EQ(tolerance, 5000);
    piGetRecDefaultSR(store);
    EXPECT_EQ(store, 1000);
}

TEST_F(ServiceRates, TheTrendTimeFollowsTheCompressedAndTheBurstMode) {
    PlugInSystem& system = *plugInSystem();
    struct Case {
        int16_t compressed;
        bool burst;
        short graficTime;
        int32_t protocolRate;
    };
    // Compressed mode wins over burst: both calls then give CG=300. Without it the trend time is
    // TG=200, or BG=40 in burst mode, while the protocol rate is 40 either way.
    for (const Case& c : {Case{0, false, 200, 40}, Case{0, true, 40, 40}, Case{1, false, 300, 300},
                          Case{1, true, 300, 300}}) {
        systemSettings().compressedMode = c.compressed;
        system.setBurstMode(c.burst);
        EXPECT_EQ(piGetGraficTime(), c.graficTime) << c.compressed << c.burst;
        EXPECT_EQ(piGetProtokollRate(), c.protocolRate) << c.compressed << c.burst;
        EXPECT_EQ(piGetCompressedMode(), c.compressed);
    }
}

TEST_F(ServiceRates, FlagsAnswerAsTheirSettingsSay) {
    struct Case {
        int16_t setting;
        bool toolbar;
        bool fullScreen;
        bool confirmation;
    };
    // The value 2 tells a check for non-zero from one for exactly 1: the toolbar shows for 1 and
    // 2, full screen holds only for 1, the confirmation only for 0.
    for (const Case& c : {Case{0, false, false, true}, Case{1, true, true, false}, Case{2, true, false, false}}) {
        systemSettings().toolbarVisible = c.setting;
        systemSettings().fullScreenOnly = c.setting;
        systemSettings().pnOption = c.setting;
        EXPECT_EQ(piToolbarVisible(), c.toolbar) << c.setting;
        EXPECT_EQ(piOnlyFullScreenMode(), c.fullScreen) << c.setting;
        EXPECT_EQ(piShowPassLevelOKMesBox(), c.confirmation) << c.setting;
    }
    // MF=0 stores the byte order 1, little-endian.
    EXPECT_EQ(piGetMemoryFormat(), 0);
    systemSettings().byteOrder = 2;
    EXPECT_EQ(piGetMemoryFormat(), 1);

    EXPECT_EQ(piGetDisabledMenuItems(), "F1;C2");
    EXPECT_EQ(piGetComDllName(), "Serilo.dll");
    EXPECT_EQ(piGetErrorStatus(), -10);
    // Non-zero start values make it visible that the call writes zeros; null pointers must be
    // accepted too.
    short x = 5;
    short y = 6;
    piGetPanelPos(&x, &y);
    EXPECT_EQ(x + y, 0);
    piGetPanelPos(nullptr, nullptr);

    piSetKommaAlsTrenner(false);
    piSetSelektionsTextInCSV(true);
    piSetUseFloat4Graph(true);
    piSetSimEqu(false);
    EXPECT_EQ(systemSettings().commaSeparator, 0);
    EXPECT_EQ(systemSettings().selectionTextInCsv, 1);
    EXPECT_EQ(systemSettings().floatTrendValues, 1);
    EXPECT_EQ(systemSettings().simEquations, 0);
}

TEST_F(ServiceRates, TheBaudRateIsLogged) {
    EXPECT_EQ(piGetBaudrate(), 19200);
    // The line may still be buffered, so the flush has to come before the file is read.
    FDflushLogFileBuffer();
    std::ifstream log(FDgetLogFilePath(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("BaudRate = 19200\r\n"), std::string::npos) << text;
}

TEST_F(ServiceRates, RecordsReachTheirMaximum) {
    EXPECT_EQ(piGetMaxRecords(), 3);
    EXPECT_EQ(maxRecordsErreicht(), 0);
}

TEST_F(ServiceRates, TheSoftNameIsTheTitlesFirstLineAndTheVersion) {
    EXPECT_EQ(piGetSoftName(0), "Press");
    EXPECT_EQ(piGetSoftName(1), "Press");
    EXPECT_EQ(piGetSoftName(2), "Press V3.50");
}

// A whole-number version counts hundredths; one written with decimals is shown as written, so the
// title of a model at version 1.2 reads V1.20, not V0.01.
TEST_F(ServiceRates, TheTitleShowsTheModelsVersion) {
    struct Case {
        const char* version;
        const char* title;
    };
    // Leading blanks and text after the number are skipped, and a text without a number counts as
    // 0.00.
    const Case cases[] = {
        {"350", "Press V3.50"}, {"1.2", "Press V1.20"}, {"2.75 beta", "Press V2.75"},
        {" 123", "Press V1.23"}, {"", "Press V0.00"},     {"x", "Press V0.00"},
    };
    for (const Case& c : cases) {
        systemSettings().setVersionText(c.version);
        EXPECT_EQ(piGetSoftName(2), c.title) << c.version;
    }
}

TEST_F(ServiceRates, VersionsComeFromTheDefines) {
    runDefineList().clear();
    std::array<int16_t, 7> versions{};
    // These presets, like 11 and 12 below, must survive the calls made with an empty define list.
    versions.fill(-7);
    int32_t version = 11;
    int32_t device = 12;
    piGetProjectVersions(&versions);
    piGetParamCheck(&version, &device);
    EXPECT_EQ(versions[0], -7) << "nothing without defines";
    EXPECT_EQ(version + device, 23);

    addDefine(Define("DEVICE_ID", "17", "", false));
    addDefine(Define("VERS_SOFT", "350", "", false));
    addDefine(Define("VERS_PARAM", "65539", "", false));
    piGetProjectVersions(nullptr);
    piGetProjectVersions(&versions);
    // Each cut to 16 bits; a missing define gives 0x80000001, so 1.
    EXPECT_EQ(versions, (std::array<int16_t, 7>{1, 17, 350, 1, 1, 3, 1}));
    // 65539 is 0x10003: this call passes the full value, while the versions above keep only its
    // low 16 bits, 3.
    piGetParamCheck(&version, &device);
    EXPECT_EQ(version, 0x10003);
    EXPECT_EQ(device, 17);
    piGetParamCheck(nullptr, nullptr);
}

TEST_F(ServiceRates, NoValueMarkers) {
    // The signed integer types use their smallest value, the unsigned ones all bits set, which for
    // ULong compares equal to -1.
    EXPECT_EQ(piGetNovalFloat(), 9.223372e18F);
    EXPECT_EQ(piGetNovalLong(), INT32_MIN);
    EXPECT_EQ(piGetNovalULong(), -1);
    EXPECT_EQ(piGetNovalShort(), -32768);
    EXPECT_EQ(piGetNovalUShort(), 0xFFFF);
    EXPECT_EQ(piGetNovalChar(), -128);
    EXPECT_EQ(piGetNovalByte(), 255);
}

TEST_F(ServiceRates, RecordTimeTextsKeepWhatANullLeaves) {
    piSetActDBTime("12:00:01", "01.02.2026");
    piSetActDBTime(nullptr, "02.02.2026");
    std::string time;
    std::string date;
    getActDBTime(time);
    getActDBDate(date);
    EXPECT_EQ(time, "12:00:01");
    EXPECT_EQ(date, "02.02.2026");
}

TEST_F(ServiceRates, PathsNameTheProjectFolder) {
    EXPECT_EQ(piSolveEnvironment(), FDgetenv());
    EXPECT_EQ(piGetIconPath(), FDgetenv() + "/Common.ico");
}

} // namespace
