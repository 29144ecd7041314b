/*
 * Checks the system settings: their defaults, the sampling rates kept in the project's config.ini,
 * and the small rules that derive or correct a value. Tests change the object returned by
 * systemSettings() directly, then call one method and look at the fields. Rates travel through
 * readRates and writeRates, and a refused rate leaves a line in Common.log. Complaints about graph
 * rates go to lineSink instead, and the alignment rule also depends on the language settings.
 */
#include "lumeno/run/SystemSettings.h"
#include "fundel/Fundel.h"
#include "lumeno/run/ProjectIni.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Adds nothing to RunTest but gives the suite its name; the dir and lineSink used below are
// inherited.
class SystemSettingsTest : public RunTest {};

// One setting to compare. The value is widened to long long so that fields of different integer
// types fit into one table.
struct NumberRow {
    const char* name;
    long long value;
    long long expected;
};

// Expands to a row for a field of a variable that must be called s where the macro is used. The
// field name is also turned into text, so that a failure can say which setting differs.
#define ROW(member, expected)                                                                                          \
    NumberRow {                                                                                                        \
#member, static_cast < long long>(s.member), expected                                                          \
    }

// Pins the numbers before any rates are read from a file. A new numeric setting needs its own row
// here, as nothing detects a field that is left out.
TEST_F(SystemSettingsTest, DefaultsOfEveryNumber) {
    const SystemSettings& s = systemSettings();
    // The rows copy the values while the table is built, so a later change to s would not reach
    // them. Many rates come in pairs, one in use and one with the prefix model, and both start
    // equal.
    const std::vector<NumberRow> rows{
        ROW(acquisitionRate, 1000),
        ROW(modelAcquisitionRate, 1000),
        ROW(storeRate, 1000),
        ROW(modelStoreRate, 1000),
        ROW(eventTolerance, 5000),
        ROW(modelEventTolerance, 5000),
        ROW(tGraLimit, 1000),
        ROW(modelTGraLimit, 1000),
        ROW(tGraCompressed, 1000),
        ROW(modelTGraCompressed, 1000),
        ROW(tGraBurst, 20),
        ROW(modelTGraBurst, 20),
        ROW(displayRate, 500),
        ROW(modelDisplayRate, 500),
        ROW(parameterUpdate, 2),
        ROW(modelParameterUpdate, 2),
        ROW(intertaskRate, 100),
        ROW(permtaskRate, 10),
        ROW(stimulationRate, 100),

        ROW(baudRate, 38400),
        ROW(comStyle, 1),
        ROW(burstMode, 0),
        ROW(comDllUsed, 0),
        ROW(burstButtonOption, 1),
        ROW(maxRecords, 10000),
        ROW(selectLastRecord, 0),
        ROW(commaSeparator, 1),
        ROW(selectionTextInCsv, 1),
        ROW(sysParsExport, 0),
        ROW(procsExport, 0),
        ROW(floatTrendValues, 0),

        ROW(binaryAlignment, 2),
        ROW(pointerSize, 2),
        ROW(byteOrder, 1),
        ROW(typeSize, 4),
        ROW(targetMask, 1),
        ROW(nameLength, 5),
        ROW(numSubtexts, 0),
        ROW(systemTexts, 1),
        ROW(unicode, 0),
        ROW(embHmiRequired, 1),
        ROW(emOption, 1),
        ROW(eaOption, 1),
        ROW(fmOption, 1),
        ROW(vmOption, 1),
        ROW(xmlExport, 0),
        ROW(elementIndexMode, -1),
        ROW(elementIndexHigh, 0),
        ROW(ceOption, 0),
        ROW(ioBlockSize, 0),
        ROW(unOption, 0),
        ROW(floatSupport, 0),
        ROW(pointerTableSize, 0),
        ROW(ulong4Offsets, 0),
        ROW(esmOption, 0),
        ROW(ukeOption, 0),
        ROW(warningLevel, 1),
        ROW(canOpenType, 0),
        ROW(arrayBitMask, 255),
        ROW(canOpenObjects, 1),
        ROW(smmOption, 0),
        ROW(sotOption, 0),
        ROW(soiOption, 0),
        ROW(ssbOption, 0),
        ROW(moduleSplit, 0),
        ROW(rssOption, 0),
        ROW(nepOption, 0),
        ROW(eaiOption, 0),
        ROW(aisOption, 0),
        ROW(atpOption, 0),
        ROW(emaOption, 0),
        ROW(ceAccess, 0),
        ROW(fvsStatus, 0),
        ROW(debugIds, 0),
        ROW(docTextOption, 1),
        ROW(indexKinds, 0),

        ROW(dokuLanguage, 1),
        ROW(systemLanguage, 0),
        ROW(stdLanguage, -1),
        ROW(compressedMode, 0),
        ROW(tooltipMode, 0),
        ROW(viewOption, 0),
        ROW(editOption, 1),
        ROW(initialZoom, 5),
        ROW(xaSetting, 0),
        ROW(prSetting, 0),
        ROW(tabWidth, 0),
        ROW(docTableOption, 0),
        ROW(calibrationLevel, 0),
        ROW(linearProtocolLevel, 0),
        ROW(parUploadLevel, -1),
        ROW(parDownloadLevel, -1),
        ROW(langDecimalPoint, 0),
        ROW(backgroundColor, 0xF0F0F0),
        ROW(foregroundColor, 0),
        ROW(surfaceTransparentColor, -1),
        ROW(teOption, 1),
        ROW(nsOption, 0),
        ROW(pnOption, 0),
        ROW(sdOption, 0),
        ROW(inPlaceEdit, 0),
        ROW(fullScreenOnly, 0),
        ROW(toolbarVisible, 1),
        ROW(zaOption, 0),
        ROW(aedOption, 0),
        ROW(compressionLevel, 6),
        ROW(dmeOption, 0),
        ROW(snsOption, 1),
        ROW(dtdOption, 0),
        ROW(forceMode, 0),
        ROW(simEquations, 1),
        ROW(desCompAuto, 0),
        ROW(deleteWindowStates, 0),
        ROW(desktopWidth, 0),
        ROW(desktopHeight, 0),
        ROW(windowStateLoad, -1),

        ROW(docLevel, 0),
        ROW(hasModulPointer, 0),
        ROW(textListLanguages, 0),
        ROW(maxStringLength, 0),
        ROW(callCodeWritten, 0),
        ROW(moduleTableRowCount, 0),
        ROW(stateCounter, 2),
    };
    for (const NumberRow& row : rows) {
        EXPECT_EQ(row.value, row.expected) << row.name;
    }
    // The menu levels are an array and do not fit a row, so they are compared with -1 here.
    EXPECT_TRUE(std::all_of(s.menuLevels.begin(), s.menuLevels.end(), [](int16_t level) { return level == -1; }));
}

// The two texts that do not start empty are the type name and the library name. A failure in the
// loop shows the two texts but not the field, unlike the number rows.
TEST_F(SystemSettingsTest, DefaultsOfTextsAndRoots) {
    const SystemSettings& s = systemSettings();
    const std::vector<std::pair<std::string, std::string>> texts{
        {s.aboutBoxSurface, ""}, {s.vdmBoxSurface, ""},        {s.settingsContext, ""},  {s.defineContext, ""},
        {s.title, ""},           {s.versionText, ""},          {s.typeName, "long"},     {s.rootCtrID, ""},
        {s.rootSecondCtrID, ""}, {s.comDllName, "Serilo.dll"}, {s.indexTablePrefix, ""},
    };
    for (const auto& [value, expected] : texts) {
        EXPECT_EQ(value, expected);
    }
    EXPECT_TRUE(s.disabledMenuItems.empty());
    EXPECT_FALSE(s.simDll.loaded());
    EXPECT_EQ(s.rtcDateElement, nullptr);
    EXPECT_EQ(s.rtcTimeElement, nullptr);
    EXPECT_EQ(s.eventNotifier, nullptr);
    EXPECT_TRUE(s.eventList.empty());
    EXPECT_EQ(s.windowPlacement, WindowPlacement{});
}

// The values change when readRates is called, and just for keys present in the file. The section
// is written in small letters here and in capitals in the next test, and is found both times.
TEST_F(SystemSettingsTest, RatesSectionOverridesTheRatesItNames) {
    dir.write("config.ini", "[rates]\r\nAcquisitionRate=250\r\ntGraLimit=40\r\nDisplayRate=100\r\n");
    SystemSettings& s = systemSettings();
    s.readRates();
    EXPECT_EQ(s.acquisitionRate, 250);
    EXPECT_EQ(s.tGraLimit, 40);
    EXPECT_EQ(s.displayRate, 100);
    EXPECT_EQ(s.tGraCompressed, 1000) << "a missing key leaves its rate";
    EXPECT_EQ(s.parameterUpdate, 2);
    EXPECT_EQ(s.modelAcquisitionRate, 1000) << "the model's value is kept beside";
}

// A refused value leaves the rate as it was, here at its default. The cases cover a number that is
// too small, a zero, a word and a number that is too large.
TEST_F(SystemSettingsTest, RatesThatCannotBeRightAreLoggedAndIgnored) {
    dir.write("config.ini", "[RATES]\r\nAcquisitionRate=5\r\ntGraLimit=0\r\ntGraCompressed=fast\r\n"
                            "DisplayRate=40000\r\nParameterUpdate=0\r\n");
    SystemSettings& s = systemSettings();
    s.readRates();
    EXPECT_EQ(s.acquisitionRate, 1000);
    EXPECT_EQ(s.tGraLimit, 1000);
    EXPECT_EQ(s.tGraCompressed, 1000);
    EXPECT_EQ(s.displayRate, 500);
    EXPECT_EQ(s.parameterUpdate, 2);
    const std::string log = dir.read("Common.log");
    // The log is UTF-8, so the umlaut takes two bytes. The literal is split after them because the
    // b that follows would otherwise be read as a further hex digit of the escape.
    EXPECT_NE(log.find("config.ini [RATES] tGraLimit=0 wird nicht \xC3\xBC"
                       "bernommen, es bleibt 1000\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("tGraCompressed=fast"), std::string::npos);
}

// The five values differ from the defaults and from each other, so a key that is lost or swapped
// with another is noticed.
TEST_F(SystemSettingsTest, WrittenRatesAreReadBack) {
    SystemSettings& s = systemSettings();
    s.acquisitionRate = 300;
    s.tGraLimit = 60;
    s.tGraCompressed = 70;
    s.displayRate = 80;
    s.parameterUpdate = 9;
    s.writeRates();
    EXPECT_EQ(getProjectIniString("Rates", "ParameterUpdate", ""), "9");

    // The settings are fetched anew under the second CaseRun instead of through s, as a later run
    // of the program would do.
    const CaseRun nextRun(lineSink);
    systemSettings().readRates();
    EXPECT_EQ(systemSettings().acquisitionRate, 300);
    EXPECT_EQ(systemSettings().tGraLimit, 60);
    EXPECT_EQ(systemSettings().tGraCompressed, 70);
    EXPECT_EQ(systemSettings().displayRate, 80);
    EXPECT_EQ(systemSettings().parameterUpdate, 9);
}

// Compressed mode 1 wins over the burst mode: with both set the rate is 2000, not 20. Other
// compressed modes do not count as compressed, so mode 2 with burst gives 20.
TEST_F(SystemSettingsTest, GraphRateFollowsTheCompressedAndTheBurstMode) {
    SystemSettings& s = systemSettings();
    s.tGraLimit = 100;
    s.tGraCompressed = 2000;
    s.tGraBurst = 20;
    struct Case {
        int16_t compressedMode;
        bool burstMode;
        int32_t rate;
    };
    const Case cases[] = {{0, false, 100}, {0, true, 20}, {1, false, 2000}, {1, true, 2000}, {2, true, 20}};
    for (const Case& c : cases) {
        s.compressedMode = c.compressedMode;
        EXPECT_EQ(s.getGraphRate(c.burstMode), c.rate) << c.compressedMode << " " << c.burstMode;
    }
}

// The target number picks a bit of the mask, and just its low five bits count. Target 32 therefore
// falls on bit 0, and target -1 on bit 31, the sole bit set in INT32_MIN. Mask 0x5 has bits 0 and
// 2, so target 2 is enabled and target 3 is not.
TEST_F(SystemSettingsTest, TargetMaskEnablesTargetsByBit) {
    SystemSettings& s = systemSettings();
    struct Case {
        int32_t mask;
        int target;
        bool enabled;
    };
    const std::vector<Case> cases{
        {1, 0, true},    {1, 1, false},         {1, 32, true},         {0x5, 2, true},
        {0x5, 3, false}, {INT32_MIN, 31, true}, {INT32_MIN, -1, true},
    };
    for (const Case& c : cases) {
        s.targetMask = c.mask;
        EXPECT_EQ(s.isTargetEnabled(c.target), c.enabled) << c.mask << " " << c.target;
    }
}

// A longer text is cut without complaint. The second, shorter text must replace the first one
// completely, with no rest of it left behind.
TEST_F(SystemSettingsTest, VersionTextKeepsItsFirst29Characters) {
    SystemSettings& s = systemSettings();
    s.setVersionText(std::string(40, 'v'));
    EXPECT_EQ(s.versionText, std::string(29, 'v'));
    s.setVersionText("2.7");
    EXPECT_EQ(s.versionText, "2.7");
}

TEST_F(SystemSettingsTest, ResetForRunClearsTheRowCounter) {
    SystemSettings& s = systemSettings();
    s.moduleTableRowCount = 12;
    s.resetForRun();
    EXPECT_EQ(s.moduleTableRowCount, 0);
}

// The smallest accepted rate is 1, which is why the burst rate stays and causes no line. A
// replaced graph limit becomes 5000, which is not its default of 1000, while the compressed rate
// goes back to 1000.
TEST_F(SystemSettingsTest, GraphRatesBelowOneAreReplacedAndReported) {
    SystemSettings& s = systemSettings();
    // The context is put in front of each message as it stands. It contains a tab itself, so the
    // finished line has one column more than the format alone suggests.
    s.settingsContext = "modul.xml\tSDL/SYSTEMDEF/SETTINGS DID 3/";
    s.tGraLimit = 0;
    s.tGraCompressed = -5;
    s.tGraBurst = 1;
    s.checkGraphRates();
    EXPECT_EQ(s.tGraLimit, 5000);
    EXPECT_EQ(s.tGraCompressed, 1000);
    EXPECT_EQ(s.tGraBurst, 1);
    EXPECT_EQ(
        lineSink->toolLines,
        (std::vector<std::string>{"[COMMON]\tmodul.xml\tSDL/SYSTEMDEF/SETTINGS DID 3/\tTG mu\xDF positiv sein\r\n",
                                  "[COMMON]\tmodul.xml\tSDL/SYSTEMDEF/SETTINGS DID 3/\tCG mu\xDF positiv sein\r\n"}));
}

// The value is rounded up to the next multiple of the target alignment: 6 with 4 gives 8, and 8
// with 4 stays 8. A target alignment of 0 or less leaves the value alone, which also keeps a zero
// from being used as a divisor.
TEST_F(SystemSettingsTest, BinaryAlignmentRisesToTheTargetAlignment) {
    struct Case {
        int16_t binaryAlignment;
        int16_t targetAlignment;
        int16_t aligned;
    };
    const std::vector<Case> cases{{3, 2, 4}, {6, 4, 8}, {8, 4, 8}, {1, 1, 1}, {5, 0, 5}, {5, -2, 5}};
    for (const Case& c : cases) {
        languageSettings()->setAlignment(c.targetAlignment);
        systemSettings().binaryAlignment = c.binaryAlignment;
        systemSettings().alignBinaryAlignment();
        EXPECT_EQ(systemSettings().binaryAlignment, c.aligned) << c.binaryAlignment << " " << c.targetAlignment;
    }
    // Has to come after the loop, which still sets the alignment through languageSettings().
    destroyLanguageObjects();

    systemSettings().binaryAlignment = 3;
    systemSettings().alignBinaryAlignment();
    EXPECT_EQ(systemSettings().binaryAlignment, 4) << "without language settings the target aligns to 2";
}

// An index at or past the end gives the same answer as a character that is no digit, so callers
// need no length check of their own.
TEST(DigitAt, AnswersTheDigitOrMinusOne) {
    EXPECT_EQ(digitAt("a7", 1), 7);
    EXPECT_EQ(digitAt("a7", 0), -1);
    EXPECT_EQ(digitAt("a7", 2), -1);
    EXPECT_EQ(digitAt("", 0), -1);
}

} // namespace
