/*
 * Tests charts from their attributes to their pixels: parsing, checks, binding to a module's
 * elements, the settings file, trend points, view controls and drawing. Fixtures build on each
 * other: Charts catches messages, TrendChart adds a run in playback with a block of recorded
 * bytes, and further ones add control windows or several charts in open views. In the trend tests
 * records pass from the channel through rebuildPoints into the chart's buffers, and a drawing
 * turns those into pixels. Clicks and scrolls take the other way, through the control links to the
 * chart's handlers and on to the elements, the system or the view state. Buffers have to be
 * allocated before points are rebuilt by hand.
 */
#include "lumeno/charts/ChartControls.h"
#include "lumeno/charts/ChartControlsWx.h"
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/charts/ChartLegendWx.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/charts/VisMNumDefs.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/VisState.h"
#include "support/ChartElement.h"
#include "support/ChartRecording.h"
#include "support/FakeHost.h"
#include "support/PlugInRunTest.h"
#include "support/TrendFixture.h"
#include "support/VisObjSupport.h"
#include "support/WxSession.h"

#include "platform/Bitmap.h"
#include "platform/ui/WxBitmap.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Color;
using visobjtest::Canvas;

// An element that keeps the zooms the chart gives it.
class ZoomElement : public Element {
public:
    // The overrides below store the zoom index and the offset without limiting them, so a test
    // reads back exactly what the chart handed over.
    explicit ZoomElement(std::string name) : Element(std::move(name), 4, std::make_unique<Assign>(int16_t{1})) {}
    void setYZoomIndex(int index) override { zoomIndex = index; }
    void setYOffset(float offset) override { yOffset = offset; }
    int getYZoomIndex() override { return zoomIndex; }
    double getYOffset() override { return yOffset; }

    int zoomIndex = 0;
    float yOffset = 0.0F;
};

class Charts : public RunTest {
protected:
    // The message box is registered as a plain pointer to a member. The constructor's body runs
    // once `box` exists and the destructor's body before `box` goes, so the registered pointer
    // does not outlive its target.
    Charts() { setRuntimeMessageBox(&box); }
    ~Charts() override { setRuntimeMessageBox(nullptr); }

    // Looks for the text anywhere within a reported line, and in everything reported since
    // toolLines was last cleared. Tests that loop over cases have to clear the lines first, or a
    // report of an earlier case would count for a later one.
    bool reportedText(const std::string& text) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The module takes ownership; the returned pointer is borrowed and ends with the module. The
    // cast back is right because the object was created as a ZoomElement in the same expression.
    ZoomElement* addElement(Modul& modul, const std::string& name) {
        return static_cast<ZoomElement*>(modul.appendElement(std::make_unique<ZoomElement>(name)));
    }

    // A chart of `root` with the elements, bound as a surface's instantiation binds it.
    std::unique_ptr<VisMNum> boundChart(Modul& modul, const std::string& list) {
        // The source chart serves as a template and ends with this call; what remains is its copy,
        // bound to the module. cloneVisObj can give nothing, for instance when an element name is
        // unknown to the module, and the result is then null, so callers test it before use.
        VisMNum source;
        source.setAttr("ElemList", list);
        source.setAttr("Darstellungsart", "VMNHisto1");
        std::unique_ptr<VisObj> copy = cloneVisObj(source, &modul);
        return std::unique_ptr<VisMNum>(static_cast<VisMNum*>(copy.release()));
    }

    RecordingMessageBox box;
};

// --- Attributes -----------------------------------------------------------------------------------------

TEST_F(Charts, ElemListDropsBlanksAndKeepsTenNamesOf149Characters) {
    // The name is 11 characters longer than what is kept, so the third case shows both the cut to
    // 149 and that the name after it is still read. In the first case blanks go even from inside a
    // name: "b b" becomes "bb". Of twelve names the first ten stay, and the list is reported
    // instead of refused.
    const std::string longName(160, 'n');
    struct Case {
        std::string list;
        std::vector<std::string> names;
        std::string report;
    };
    const Case cases[] = {
        {"  a , b b,c  ", {"a", "bb", "c"}, ""},
        {"e1,e2,e3,e4,e5,e6,e7,e8,e9,e10,e11,e12",
         {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10"},
         "more than 10 elements"},
        {longName + ",x", {std::string(149, 'n'), "x"}, "name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        lineSink->toolLines.clear();
        VisMNum chart;
        chart.setAttr("ElemList", c.list);
        EXPECT_EQ(chart.getElementNames(), c.names);
        EXPECT_EQ(chart.getElementCount(), c.names.size());
        if (c.report.empty()) {
            EXPECT_TRUE(lineSink->toolLines.empty());
        } else {
            EXPECT_TRUE(reportedText(c.report));
        }
    }
}

TEST_F(Charts, PositionsTakeTheLeadingNumberAndReportOtherText) {
    struct Case {
        const char* attribute;
        const char* value;
        int32_t expected;
        bool reports;
    };
    // A value with trailing text is used as far as its number goes and reported as well: "35mm"
    // gives 35 and a report. The minus sign belongs to the number, so "-40" is read without one.
    const Case cases[] = {
        {"xpos", "120", 120, false},
        {"xpos", "35mm", 35, true},
        {"ypos", "-40", -40, false},
        {"ypos", "7x", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        lineSink->toolLines.clear();
        VisMNum chart;
        chart.setAttr(c.attribute, c.value);
        EXPECT_EQ(std::string(c.attribute) == "xpos" ? chart.posX : chart.posY, c.expected);
        EXPECT_EQ(reportedText(std::string("VisMNum->") + c.attribute + ": only number"), c.reports);
    }
}

TEST_F(Charts, DefinitionIsFoundByNameAndAnUnknownOneEndsTheImport) {
    VisMNum chart;
    chart.setAttr("Darstellungsart", "VMNSpider1");
    EXPECT_NE(dynamic_cast<VisMNumDefSpider*>(chart.chartDef()), nullptr);
    EXPECT_EQ(chart.getDefinitionName(), "VMNSpider1");
    // This has to be asked before the second chart is set up: the unknown name requests quit code
    // 1 for the whole run, and a known name must not have done so.
    EXPECT_EQ(requestedQuitCode(), std::nullopt);

    VisMNum unknown;
    unknown.setAttr("Darstellungsart", "VMNNowhere");
    EXPECT_EQ(unknown.getDefinition(), nullptr);
    EXPECT_EQ(unknown.getDefinitionName(), "");
    EXPECT_EQ(requestedQuitCode(), 1);
    EXPECT_EQ(formatFatalError(-20, "VMNNowhere"), "undefined VisMNumDef \"VMNNowhere\"");
}

TEST_F(Charts, OptionTextIsParsedAndKept) {
    VisMNum chart;
    // The mode is read as hexadecimal, the others as decimal: MD=A00 gives 0xA00, YS=44 sets the
    // place of the value axis, and SV=300,120 sets width and height in that order. The text itself
    // is kept unchanged beside the parsed values.
    chart.setAttr("Option", "MD=A00 YS=44 SV=300,120");
    EXPECT_EQ(chart.getOptionText(), "MD=A00 YS=44 SV=300,120");
    EXPECT_EQ(chart.modeBits, 0xA00);
    EXPECT_EQ(chart.valueAxisX, 44);
    EXPECT_EQ(chart.sizeWidth, 300);
    EXPECT_EQ(chart.sizeHeight, 120);
}

// --- Checks ----------------------------------------------------------------------------------------------

TEST_F(Charts, CheckReportsMissingOrWrongDefinitionsAndBadOptions) {
    // Each case names the message numbers that check() must report, and the line count makes sure
    // that nothing else is reported. "VNTextWinFonts" is a definition that can be found but does
    // not suit a chart, which is why it gives 67 and not the 4 of a chart without a definition.
    struct Case {
        const char* definition;
        const char* option;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"VMNHisto1", "MD=200", {}},
        {nullptr, "", {4}},
        {"VNTextWinFonts", "", {67}},
        {"VMNSpider1", "SV=(3)", {85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition ? c.definition : "(none)");
        lineSink->toolLines.clear();
        VisMNum chart;
        if (c.definition) {
            chart.setDefinition(findVisDef(c.definition));
            ASSERT_NE(chart.getDefinition(), nullptr);
        }
        chart.setAttr("Option", c.option);
        // Cleared a second time because setting a bad option may itself report something; what is
        // counted below comes from check() alone.
        lineSink->toolLines.clear();
        chart.check();
        EXPECT_EQ(lineSink->toolLines.size(), c.numbers.size());
        for (const int number : c.numbers) {
            // Message 67 names the definition that does not fit, while the others name the chart's
            // class.
            const std::string argument = number == 67 ? std::string(c.definition) : "VisMNum";
            EXPECT_TRUE(reported(number, argument)) << number;
        }
    }
}

// --- Copies and counting -----------------------------------------------------------------------------------

TEST_F(Charts, CopiesBindTheirElementsAndNumberTheChartsOfEachModule) {
    // Both modules have an element "a", so the test can tell whether a chart binds within its own
    // module. Chart numbers also belong to the module: the two charts of the root get 1 and 2, and
    // the chart of "Pump" starts at 1 again.
    Modul root("Root", nullptr);
    ZoomElement* a = addElement(root, "a");
    ZoomElement* b = addElement(root, "b");
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    addElement(*pump, "a");

    // The number of charts is kept for the whole process, so the test compares with the value at
    // its start. Three bound copies add three, and releasing one takes one away.
    const int32_t before = VisMNum::count();
    std::unique_ptr<VisMNum> first = boundChart(root, "a,b");
    std::unique_ptr<VisMNum> second = boundChart(root, "b");
    std::unique_ptr<VisMNum> inPump = boundChart(*pump, "a");
    ASSERT_TRUE(first && second && inPump);
    EXPECT_EQ(VisMNum::count(), before + 3);
    EXPECT_EQ(first->getElement(0), a);
    EXPECT_EQ(first->getElement(1), b);
    EXPECT_EQ(first->getChartNumber(), 1);
    EXPECT_EQ(second->getChartNumber(), 2);
    EXPECT_EQ(inPump->getChartNumber(), 1);
    EXPECT_EQ(first->getDefinitionName(), "VMNHisto1");
    EXPECT_EQ(first->findMNum(), first.get());
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
    inPump.reset();
    EXPECT_EQ(VisMNum::count(), before + 2);
}

TEST_F(Charts, ACopyWithAnUnboundElementEndsTheImportAndIsLeftOut) {
    Modul root("Root", nullptr);
    addElement(root, "a");
    // One unknown name is enough to drop the whole chart, though "a" could be bound. The run is
    // asked to end with code 1, and the message names the element that was not found.
    EXPECT_EQ(boundChart(root, "a,ghost"), nullptr);
    EXPECT_EQ(requestedQuitCode(), 1);
    ASSERT_FALSE(box.shown.empty());
    EXPECT_NE(box.shown.back().find(u"missing Element \"ghost\""), std::u16string::npos);
}

// --- Settings file -----------------------------------------------------------------------------------------

class ChartSettingsFile : public Charts {
protected:
    // The module "Pump" belongs to `root`, and the two elements belong to the module; the fixture
    // keeps borrowed pointers to them. A chart made in a test is released before the fixture, so
    // its elements outlive it.
    ChartSettingsFile() {
        pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
        speed = addElement(*pump, "speed");
        level = addElement(*pump, "level");
    }
    std::string file() const { return dir.read(VisMNum::settingsFileName); }

    Modul root{"Root", nullptr};
    Modul* pump = nullptr;
    ZoomElement* speed = nullptr;
    ZoomElement* level = nullptr;
};

TEST_F(ChartSettingsFile, AnEntryListsEveryChannelInItsFormat) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed,level");
    ASSERT_TRUE(chart);
    // The values stand in the order of the structure: fill colour, curve colour, line style,
    // shown, then a flag that has no place in the text, AutoZoom, Y zoom, time zoom and offset.
    // The fifth value, 0 here, is therefore not to be found in the entry.
    chart->channels[0] = {255, 65280, 2, 1, 0, 1, 3, 7, 0.25F};
    chart->channels[1] = {0, 16711680, 0, 0, 0, 0, 0, 5, 0.0F};
    const std::string key = chart->settingsKey();
    // The key is the module's C name with the chart's number, so a chart finds its entry again
    // only while it keeps its place among the charts of its module. Parts follow in channel order,
    // offsets have ten decimals, and "; " with a line end closes the entry.
    EXPECT_EQ(key, pump->getCName() + "_1");
    EXPECT_EQ(chart->settingsEntry(), key + " : speed(BC=255 FC=65280 LA=2 SK=1 AZ=1 ZY=3 ZX=7 YS=0.2500000000) ,"
                                            "level(BC=0 FC=16711680 LA=0 SK=0 AZ=0 ZY=0 ZX=5 YS=0.0000000000) ,; \n");
}

TEST_F(ChartSettingsFile, SavingReplacesTheChartsEntryAndKeepsTheOthers) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed,level");
    ASSERT_TRUE(chart);
    const std::string key = chart->settingsKey();
    // Entries of other charts, one whose key begins with this chart's key.
    const std::string others = "Other_1 : x(BC=1 FC=2 LA=0 SK=1 AZ=0 ZY=0 ZX=5 YS=0.0000000000) ,; \n" + key +
                               "0 : y(BC=1 FC=2 LA=0 SK=1 AZ=0 ZY=0 ZX=5 YS=0.0000000000) ,; \n";
    dir.write(VisMNum::settingsFileName, others);

    // Saving twice with different line styles must leave one entry, the newer one, placed after
    // the others, whose text stays byte for byte the same.
    chart->channels[0].lineStyle = 3;
    ASSERT_TRUE(chart->saveSettings(dir.path()));
    chart->channels[0].lineStyle = 4;
    ASSERT_TRUE(chart->saveSettings(dir.path()));
    EXPECT_EQ(file(), others + chart->settingsEntry());

    // A chart without elements has nothing to store: saving it succeeds and leaves the file as it
    // is.
    VisMNum empty;
    ASSERT_TRUE(empty.bindToInstance(pump));
    ASSERT_TRUE(empty.saveSettings(dir.path()));
    EXPECT_EQ(file(), others + chart->settingsEntry());
}

TEST_F(ChartSettingsFile, AnEntrySavedAfterAnUnendedLineIsFoundAgain) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed");
    ASSERT_TRUE(chart);
    // The file ends in the middle of a line. Without a line end put before the new entry, the key
    // would not stand at the start of a line and the entry could not be found when loading.
    dir.write(VisMNum::settingsFileName, "Other_1 : x(BC=1) ,");
    chart->channels[0].lineStyle = 3;
    ASSERT_TRUE(chart->saveSettings(dir.path()));
    EXPECT_EQ(file(), "Other_1 : x(BC=1) ,\n" + chart->settingsEntry());
    // The style is reset in memory first, so the 3 seen after loading can only have come from the
    // file.
    chart->channels[0].lineStyle = 0;
    chart->loadSettings(dir.path());
    EXPECT_EQ(chart->channels[0].lineStyle, 3);
}

TEST_F(ChartSettingsFile, SavingDropsEveryEarlierEntryOfTheChart) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed");
    ASSERT_TRUE(chart);
    const std::string key = chart->settingsKey();
    // Two entries with the same key are both removed before the new one is written; if one were
    // left, loading might find the outdated settings first.
    dir.write(VisMNum::settingsFileName, key + " : speed(LA=1) ,; \n" + key + " : speed(LA=2) ,; \n");
    chart->channels[0].lineStyle = 3;
    ASSERT_TRUE(chart->saveSettings(dir.path()));
    EXPECT_EQ(file(), chart->settingsEntry());
}

TEST_F(ChartSettingsFile, AFileThatCannotBeReadIsLeftAsItWas) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed");
    ASSERT_TRUE(chart);
    // A directory with the file's name exists but cannot be read as a file. Saving has to report
    // failure and must not put a new file in its place, since that would lose whatever was there.
    std::filesystem::create_directory(dir / VisMNum::settingsFileName);
    EXPECT_FALSE(chart->saveSettings(dir.path()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / VisMNum::settingsFileName));
}

// Parts are matched by position and by name together: the part at a channel's place counts only if
// it carries that channel's name. In the second case both names occur, but in the wrong order, so
// nothing is loaded.
TEST_F(ChartSettingsFile, LoadingTakesPartsOfTheSameNameAndDefaultsTheRest) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed,level");
    ASSERT_TRUE(chart);
    const int32_t background = chart->bkColor;
    const int32_t second = chart->colorTable[1];
    struct Case {
        std::string parts;
        bool speedLoaded;
        ChartChannelSettings speed;
    };
    const Case cases[] = {
        {"speed(BC=5 FC=6 LA=1 SK=0 AZ=7 ZY=4 ZX=9 YS=0.5000000000) ,other(BC=1) ,",
         true,
         {5, 6, 1, 0, 1, 1, 4, 9, 0.5F}},
        {"level(BC=5 FC=6) ,speed(BC=5) ,", false, {}},
        {"speed(broken) ,", true, {0, 0, 0, 1, 1, 0, 0, 0, 0.0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        dir.write(VisMNum::settingsFileName, chart->settingsKey() + " : " + c.parts + "; \n");
        // The same chart loads in all three cases, so loading must also undo an earlier result:
        // the second case expects the default colours although the first has set 5 and 6.
        chart->loadSettings(dir.path());
        const ChartChannelSettings& s = chart->channels[0];
        EXPECT_EQ(s.loaded, c.speedLoaded ? 1 : 0);
        if (c.speedLoaded) {
            EXPECT_EQ(s.fillColor, c.speed.fillColor);
            EXPECT_EQ(s.curveColor, c.speed.curveColor);
            EXPECT_EQ(s.lineStyle, c.speed.lineStyle);
            EXPECT_EQ(s.show, c.speed.show);
            EXPECT_EQ(s.autoZoom, c.speed.autoZoom);
            EXPECT_EQ(s.yZoomIndex, c.speed.yZoomIndex);
            EXPECT_EQ(s.timeZoomLevel, c.speed.timeZoomLevel);
            EXPECT_FLOAT_EQ(s.yOffset, c.speed.yOffset);
        } else {
            EXPECT_EQ(s.fillColor, background);
            EXPECT_EQ(s.curveColor, chart->colorTable[0]);
        }
        EXPECT_EQ(chart->channels[1].loaded, 0);
        EXPECT_EQ(chart->channels[1].fillColor, background);
        EXPECT_EQ(chart->channels[1].curveColor, second);
    }
}

TEST_F(ChartSettingsFile, SavedZoomIsRestoredOncePerRun) {
    // The time zoom belongs to the run's system and not to a chart, so a system has to exist
    // before a saved zoom can be restored.
    runModel().system = std::make_unique<PlugInSystem>(u"System");
    PlugInSystem& system = *runModel().system;
    std::unique_ptr<VisMNum> first = boundChart(*pump, "speed,level");
    std::unique_ptr<VisMNum> second = boundChart(*pump, "level");
    ASSERT_TRUE(first && second);
    dir.write(VisMNum::settingsFileName, first->settingsKey() + " : speed(ZY=2 ZX=8 YS=0.5) ,level(ZY=3 ZX=4) ,; \n" +
                                             second->settingsKey() + " : level(ZY=6 ZX=2 YS=0.25) ,; \n");
    first->loadSettings(dir.path());
    second->loadSettings(dir.path());

    // The first chart hands over the saved zoom of "speed" and the time zoom 8. "level" stays at 0
    // although its part holds ZY=3.
    first->restoreSavedZoomOnce();
    EXPECT_EQ(speed->zoomIndex, 2);
    EXPECT_FLOAT_EQ(speed->yOffset, 0.5F);
    EXPECT_EQ(level->zoomIndex, 0);
    EXPECT_EQ(system.getZoomLevel(), 8);

    // The second chart has saved values of its own, Y zoom 6 and time zoom 2, but comes too late:
    // restoring happens once for the run, not once for a chart. Otherwise opening another chart
    // would overwrite a zoom in use.
    second->restoreSavedZoomOnce();
    first->restoreSavedZoomOnce();
    EXPECT_EQ(level->zoomIndex, 0);
    EXPECT_EQ(system.getZoomLevel(), 8);
}

// --- Trend chart ---------------------------------------------------------------------------------------

constexpr int32_t testDate = 2024 << 16 | 3 << 8 | 5;
// Ten hours in milliseconds: 10 * 3,600,000.
constexpr int32_t tenOClock = 36'000'000;

// The offset is in milliseconds from ten o'clock, and the packing takes the time before the date.
// For example stampAt(9'500) is 10:00:09.5 on the test date.
int64_t stampAt(int32_t offset) {
    return packed2int64(tenOClock + offset, testDate);
}

using charttest::ChartElement;

using charttest::BlockChannel;
using charttest::putLittle;

class TrendChart : public Charts {
protected:
    // The elements' ids and sizes are listed in the host to match the members below: id 1 with 4
    // bytes, ids 2 and 3 with 1 byte. These sizes also decide how a record is cut up. "level" has
    // to be a float, because the records hold a float for it.
    TrendChart() {
        listElements(host);
        number.floatType = true;
        systemSettings().tGraLimit = 1000;
        system = makeSystem();
        setUp(chart);
    }

    // Takes the host as an argument because a test that opens a run of its own needs the same list
    // on another host.
    static void listElements(FakeHost& listing) {
        listing.listElement(1, 4);
        listing.listElement(2, 1);
        listing.listElement(3, 1);
    }

    // The current run's system in playback of ten seconds, the cursor at 9.5 s.
    PlugInSystem* makeSystem() {
        // The run model owns the system. Making another one for the same run model ends the one
        // before, so an earlier pointer must not be used afterwards. The view covers the whole
        // graph of ten seconds, which puts the cursor at 0.95 of the time axis.
        runModel().system = std::make_unique<PlugInSystem>(u"System");
        PlugInSystem* made = runModel().system.get();
        made->lateInit(&channel);
        made->setRunMode(2);
        made->setGraphStart(stampAt(0));
        made->setGraphEnd(stampAt(10'000));
        made->setViewStart(stampAt(0), true);
        made->setViewWidth(10'000);
        made->setCursorTime(stampAt(9'500));
        return made;
    }

    // The chart's origin is the pixel (80, 200), as y is negated on the way to the canvas. The
    // value axis lies 30 to the right of it, so the time axis is 270 pixels long and a second
    // takes 27 of them.
    void setUp(VisMNum& trend) {
        trend.setDefinition(findVisDef("VMNHisto1"));
        trend.setElements({"level", "valve", "note"}, {&number, &binary, &text});
        trend.sizeWidth = 300;
        trend.sizeHeight = 100;
        trend.bkColor = 0x400000;
        trend.posX = 80;
        trend.posY = -200;
    }

    // One record: its time, then the float, the binary byte and the text byte.
    void addRecord(int32_t offset, float value, uint8_t state, uint8_t textByte) {
        // The bytes follow the order in which the ids are read, 1, 2 and 3, behind the time, which
        // is stored with the date first. A record has 4 + 4 + 4 + 1 + 1 = 14 bytes. The block's
        // count has to grow with the bytes, since the reader uses both.
        std::vector<uint8_t>& b = channel.block.bytes;
        const int32_t date = testDate;
        const int32_t milliseconds = tenOClock + offset;
        putLittle(b, &date, 4);
        putLittle(b, &milliseconds, 4);
        putLittle(b, &value, 4);
        b.push_back(state);
        b.push_back(textByte);
        ++channel.block.count;
    }

    // The fixture recording: points every second, no value at 2 s, a gap between 5 s and 7.5 s.
    void addFixtureRecords() {
        for (const charttest::TrendRecord& record : charttest::trendRecords()) {
            addRecord(record.offset, record.level, record.valve, record.note);
        }
    }

    FakeHost host;
    BlockChannel channel;
    PlugInSystem* system = nullptr;
    ChartElement number{"level", 1, 4, 1};
    ChartElement binary{"valve", 2, 1, 2};
    ChartElement text{"note", 3, 1, 3};
    // Declared last and so destroyed first, while the elements it points to still exist.
    VisMNum chart;
};

TEST_F(TrendChart, RebuildReadsValuesGapsAndNoValuePoints) {
    addFixtureRecords();
    // The buffers have to exist before the definition fills them. After the rebuild the chart also
    // remembers the times of its first and last point and the width of the view, which tell a
    // later drawing what it already holds.
    chart.allocateBuffers();
    auto* histo = static_cast<VisMNumDefHisto*>(chart.chartDef());
    histo->rebuildPoints(&chart);
    EXPECT_EQ(channel.readIds, (std::vector<int>{1, 2, 3}));
    charttest::expectTrendPoints(chart);
    EXPECT_EQ(chart.firstPointTime, stampAt(0));
    EXPECT_EQ(chart.lastPointTime, stampAt(9'500));
    EXPECT_EQ(chart.lastViewWidth, 10'000);
}

// While recording, the run counts its points since its window last moved, which a zoom does not
// reset; the chart rebuilt for the wider window holds the points recorded so far, and the new point
// follows them. The slots beyond them hold points of the narrower window, whose places now stand
// for times not yet recorded: none of them is drawn.
TEST_F(TrendChart, ANewPointAfterAZoomFollowsTheRebuiltPointsAndNoneLiesAheadOfTheCursor) {
    addFixtureRecords();
    chart.allocateBuffers();
    auto* histo = static_cast<VisMNumDefHisto*>(chart.chartDef());
    // Points of the window before the zoom, in the slots the rebuilt chart does not use.
    for (std::size_t k = 0; k < 60; ++k) {
        // These slots get times close to the right edge. If the chart used one of them after the
        // zoom, a point would appear at 0.99, ahead of the cursor at 0.98.
        chart.times[k] = 0.99F;
        chart.values[0][k] = 0.9F;
    }
    histo->rebuildPoints(&chart);
    ASSERT_EQ(chart.pointCount, 9);
    // The run has counted 40 points while the chart holds 9. The new point has to go into slot 9,
    // right behind the rebuilt ones; with the run's count as the index, the slots from 9 to 39
    // would be taken for points.
    system->setPointCount(40);
    system->setCursorTime(stampAt(9'800));
    histo->appendNewPoint(&chart);

    ASSERT_EQ(chart.pointCount, 10);
    EXPECT_FLOAT_EQ(chart.times[9], 0.98F);
    for (int32_t k = 0; k < chart.pointCount; ++k) {
        const float x = chart.times[static_cast<std::size_t>(k)];
        // A stored time of 10 or more is a time with 10 added as a mark, so it is taken off before
        // the comparison: 10.75 stands for 0.75.
        EXPECT_LE(x >= 10.0F ? x - 10.0F : x, 0.98F) << "point " << k << " lies ahead of the cursor";
    }
}

TEST_F(TrendChart, ABlockShorterThanItsCountIsReadOnlyAsFarAsItGoes) {
    addFixtureRecords();
    // The count claims 500 records, but the bytes hold nine, the last of them 3 bytes short of its
    // 14. Reading has to stop at the end of the bytes and drop the incomplete record, which leaves
    // eight points.
    channel.block.count = 500;
    channel.block.bytes.resize(channel.block.bytes.size() - 3);
    chart.allocateBuffers();
    static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);
    EXPECT_EQ(chart.pointCount, 8);
}

TEST_F(TrendChart, NoRecordsOrAZeroViewWidthLeaveNoPoints) {
    struct Case {
        bool records;
        int64_t viewWidth;
    };
    // The first case has no records, the second has records but a view of width 0, which gives no
    // scale to place them on. The point count is set to 3 beforehand to prove that the rebuild
    // resets it, and the last point's time still moves to the cursor.
    for (const Case c : {Case{false, 10'000}, Case{true, 0}}) {
        channel.block = {};
        if (c.records) {
            addFixtureRecords();
        }
        system->setViewWidth(c.viewWidth);
        chart.allocateBuffers();
        chart.pointCount = 3;
        static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);
        EXPECT_EQ(chart.pointCount, 0);
        EXPECT_EQ(chart.lastPointTime, system->getCursorTime());
    }
}

TEST_F(TrendChart, AHostWithoutIdListsLeavesNoPoints) {
    addFixtureRecords();
    // Without a list of ids there is nothing to ask the recording for: the points are dropped and
    // no read is attempted.
    host.withIdLists = false;
    chart.allocateBuffers();
    chart.pointCount = 3;
    static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);
    EXPECT_EQ(chart.pointCount, 0);
    EXPECT_TRUE(channel.readIds.empty());
}

// The buffers hold one float for each point, and the kinds of elements use separate ranges. A
// number is scaled, so 70 becomes 0.7, and 5 marks the absence of a value. A binary state gets 10
// added, so 3 becomes 13, with 50 for the byte 255. A text gives 100 for a zero byte and 200 for
// another one.
TEST_F(TrendChart, PointValuesByKindAndByteSize) {
    ChartElement byte{"b", 1, 1, 9};
    ChartElement word{"w", 1, 2, 9};
    ChartElement dword{"d", 1, 4, 9};
    ChartElement real{"r", 1, 8, 9};
    const auto bytesOf = [](const auto value) {
        std::vector<uint8_t> out;
        putLittle(out, &value, sizeof value);
        return out;
    };
    struct Case {
        Element* element;
        std::vector<uint8_t> bytes;
        float expected;
    };
    const Case cases[] = {
        {&byte, {200}, 2.0F},
        {&word, bytesOf(int16_t{-50}), -0.5F},
        {&dword, bytesOf(int32_t{70}), 0.7F},
        {&real, bytesOf(25.0), 0.25F},
        {&real, bytesOf(noFloatValue), 5.0F},
        {&word, {1}, 5.0F},
        {&binary, {3}, 13.0F},
        {&binary, {255}, 50.0F},
        {&text, {0}, 100.0F},
        {&text, {'a'}, 200.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element->getName());
        EXPECT_FLOAT_EQ(VisMNumDefHisto::pointValue(*c.element, c.bytes), c.expected);
    }
}

TEST_F(TrendChart, SpanLabelsAndCompressedSteps) {
    struct Label {
        int64_t width;
        const char* text;
    };
    // The widths lie on both sides of the unit changes. Fractions are cut off, not rounded: 59'999
    // ms is still 59 sec, and one millisecond more makes it 1 min. The trailing blanks belong to
    // the expected text.
    const Label labels[] = {
        {59'999, "t = 59 sec     "},   {60'000, "t = 1 min     "},     {3'599'999, "t = 59 min     "},
        {3'600'000, "t = 1 h       "}, {86'400'000, "t = 1 d       "},
    };
    for (const Label& l : labels) {
        EXPECT_EQ(VisMNumDefHisto::spanLabel(l.width), l.text);
    }
    // 13'000 is a little more than twice 6'020 and needs step 3, whereas exactly 6'020 still gets
    // by with step 1.
    EXPECT_EQ(VisMNumDefHisto::compressedStep(13'000), 3);
    EXPECT_EQ(VisMNumDefHisto::compressedStep(6'020), 1);
}

TEST_F(TrendChart, ClickAtThePlotsLeftEdgeMovesTheCursorToTheGraphStart) {
    struct Case {
        int32_t x;
        double position;
    };
    // The position is the click's share of the time axis, which runs from 30 to 300 within the
    // chart. A click at 165 gives (165 - 30) / 270 = 0.5.
    for (const Case c : {Case{80 + 30, 0.0}, Case{80 + 300, 1.0}, Case{80 + 165, 0.5}}) {
        testView.state.chartCursorSource = 0;
        EXPECT_EQ(chart.chartDef()->onClick(testView.state, &chart, c.x, 0, 1), 1);
        EXPECT_DOUBLE_EQ(testView.state.chartCursorPosition, c.position);
        EXPECT_EQ(testView.state.chartCursorSource, 1);
    }
    // Now the time axis has no length, so a share of it would be a division by zero. The cursor
    // has to go to 0.0, and the 0.5 left by the last case shows that it is really set.
    chart.sizeWidth = chart.valueAxisX;
    EXPECT_EQ(chart.chartDef()->onClick(testView.state, &chart, 500, 0, 1), 1);
    EXPECT_DOUBLE_EQ(testView.state.chartCursorPosition, 0.0);
}

TEST_F(TrendChart, YZoomStopsAtItsEnds) {
    struct Case {
        int from;
        bool zoomIn;
        int expected;
    };
    // The Y zoom runs from 0 to 12. A step beyond either end changes nothing, and within them a
    // click moves it by one. The handlers act on the selected channel, here the first.
    const Case cases[] = {{12, true, 12}, {0, false, 0}, {3, true, 4}, {3, false, 2}};
    for (const Case& c : cases) {
        number.zoomIndex = c.from;
        c.zoomIn ? chart.onYZoomIn() : chart.onYZoomOut();
        EXPECT_EQ(number.zoomIndex, c.expected) << c.from;
    }
}

TEST_F(TrendChart, HandlersDuringADrawingRunAfterIt) {
    number.zoomIndex = 3;
    // A handler called while a drawing is under way is put off: the zoom stays at 3 and changes
    // when the drawing ends. A drawing that saw its zoom change halfway would mix two scales.
    system->beginChartDrawing();
    chart.onYZoomIn();
    EXPECT_EQ(number.zoomIndex, 3);
    system->endChartDrawing();
    EXPECT_EQ(number.zoomIndex, 4);
}

TEST_F(TrendChart, TimeControlsFollowTheOptionsAndAnEmptyGraphShowsAFullThumb) {
    Canvas canvas(440, 260);
    struct Case {
        int32_t bits;
        bool timeControls;
    };
    for (const Case c : {Case{0x0200, true}, Case{0, false}}) {
        VisMNum probe;
        probe.setDefinition(findVisDef("VMNHisto1"));
        probe.setElements({"level"}, {&number});
        probe.sizeWidth = 300;
        probe.sizeHeight = 100;
        probe.modeBits = c.bits;
        // Start and end of the graph fall together, so there is no span to compute a share of. The
        // thumb then fills the bar, page 1000 at position 0, and it does so even where the time
        // controls are not shown.
        system->setGraphEnd(stampAt(0));
        probe.drawStatic(testView.on(canvas.dc));
        EXPECT_TRUE(probe.controls.created);
        EXPECT_EQ(probe.controls.timeControls, c.timeControls);
        EXPECT_EQ(probe.controls.horizontalShown, c.timeControls);
        EXPECT_EQ(probe.controls.horizontal.page, 1000);
        EXPECT_EQ(probe.controls.horizontal.position, 0);
    }
}

TEST_F(TrendChart, LegendRowsLowerThePlot) {
    chart.setElements({"alpha", "beta", "gamma", "delta", "epsilon"}, {});
    chart.sizeHeight = 200;
    // Starting takes 26 * 2 = 52 off the height and leaves 148. The second start must not take it
    // off again, because a surface opened in several views starts its charts each time.
    chart.startChart();
    EXPECT_EQ(chart.sizeHeight, 200 - 26 * 2);
    chart.startChart();
    EXPECT_EQ(chart.sizeHeight, 200 - 26 * 2);
}

// The pixel of the chart's point (x, y).
struct ChartPixel {
    int x;
    int y;
};
// Chart points count y upwards from the origin and pixels count it downwards, hence the minus sign
// around the sum. For an origin of (80, -200) the point (30, 70) becomes the pixel (110, 130).
ChartPixel pixelOf(const VisMNum& chart, double x, double y) {
    return {chart.posX + static_cast<int>(std::lround(x)), -(chart.posY + static_cast<int>(std::lround(y)))};
}
// The pixel of a plot point at fraction `f` of the time axis.
ChartPixel plotPixel(const VisMNum& chart, double f, double y) {
    // The fraction refers to the length between the value axis and the right end, not to the whole
    // width. For width 300 and an axis at 30, 0.5 gives 30 + 135 = 165.
    return pixelOf(chart, chart.valueAxisX + f * (chart.sizeWidth - chart.valueAxisX), y);
}

TEST_F(TrendChart, CompressedPlaybackThinsTheRecordsBySteps) {
    systemSettings().compressedMode = 1;
    systemSettings().tGraCompressed = 1;
    struct Case {
        int64_t viewWidth;
        int32_t step;
    };
    for (const Case c : {Case{13'000, 3}, Case{6'000, 1}}) {
        // The channel keeps its reads, so the list is emptied to make the one read below belong to
        // this case. No records are needed, as the test looks at the request alone: its count
        // stays 6'020, and the step grows with the width of the view.
        channel.indexReads.clear();
        system->setViewWidth(c.viewWidth);
        chart.allocateBuffers();
        static_cast<VisMNumDefHisto*>(chart.chartDef())->rebuildPoints(&chart);
        ASSERT_EQ(channel.indexReads.size(), 1U);
        EXPECT_EQ(channel.indexReads[0], (std::pair<int32_t, int32_t>{6020, c.step}));
    }
}

TEST_F(TrendChart, ScrollAndZoomHandlers) {
    ChartElement other{"other", 1, 4, 4};
    // "other" replaces the text element so that two elements of the same type stand beside one of
    // another type. The zoom of the selected "level" carries its index and its offset over to
    // "other", and the binary channel stays untouched.
    chart.setElements({"level", "valve", "other"}, {&number, &binary, &other});
    systemSettings().zaOption = 1;
    number.yOffset = 0.25F;
    chart.onYZoomIn();
    EXPECT_EQ(number.zoomIndex, 1);
    EXPECT_EQ(other.zoomIndex, 1) << "ZA=1 couples elements of the same type";
    EXPECT_FLOAT_EQ(other.yOffset, 0.25F);
    EXPECT_EQ(binary.zoomIndex, 0);

    // The bar runs from top to bottom and the offset upwards, so a smaller position gives a larger
    // offset: moving the thumb from 250 to 100 raises the offset from 0.25 to 0.4.
    chart.onValueScroll(static_cast<int16_t>(ScrollCode::ThumbPosition), 250);
    EXPECT_FLOAT_EQ(number.yOffset, 0.25F);
    chart.onValueScroll(static_cast<int16_t>(ScrollCode::ThumbPosition), 100);
    EXPECT_FLOAT_EQ(number.yOffset, 0.4F);

    chart.selectedChannel = 1;
    // A binary channel scrolls in whole states. A page up takes the page of 3 off position 5 and
    // leaves 2, and the end of scrolling then hands the element the offset -5.
    chart.controls.vertical.maximum = 9;
    chart.controls.vertical.page = 3;
    chart.controls.vertical.position = 5;
    chart.onValueScroll(static_cast<int16_t>(ScrollCode::PageUp), 0);
    EXPECT_EQ(chart.controls.vertical.position, 2);
    chart.onValueScroll(static_cast<int16_t>(ScrollCode::EndScroll), 0);
    EXPECT_FLOAT_EQ(binary.yOffset, -5.0F);

    // Position 400 of 1000 puts the cursor at 0.4. The view also notes the number of the bar that
    // moved it, and the system is told to update everything, because the cursor concerns more than
    // this chart.
    testView.state.chartCursorSource = -1;
    chart.onTimeScroll(testView.state, 400);
    EXPECT_DOUBLE_EQ(testView.state.chartCursorPosition, 0.4);
    EXPECT_EQ(testView.state.chartCursorSource, chart.controls.horizontalBar.number());
    EXPECT_TRUE(system->isUpdateAll());

    // Zooming in on the time lowers the level, here from 5 to 4, and the view's width must follow
    // to the span of the new level.
    system->setZoomLevel(5);
    chart.onTimeZoomIn();
    EXPECT_EQ(system->getZoomLevel(), 4);
    EXPECT_EQ(system->getViewWidth(), system->getZoomSpan());
}

TEST_F(TrendChart, AutoZoomFollowsTheBufferedValues) {
    chart.allocateBuffers();
    chart.channels[0].autoZoom = 1;
    struct Case {
        float highest;
        int from;
        int expected;
    };
    // With a highest value of 0.3 the zoom steps in from 0 to 1 and then stays; with 0.6 it steps
    // back to 0. Starting from both levels shows that the step settles instead of swinging between
    // the two.
    const Case cases[] = {{0.3F, 0, 1}, {0.3F, 1, 1}, {0.6F, 1, 0}, {0.6F, 0, 0}};
    for (const Case& c : cases) {
        chart.pointCount = 3;
        chart.values[0][0] = 0.1F;
        chart.values[0][1] = c.highest;
        // The newest point does not count.
        chart.values[0][2] = 0.99F;
        number.zoomIndex = c.from;
        chart.autoYZoomStep();
        EXPECT_EQ(number.zoomIndex, c.expected) << c.highest << " from " << c.from;
    }
}

TEST_F(TrendChart, HidingForcesARebuildAndANewThumb) {
    Canvas canvas(440, 260);
    chart.modeBits = 0x0600;
    chart.drawStatic(testView.on(canvas.dc));
    // Both flags are cleared after the drawing, so the values checked below come from the hiding.
    // While hidden the chart misses points and scrolling, which is why it has to read its points
    // again and place the thumb anew.
    chart.rebuild = 0;
    chart.repositionThumb = 0;
    chart.setVisible(0);
    EXPECT_EQ(chart.rebuild, 1);
    EXPECT_EQ(chart.repositionThumb, 1);
    EXPECT_FALSE(chart.controls.horizontalShown);
    EXPECT_FALSE(chart.controls.yZoomShown);
    chart.setVisible(1);
    EXPECT_TRUE(chart.controls.horizontalShown);
    EXPECT_TRUE(chart.controls.yZoomShown);
}

TEST_F(TrendChart, TheDocumentationPictureHasNoCursorAndNoControls) {
    addFixtureRecords();
    const Color axis = 0xFFFFFF - 0x400000;
    for (const bool documentation : {false, true}) {
        // Each case gets its own run, host, system and chart, so the export flag set for the
        // second one does not act on anything made for the first.
        CaseRun caseRun(lineSink);
        if (documentation) {
            setModeFlag(MODE_EXPORT_HTML);
        }
        FakeHost caseHost;
        listElements(caseHost);
        makeSystem();
        VisMNum probe;
        setUp(probe);
        probe.modeBits = 0x0200;
        Canvas canvas(440, 260);
        probe.drawStatic(testView.on(canvas.dc));
        // The cursor stands at 9.5 s of ten, thus at 0.95 of the time axis. Its colour is the
        // inverse of the background, as for the frame. The frame is checked in both cases, so a
        // picture without a cursor is not simply an empty one.
        const ChartPixel cursor = plotPixel(probe, 0.95, 60);
        EXPECT_EQ(canvas.at(cursor.x, cursor.y) == axis, !documentation);
        EXPECT_EQ(probe.controls.created, !documentation);
        const ChartPixel frame = pixelOf(probe, -47, 60);
        EXPECT_EQ(canvas.at(frame.x, frame.y), axis);
    }
}

// --- Controls on a view ------------------------------------------------------------------------------------

// What the view made for one of a chart's controls, and what the chart asked of it since.
class FakeControlWindow : public ScrollBarWindow {
    // Set while the link is alive. Whichever side goes first tells the other: detachLink clears
    // the pointer when the link goes, and the destructor informs the link when the window goes.
    // Without either step the survivor would call into a destroyed object.
    ChartControlLink* link_;

public:
    FakeControlWindow(ChartControlLink& link, int32_t controlId, const platform::Rect& place)
        : link_(&link), id(controlId), rect(place) {}
    // As a real window, it tells its link when it goes first.
    ~FakeControlWindow() override {
        if (link_) {
            link_->windowDestroyed();
        }
    }
    void showWindow(bool show) override { shown = show; }
    void place(const platform::Rect& r) override {
        rect = r;
        ++moves;
    }
    void detachLink() override { link_ = nullptr; }
    // Keeps the whole series of states, so a test can look at the latest one and also see whether
    // the position was sent or left to the operator.
    void setBar(const ScrollBarState& bar, bool withPosition) override { bars.push_back({bar, withPosition}); }

    struct Bar {
        ScrollBarState state;
        bool withPosition;
    };
    int32_t id;
    platform::Rect rect;
    std::optional<ChartPicture> picture;
    bool vertical = false;
    bool shown = true;
    int moves = 0;
    std::vector<Bar> bars;
};

class FakeControlHost : public ChartControlHost {
public:
    // The host keeps the windows, and the chart gets borrowed pointers. Nothing is taken out of
    // the list, so its size counts the windows ever created; tests use that to prove that a later
    // drawing creates none.
    ChartControlWindow* createBitmapButton(BmBtnLink& link, int32_t id, const platform::Rect& rect,
                                           ChartPicture picture) override {
        windows.push_back(std::make_unique<FakeControlWindow>(link, id, rect));
        windows.back()->picture = picture;
        return windows.back().get();
    }
    ScrollBarWindow* createScrollBar(ScBarLink& link, int32_t id, const platform::Rect& rect, bool vertical) override {
        windows.push_back(std::make_unique<FakeControlWindow>(link, id, rect));
        windows.back()->vertical = vertical;
        return windows.back().get();
    }
    // Gives null when the chart has not asked for a window with this id, so the result has to be
    // tested before use.
    FakeControlWindow* byId(int32_t id) const {
        for (const auto& window : windows) {
            if (window->id == id) {
                return window.get();
            }
        }
        return nullptr;
    }
    std::vector<std::unique_ptr<FakeControlWindow>> windows;
};

constexpr int32_t horizontalBarId = 12, verticalBarId = 13, yZoomInId = 314, yZoomOutId = 315, timeZoomInId = 316,
                  timeZoomOutId = 317, infoId = 318;

class TrendChartControls : public TrendChart {
protected:
    // The view's windows belong to this derived fixture and so go before the chart of the base
    // fixture. That is the case in which the windows have to tell their links that they are gone.
    TrendChartControls() { testView.state.chartControls = &view; }

    // Draws the chart with its time and value controls on the view.
    void drawWithControls() {
        chart.modeBits = 0x0600;
        chart.drawStatic(testView.on(canvas.dc));
    }
    Canvas canvas{440, 260};
    FakeControlHost view;
};

TEST_F(TrendChartControls, TheViewMakesTheControlsOfTheOptionsAndALaterDrawingMovesThem) {
    struct Case {
        int32_t bits;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {0, {infoId}},
        {0x0200, {horizontalBarId, timeZoomInId, timeZoomOutId, infoId}},
        {0x0400, {verticalBarId, yZoomInId, yZoomOutId, infoId}},
        {0x0600, {horizontalBarId, timeZoomInId, timeZoomOutId, verticalBarId, yZoomInId, yZoomOutId, infoId}},
    };
    const std::map<int32_t, ChartPicture> pictures{
        {yZoomInId, ChartPicture::ZoomPlus},   {timeZoomInId, ChartPicture::ZoomPlus},
        {yZoomOutId, ChartPicture::ZoomMinus}, {timeZoomOutId, ChartPicture::ZoomMinus},
        {infoId, ChartPicture::Info},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Declared before the chart, so here the chart goes first and detaches its links while the
        // windows still exist.
        FakeControlHost host;
        testView.state.chartControls = &host;
        VisMNum probe;
        setUp(probe);
        probe.modeBits = c.bits;
        probe.drawStatic(testView.on(canvas.dc));
        // The places come from the same function that the chart's layout is expected to follow, in
        // the same order, so the window at index k is compared with the place at index k.
        const std::vector<ChartControlPlace> places =
            chartControlPlaces({-probe.posX, -probe.posY}, probe.sizeWidth, probe.sizeHeight, c.bits);
        ASSERT_EQ(host.windows.size(), c.ids.size());
        ASSERT_EQ(places.size(), c.ids.size());
        for (std::size_t k = 0; k < c.ids.size(); ++k) {
            const FakeControlWindow& window = *host.windows[k];
            EXPECT_EQ(window.id, c.ids[k]);
            EXPECT_EQ(window.rect, places[k].rect) << window.id;
            const auto picture = pictures.find(window.id);
            EXPECT_EQ(window.picture, picture == pictures.end() ? std::nullopt : std::optional(picture->second))
                << window.id;
            EXPECT_EQ(window.vertical, window.id == verticalBarId) << window.id;
        }

        // Adding 10 to posX moves the windows 10 to the right. Taking 5 off posY moves them 5
        // down, because y is negated for pixels. One move for each window shows that creation
        // already used the right place and the second drawing placed it once.
        probe.posX += 10;
        probe.posY -= 5;
        probe.drawStatic(testView.on(canvas.dc));
        ASSERT_EQ(host.windows.size(), c.ids.size());
        for (std::size_t k = 0; k < c.ids.size(); ++k) {
            const platform::Rect& r = places[k].rect;
            EXPECT_EQ(host.windows[k]->rect, (platform::Rect{r.left + 10, r.top + 5, r.right + 10, r.bottom + 5}))
                << c.ids[k];
            EXPECT_EQ(host.windows[k]->moves, 1) << c.ids[k];
        }
    }
}

TEST_F(TrendChartControls, ClicksOnTheControlsRunTheChartsHandlers) {
    drawWithControls();
    number.zoomIndex = 3;
    system->setZoomLevel(5);
    testView.state.chartCursorSource = 0;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> done;
        bool changesState = true;
    };
    const auto keep = [](const ScrollBarState&) {};
    // The cases run in order on the same chart and build on each other: the Y zoom goes from 3 to
    // 4 and back, the time zoom from 5 to 4 and back. Another order would start from other values.
    const Case cases[] = {
        {"Y zoom in", [&] { chart.controls.yZoomIn.click(); }, [&] { return number.zoomIndex == 4; }},
        {"Y zoom out", [&] { chart.controls.yZoomOut.click(); }, [&] { return number.zoomIndex == 3; }},
        {"time zoom in", [&] { chart.controls.timeZoomIn.click(); }, [&] { return system->getZoomLevel() == 4; }},
        {"time zoom out", [&] { chart.controls.timeZoomOut.click(); }, [&] { return system->getZoomLevel() == 5; }},
        // Zoom index 3 gives a page of 100.
        {"value scroll",
         [&] {
             chart.controls.verticalBar.verticalScroll(
                 {0, 999, 100, 500, 0}, static_cast<int16_t>(ScrollCode::ThumbTrack), 300, [](int32_t) {});
         },
         [&] { return std::abs(number.yOffset - 0.6F) < 1e-6F; }},
        {"time scroll",
         [&] {
             chart.controls.horizontalBar.horizontalScroll({0, 1000, 300, 600, 0},
                                                           static_cast<int16_t>(ScrollCode::PageDown), keep);
         },
         [&] {
             return testView.state.chartCursorPosition == 1.0 &&
                    testView.state.chartCursorSource == chart.controls.horizontalBar.number();
         }},
        // The selected channel is the first.
        {"info", [&] { chart.controls.info.click(); },
         [&] { return box.shown.size() == 1 && box.shown[0] == number.getElementInfoText(); }},
    };
    for (const Case& c : cases) {
        if (c.changesState) {
            // Asked before the click as well, so a condition that happened to hold already cannot
            // pass for the click's effect.
            EXPECT_FALSE(c.done()) << c.name << " before the click";
        }
        c.act();
        EXPECT_TRUE(c.done()) << c.name;
    }
}

// A scroll that ends where it moved to (the thumb let go, the end of scrolling) leaves the chart a
// changed offset to draw, as the numeric elements mark it.
TEST_F(TrendChartControls, AValueScrollStillShowsAfterItsEnd) {
    class MarkingElement : public ChartElement {
    public:
        using ChartElement::ChartElement;
        // A change lasts until the next call. If the chart set the same offset again when the
        // thumb is let go, `previous` would equal `yOffset` and the change would be lost before a
        // drawing could use it.
        void setYOffset(float offset) override {
            previous = yOffset;
            yOffset = offset;
        }
        int isYOffsetChanged() override { return yOffset != previous ? 1 : 0; }
        float previous = 0.0F;
    };
    MarkingElement level{"level", 1, 4, 1};
    level.zoomIndex = 3;
    chart.setElements({"level"}, {&level});
    drawWithControls();
    const auto scroll = [&](ScrollCode code) {
        chart.controls.verticalBar.verticalScroll({0, 999, 100, 300, 300}, static_cast<int16_t>(code), 300,
                                                  [](int32_t) {});
    };
    // All three messages carry the same position, as when an operator drags the thumb and lets it
    // go. The first sets the offset; the two after it must not set it a second time.
    scroll(ScrollCode::ThumbTrack);
    scroll(ScrollCode::ThumbPosition);
    scroll(ScrollCode::EndScroll);
    EXPECT_NEAR(level.yOffset, 0.6F, 1e-6F);
    EXPECT_EQ(level.isYOffsetChanged(), 1);
}

TEST_F(TrendChartControls, TheScrollStateTheChartComputesReachesTheWindows) {
    system->setViewWidth(2'500);
    drawWithControls();
    FakeControlWindow* horizontal = view.byId(horizontalBarId);
    FakeControlWindow* vertical = view.byId(verticalBarId);
    ASSERT_TRUE(horizontal && vertical);
    // Compares the range, the page and the position. The fifth value of the state, the place of a
    // dragged thumb, is left out, since the chart does not compute it.
    const auto same = [](const ScrollBarState& a, const ScrollBarState& b) {
        return a.minimum == b.minimum && a.maximum == b.maximum && a.page == b.page && a.position == b.position;
    };

    // The first drawing places a new thumb; the view shows a quarter of the graph.
    ASSERT_FALSE(horizontal->bars.empty());
    // The view is 2.5 s wide in a graph of 10 s, so the page is 1000 * 2'500 / 10'000 = 250. At Y
    // zoom 0 the page of the value bar covers the whole range, and there is nothing to scroll.
    EXPECT_TRUE(same(horizontal->bars.back().state, {0, 1000, 250, 0, 0}));
    EXPECT_TRUE(horizontal->bars.back().withPosition);
    ASSERT_FALSE(vertical->bars.empty());
    EXPECT_TRUE(same(vertical->bars.back().state, {0, 999, 1000, 0, 0}));
    EXPECT_TRUE(vertical->bars.back().withPosition);

    // Nothing asks for a new thumb: the time thumb stays where the operator left it.
    number.zoomIndex = 2;
    number.yOffset = 0.5F;
    chart.update(testView.on(canvas.dc));
    // The page is sent without a position, because sending one would pull the thumb away from the
    // operator while the chart updates. The value bar does get its position, as it follows the
    // element's zoom and offset.
    EXPECT_FALSE(horizontal->bars.back().withPosition);
    EXPECT_EQ(horizontal->bars.back().state.page, 250);
    EXPECT_TRUE(same(vertical->bars.back().state, {0, 999, 200, 400, 0}));
    EXPECT_TRUE(vertical->bars.back().withPosition);

    // A binary channel pages by its own page.
    chart.selectedChannel = 1;
    chart.controls.vertical.maximum = 9;
    chart.controls.vertical.page = 3;
    chart.controls.vertical.position = 5;
    chart.onValueScroll(static_cast<int16_t>(ScrollCode::PageUp), 0);
    EXPECT_TRUE(same(vertical->bars.back().state, {0, 9, 3, 2, 0}));
    EXPECT_TRUE(vertical->bars.back().withPosition);
}

TEST_F(TrendChartControls, WindowsAreShownAndHiddenByTheRunStateAndTheVisibility) {
    struct Step {
        const char* name;
        std::function<void()> act;
        std::set<int32_t> hidden;
    };
    // The steps build on each other, and each lists the windows that must be hidden after it. Live
    // mode hides the time bar but leaves the time zoom buttons. Showing the chart again brings
    // back the value controls although AutoZoom is still on; the time bar stays hidden because the
    // run is still live.
    const Step steps[] = {
        {"first drawing in playback", [&] { drawWithControls(); }, {}},
        {"live mode hides the time bar, AutoZoom the value controls",
         [&] {
             system->setRunMode(1);
             chart.channels[0].autoZoom = 1;
             chart.update(testView.on(canvas.dc));
         },
         {horizontalBarId, verticalBarId, yZoomInId, yZoomOutId}},
        {"a hidden chart hides them all",
         [&] { chart.setVisible(0); },
         {horizontalBarId, timeZoomInId, timeZoomOutId, verticalBarId, yZoomInId, yZoomOutId, infoId}},
        {"shown again in live mode", [&] { chart.setVisible(1); }, {horizontalBarId}},
    };
    for (const Step& step : steps) {
        step.act();
        // Hiding must not destroy a window: the count stays at seven through all steps.
        ASSERT_EQ(view.windows.size(), 7U) << step.name;
        for (const auto& window : view.windows) {
            EXPECT_EQ(window->shown, step.hidden.count(window->id) == 0) << step.name << ": " << window->id;
        }
    }
}

TEST_F(TrendChartControls, EachChartTakesTheNextTwoScrollBarNumbersOfTheRun) {
    // The numbers are given when a chart is constructed, the vertical bar's first. Drawing must
    // not give new ones, because the view state uses the horizontal bar's number to tell which bar
    // moved the cursor.
    const int16_t first = chart.controls.verticalBar.number();
    VisMNum second;
    drawWithControls();
    EXPECT_EQ(chart.controls.verticalBar.number(), first);
    EXPECT_EQ(chart.controls.horizontalBar.number(), first + 1);
    EXPECT_EQ(second.controls.verticalBar.number(), first + 2);
    EXPECT_EQ(second.controls.horizontalBar.number(), first + 3);
}

TEST_F(TrendChartControls, WithoutAViewTheChartKeepsOnlyTheState) {
    testView.state.chartControls = nullptr;
    drawWithControls();
    EXPECT_TRUE(view.windows.empty());
    EXPECT_TRUE(chart.controls.created);
    // The controls count as created even though no window exists. The separate mark for a missing
    // window is what lets a later drawing with a view make up for it.
    EXPECT_EQ(chart.controls.horizontalBar.window(), nullptr);
    EXPECT_EQ(chart.controls.info.windowMissing, 1);
    // A view that draws the chart later makes them.
    testView.state.chartControls = &view;
    chart.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(view.windows.size(), 7U);
    EXPECT_EQ(chart.controls.info.windowMissing, 0);
    EXPECT_EQ(chart.controls.horizontalBar.windowMissing, 0);
}

// The view is a real window: the controls and the channel buttons become its children.
class TrendChartWindow : public TrendChart {};

// Looks at direct children only, and tests the class as well as the id, so a window of another
// class with the same id is passed over. Gives null when nothing fits.
template <typename Window> Window* childWithId(wxWindow* parent, int id) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* window = dynamic_cast<Window*>(child); window && child->GetId() == id) {
            return window;
        }
    }
    return nullptr;
}

TEST_F(TrendChartWindow, TheViewGetsTheControlsAndChannelButtonsAsChildrenThatFollowTheChart) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    // Created on the heap because the test ends the window itself, before the chart, to see how
    // the chart takes it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(600, 400));
    ChartControlHostWx controls(frame);
    ChannelButtonHostWx channelButtons(frame);
    testView.state.chartControls = &controls;
    testView.state.channelButtons = &channelButtons;
    // The buttons are as wide as the elements' descriptions.
    number.setDesc(u"Level");
    binary.setDesc(u"Valve");
    text.setDesc(u"Note");
    Canvas canvas(440, 260);
    chart.modeBits = 0x0600;
    chart.drawStatic(testView.on(canvas.dc));

    const std::vector<ChartControlPlace> places =
        chartControlPlaces({-chart.posX, -chart.posY}, chart.sizeWidth, chart.sizeHeight, 0x0600);
    // The three channel buttons come on top of the controls. The number is kept to prove later
    // that a second drawing adds no children.
    const size_t children = frame->GetChildren().size();
    EXPECT_EQ(children, places.size() + 3);
    const auto checkPlaces = [&](int dx) {
        for (const ChartControlPlace& place : places) {
            const bool bar = place.id == horizontalBarId || place.id == verticalBarId;
            wxWindow* window = bar ? static_cast<wxWindow*>(childWithId<CScBar>(frame, place.id))
                                   : childWithId<CBmBtn>(frame, place.id);
            // An ASSERT inside the lambda leaves the lambda and not the test; it keeps the next
            // line from using a null window.
            ASSERT_NE(window, nullptr) << place.id;
            const platform::Rect& r = place.rect;
            EXPECT_EQ(window->GetRect(), toWxRect({r.left + dx, r.top, r.right + dx, r.bottom})) << place.id;
        }
    };
    checkPlaces(0);
    for (int i = 0; i < 3; ++i) {
        auto* button = childWithId<CGrButtonWnd>(frame, 10 + i);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(chart.legend().buttons[static_cast<std::size_t>(i)].buttonWindow(), button);
    }

    chart.posX += 10;
    chart.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(frame->GetChildren().size(), children);
    checkPlaces(10);

    // A click on the time zoom button zooms in; a left click on a channel button selects it.
    system->setZoomLevel(5);
    CBmBtn* zoomIn = childWithId<CBmBtn>(frame, timeZoomInId);
    // The events are built by hand and handed to the window directly, so they are handled within
    // the call and no event loop has to run.
    wxCommandEvent click(wxEVT_BUTTON, timeZoomInId);
    click.SetEventObject(zoomIn);
    zoomIn->ProcessWindowEvent(click);
    EXPECT_EQ(system->getZoomLevel(), 4);
    auto* second = childWithId<CGrButtonWnd>(frame, 11);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(second);
    second->ProcessWindowEvent(up);
    EXPECT_EQ(chart.selectedChannel, 1);

    // A channel button paints its fill colour, through the toolkit's bitmap too.
    auto* third = childWithId<CGrButtonWnd>(frame, 12);
    const platform::Bitmap face = third->face();
    ASSERT_FALSE(face.isEmpty());
    const Color fill = static_cast<Color>(chart.channels[2].fillColor);
    // The pixel (1, 1) lies where a selected button would have its edge. The click above selected
    // the second channel, so the third button shows plain fill colour there.
    EXPECT_EQ(platform::colorOf(face.pixel(1, 1)), fill);
    const wxImage shown = platform::toWxBitmap(face).ConvertToImage();
    EXPECT_EQ(platform::rgb(shown.GetRed(1, 1), shown.GetGreen(1, 1), shown.GetBlue(1, 1)), fill);

    // Deleting the frame deletes its children with it. The chart lives on, so its links must have
    // dropped their pointers, and the mark for a missing window lets another view make the
    // controls again.
    delete frame;
    EXPECT_EQ(chart.controls.info.window(), nullptr);
    EXPECT_EQ(chart.controls.info.windowMissing, 1);
    EXPECT_EQ(chart.legend().buttons[0].window(), nullptr);
}

// --- Pixels ---------------------------------------------------------------------------------------------

TEST_F(TrendChart, DrawsFrameAxesGridCurvesGapsAndTexts) {
    addFixtureRecords();
    Canvas canvas(440, 260);
    chart.drawStatic(testView.on(canvas.dc));
    const Color axis = 0xFFFFFF - 0x400000;
    const Color curve = static_cast<Color>(chart.colorTable[0]);
    const Color textColour = static_cast<Color>(chart.colorTable[2]);

    // The points are given in the chart's own coordinates. The frame lies at -47, so -44 is just
    // inside it, on the background and away from axes and curves.
    const ChartPixel background = pixelOf(chart, -44, 140);
    EXPECT_EQ(canvas.at(background.x, background.y), Color{0x400000});
    const ChartPixel frame = pixelOf(chart, -47, 60);
    EXPECT_EQ(canvas.at(frame.x, frame.y), axis);
    const ChartPixel valueAxis = pixelOf(chart, 30, 70);
    EXPECT_EQ(canvas.at(valueAxis.x, valueAxis.y), axis);
    const ChartPixel timeAxis = pixelOf(chart, 250, 0);
    EXPECT_EQ(canvas.at(timeAxis.x, timeAxis.y), axis);
    const ChartPixel grid = plotPixel(chart, 0.93, 90);
    EXPECT_TRUE(canvas.near(grid.x, grid.y, Color{0x7F7F7F}));

    const ChartPixel flat = plotPixel(chart, 0.35, 50);
    EXPECT_EQ(canvas.at(flat.x, flat.y), curve);
    // The first three fractions surround the point without a value at 2 s: neither the line
    // towards it nor the one away from it may be drawn. The last, 6.25 s, lies in the gap of the
    // recording. The whole height is searched, because a wrong line could cross at any value.
    for (const double f : {0.15, 0.2, 0.25, 0.625}) {
        for (int y = 0; y <= 100; ++y) {
            const ChartPixel p = plotPixel(chart, f, y);
            EXPECT_NE(canvas.at(p.x, p.y), curve) << f << " " << y;
        }
    }
    // No line leads on from the last point before the gap, so curve colour one pixel to its right
    // shows that the point itself has a mark wider than a line.
    const ChartPixel beforeGap = plotPixel(chart, 0.5, 50);
    EXPECT_EQ(canvas.at(beforeGap.x + 1, beforeGap.y + 1), curve);
    const ChartPixel afterGap = plotPixel(chart, 0.75, 40);
    EXPECT_EQ(canvas.at(afterGap.x + 1, afterGap.y + 1), curve);
    // A text has no height on the value scale. Its triangle stands above the plot, at 111 for a
    // height of 100, in the colour of the third channel.
    const ChartPixel triangle = plotPixel(chart, 0.85, 111);
    EXPECT_TRUE(canvas.near(triangle.x, triangle.y, textColour, 1));
}

// A time zoom that reads nothing again (live, not recording) leaves the chart its points: each is
// drawn at its own time on the new axis, not at the place it had under the old one.
TEST_F(TrendChart, AfterAZoomWithoutARebuildEveryPointStandsAtItsTime) {
    addFixtureRecords();
    {
        // The first drawing fills the chart's buffers; its picture is not needed and ends with
        // this block.
        Canvas before(440, 260);
        chart.drawStatic(testView.on(before.dc));
    }
    ASSERT_EQ(chart.pointCount, 9);
    // From ten seconds from 10:00:00 to five seconds from 10:00:02.
    system->setViewWidth(5'000);
    system->setViewStart(stampAt(2'000), true);
    Canvas canvas(440, 260);
    chart.drawStatic(testView.on(canvas.dc));
    const Color curve = static_cast<Color>(chart.colorTable[0]);
    struct Case {
        double f;
        int y;
        bool drawn;
    };
    const Case cases[] = {
        // 50 from 3 s to 5 s: now from 0.2 to 0.6 of the axis.
        {0.3, 50, true},
        {0.55, 50, true},
        // The gap from 5 s to 7.5 s, where the old places drew 40 to 30 (7.5 s to 8.5 s).
        {0.8, 35, false},
        {0.7, 50, false},
    };
    for (const Case& c : cases) {
        const ChartPixel p = plotPixel(chart, c.f, c.y);
        EXPECT_EQ(canvas.near(p.x, p.y, curve, 1), c.drawn) << c.f << " " << c.y;
    }
    // The point at 3 s is now (3 - 2) / 5 = 0.2 of the axis and the one at 5 s is 0.6; under the
    // old window they were 0.3 and 0.5.
    EXPECT_FLOAT_EQ(chart.times[3], 0.2F);
    EXPECT_FLOAT_EQ(chart.times[5], 0.6F);
}

// The chart of the sample's surface 113 (280 x 200) at two minutes a window and zoomed out a step:
// the time labels that would run into each other are left out, those shown keep apart, and nothing
// is drawn outside the frame.
TEST_F(TrendChart, TimeLabelsKeepApartAndNothingIsDrawnOutsideTheFrame) {
    addFixtureRecords();
    chart.sizeWidth = 280;
    chart.sizeHeight = 200;
    chart.posY = -260;
    const Color background{0x400000};
    // The view's width is taken from the zoom level, so both levels show the labels for the span
    // they really belong to. The chart is reused, and the second picture also covers the change
    // from one level to the next.
    for (const int32_t level : {6, 7}) {
        SCOPED_TRACE(level);
        system->setZoomLevel(level);
        system->setViewWidth(system->getZoomSpan());
        Canvas canvas(460, 320);
        chart.drawStatic(testView.on(canvas.dc));
        // The frame's outer pixels, as the chart's points map to the canvas.
        const ChartPixel topLeft = pixelOf(chart, -47, chart.sizeHeight + 45);
        const ChartPixel bottomRight = pixelOf(chart, chart.sizeWidth + 44, -35);
        int outside = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 460; ++x) {
                const bool inFrame = x >= topLeft.x && x <= bottomRight.x && y >= topLeft.y && y <= bottomRight.y;
                outside += !inFrame && canvas.at(x, y) != platform::rgb(255, 255, 255);
            }
        }
        EXPECT_EQ(outside, 0) << "pixels drawn outside the frame";
        // The label rows below the ticks: runs of inked columns, two blank columns apart at least.
        const ChartPixel rowsTop = pixelOf(chart, 0, -9);
        const ChartPixel rowsBottom = pixelOf(chart, 0, -33);
        std::vector<int> widths;
        // Starts at 2 so that the first inked column opens a run. A single blank column, as
        // between two letters, does not end a run; two do.
        int blank = 2;
        for (int x = topLeft.x + 1; x < bottomRight.x; ++x) {
            bool inked = false;
            for (int y = rowsTop.y; y <= rowsBottom.y; ++y) {
                inked = inked || canvas.at(x, y) != background;
            }
            if (inked) {
                if (blank >= 2) {
                    widths.push_back(0);
                }
                ++widths.back();
                blank = 0;
            } else {
                ++blank;
            }
        }
        ASSERT_GE(widths.size(), 2U) << "fewer than two time labels";
        for (const int width : widths) {
            // One label of a time over its date is some 50 pixels wide.
            EXPECT_LE(width, 60) << "labels run together";
        }
    }
}

class SpiderChart : public Charts {
protected:
    // A spider chart of half size 50 whose centre is the pixel (100, 100).
    static void placeSpider(VisMNum& chart, std::vector<std::string> names, std::vector<Element*> bound) {
        chart.setDefinition(findVisDef("VMNSpider1"));
        chart.setElements(std::move(names), std::move(bound));
        chart.sizeWidth = 50;
        // Unlike a trend chart's, these sizes count from the centre, so the web reaches 50 pixels
        // to each side. The y of the position is negated as for the other charts.
        chart.sizeHeight = 50;
        chart.posX = 100;
        chart.posY = -100;
    }
};

TEST_F(SpiderChart, DrawsAGreyWebRedLimitsAndWhiteValues) {
    std::vector<std::unique_ptr<ChartElement>> elements;
    std::vector<Element*> bound;
    for (int i = 0; i < 4; ++i) {
        elements.push_back(std::make_unique<ChartElement>("e" + std::to_string(i), 1, 2, i + 1));
        // A value of 50 lies halfway along its spoke, 25 of 50 pixels. With four equal values on
        // four spokes the values form a diamond, whose points have horizontal and vertical
        // distances from the centre that add up to 25, such as 12 and 13.
        elements.back()->shown = 50.0;
        bound.push_back(elements.back().get());
    }
    VisMNum chart;
    placeSpider(chart, {"e0", "e1", "e2", "e3"}, bound);
    Canvas canvas(200, 200);
    chart.update(testView.on(canvas.dc));
    struct Probe {
        int x;
        int y;
        Color colour;
    };
    // The web is a diamond of half size 50; the limits are diamonds of 10 and 40, the values of 25.
    const Probe probes[] = {
        {100 + 20, 100 - 15, 0x7F7F7F},
        {100 + 5, 100 - 5, 0x0000FF},
        {100 + 20, 100 - 20, 0x0000FF},
        {100 + 12, 100 - 13, 0xFFFFFF},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(canvas.near(p.x, p.y, p.colour, 1)) << p.x << "," << p.y;
    }
    // The angles are multiples of 3.14159 / 2, not of a more exact pi. With the tolerance of 1e-12
    // the test would fail if the constant were given more digits, even though no pixel might
    // change.
    const double angles[] = {0.0, 1.570795, 3.14159, 4.712385};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(VisMNumDefSpider::angleOf(i, 4), angles[i], 1e-12);
    }
}

// Element names are bytes of the model's code page: "\xC4\xD6" are two letters as wide as "AO", not
// two characters that the fonts lack. The left name ends at the web, so its width decides where
// its first ink lies.
TEST_F(SpiderChart, NamesAreDrawnInTheModelsCodePage) {
    // Scans column by column from the left and gives the first column with a pixel that is not
    // white, or -1 for an empty picture. The right name is the same in both calls, so the left
    // name alone can move the result.
    const auto leftmostInk = [this](const std::string& name) {
        ChartElement right{"r", 1, 2, 1};
        ChartElement left{name, 1, 2, 2};
        VisMNum chart;
        placeSpider(chart, {"r", name}, {&right, &left});
        Canvas canvas(200, 200);
        chart.drawStatic(testView.on(canvas.dc));
        for (int x = 0; x < 200; ++x) {
            for (int y = 0; y < 200; ++y) {
                if (canvas.at(x, y) != platform::rgb(255, 255, 255)) {
                    return x;
                }
            }
        }
        return -1;
    };
    const int latin = leftmostInk("AO");
    // Rules out an empty picture; otherwise two empty ones would compare as equal.
    ASSERT_GT(latin, 0);
    EXPECT_EQ(leftmostInk("\xC4\xD6"), latin);
}

// The chart's rectangle is where a surface's picture and window look for it: it holds every pixel
// the chart draws, web and names, and the documentation's picture draws the web too.
TEST_F(SpiderChart, ItsRectangleHoldsWebAndNamesAndTheDocumentationDrawsBoth) {
    ChartElement level{"level", 1, 2, 1};
    ChartElement tank{"Tank.Level", 1, 2, 2};
    ChartElement mode{"mode", 1, 2, 3};
    const Color web = 0x7F7F7F;
    for (const bool documentation : {false, true}) {
        CaseRun caseRun(lineSink);
        if (documentation) {
            setModeFlag(MODE_EXPORT_HTML);
        }
        VisMNum chart;
        placeSpider(chart, {"level", "Tank.Level", "mode"}, {&level, &tank, &mode});
        Canvas canvas(200, 200);
        // The documentation's picture comes from drawStatic alone, so that call has to draw the
        // web by itself. In the other case an update has drawn before it.
        if (!documentation) {
            chart.update(testView.on(canvas.dc));
        }
        chart.drawStatic(testView.on(canvas.dc));
        EXPECT_TRUE(canvas.near(100 + 20, 100, web, 1)) << documentation;
        const platform::Rect rect = chart.getRect(testView.state);
        int inked = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (canvas.at(x, y) == platform::rgb(255, 255, 255)) {
                    continue;
                }
                ++inked;
                // The rectangle counts y upwards, so the pixel's row is negated and the top is the
                // larger value. Left and top belong to the rectangle, right and bottom do not.
                EXPECT_TRUE(x >= rect.left && x < rect.right && -y <= rect.top && -y > rect.bottom)
                    << x << "," << y << " outside " << rect.left << "," << rect.top << "," << rect.right << ","
                    << rect.bottom;
            }
        }
        EXPECT_GT(inked, 0);
        // The longest name, left of the web, reaches past the spokes.
        EXPECT_LT(rect.left, 100 - 55 - 5);
    }
}

TEST_F(Charts, OutsideControlChartsSwitchThroughTheirFirstElement) {
    FakeHost host;
    host.listElement(7, 8);
    ChartElement gauge{"gauge", 1, 8, 7};
    VisMNum chart;
    chart.setDefinition(findVisDef("VMNOcxZ1"));
    chart.setElements({"gauge"}, {&gauge});
    // Starting writes 1.0 to the first element and stopping writes 0.0, both as an eight-byte
    // double, which is why the element is listed with 8 bytes.
    chart.startChart();
    chart.stopChart();
    ASSERT_EQ(host.writes.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(host.writes[i].ids, std::vector<int>{7});
        double value = -1.0;
        ASSERT_EQ(host.writes[i].values.size(), sizeof value);
        std::memcpy(&value, host.writes[i].values.data(), sizeof value);
        EXPECT_EQ(value, i == 0 ? 1.0 : 0.0);
    }
    // Each write needs a list of ids from the host, and every list made has to be given back.
    EXPECT_EQ(host.listsMade, host.listsDeleted);
}

// --- Charts in open views -----------------------------------------------------------------------------

// A surface with two trend charts and a spider chart side by side, in the fixture's playback.
class ChartsInViews : public TrendChart {
protected:
    static constexpr int canvasWidth = 760;
    static constexpr int canvasHeight = 620;
    enum Kind { firstTrend, secondTrend, spider };

    ChartsInViews() {
        // The records are shared: all the trend charts of these tests read the same block. The
        // spider elements get the values 30, 50 and 70, so their spokes can be told apart.
        addFixtureRecords();
        for (int i = 0; i < 3; ++i) {
            spiderElements.push_back(std::make_unique<ChartElement>("s" + std::to_string(i), 1, 2, 10 + i));
            spiderElements.back()->shown = 30.0 + 20.0 * i;
        }
    }

    // The second trend chart lies below the fixture's, with another background and channel; the
    // spider chart lies to their right.
    std::unique_ptr<VisMNum> makeChart(Kind kind) {
        // Gives a new chart at each call, on the fixture's elements. A chart on the surface and
        // its lone counterpart are thus equal but share no state of their own, which is what makes
        // their pictures comparable.
        auto made = std::make_unique<VisMNum>();
        if (kind == spider) {
            made->setDefinition(findVisDef("VMNSpider1"));
            made->setElements({"s0", "s1", "s2"},
                              {spiderElements[0].get(), spiderElements[1].get(), spiderElements[2].get()});
            made->sizeWidth = 60;
            made->sizeHeight = 60;
            made->posX = 620;
            made->posY = -300;
            return made;
        }
        setUp(*made);
        if (kind == secondTrend) {
            made->bkColor = 0x204000;
            made->posY = -520;
            made->selectedChannel = 1;
        }
        return made;
    }

    // The surface's chain of objects, in the order of the kinds.
    std::unique_ptr<VisObj> makeSurfaceChain() {
        // Built from the end, because setNext takes ownership of the rest of the chain. The first
        // chart then owns the others, and releasing it releases them all.
        std::unique_ptr<VisMNum> spiderChart = makeChart(spider);
        std::unique_ptr<VisMNum> second = makeChart(secondTrend);
        second->setNext(std::move(spiderChart));
        std::unique_ptr<VisMNum> first = makeChart(firstTrend);
        first->setNext(std::move(second));
        return first;
    }

    // The pixels in which the chart draws, on a canvas with the views' mapping.
    static platform::Rect pixelsOf(VisMNum& chart, const ViewState& view) {
        // The spider chart is recognised by its width of 60, which no trend chart here has. It
        // gets a fixed square of 110 pixels around its centre, wide enough for web and names. The
        // others use their rectangle with 5 pixels to spare, turned from upward to downward y.
        if (chart.getType() == VisType::MNum && chart.sizeWidth == 60) {
            return {chart.posX - 110, -chart.posY - 110, chart.posX + 110, -chart.posY + 110};
        }
        const platform::Rect r = chart.getRect(view);
        return {std::min(r.left, r.right) - 5, -std::max(r.top, r.bottom) - 5, std::max(r.left, r.right) + 5,
                -std::min(r.top, r.bottom) + 5};
    }

    static std::vector<uint32_t> cropped(const Canvas& canvas, const platform::Rect& pixels) {
        std::vector<uint32_t> out;
        // Limits the area to the canvas, so a chart that reaches over the edge is compared by the
        // part that can be seen. Two results can be compared directly when they come from the same
        // rectangle.
        for (int y = std::max(pixels.top, 0); y < std::min(pixels.bottom, canvasHeight); ++y) {
            for (int x = std::max(pixels.left, 0); x < std::min(pixels.right, canvasWidth); ++x) {
                out.push_back(canvas.bitmap.pixel(x, y));
            }
        }
        return out;
    }

    // What a view shows when it opens on the chain: every object started and drawn whole, then
    // updated once, as the view's timer does.
    static std::unique_ptr<Canvas> openView(ViewState& view, VisObj& first) {
        // Each pass goes through the whole chain before the next begins. Starting can change a
        // chart's height, so it has to come before the drawing. The canvas is on the heap and
        // keeps its address when it is returned.
        auto canvas = std::make_unique<Canvas>(canvasWidth, canvasHeight);
        const DrawContext ctx{view, canvas->dc};
        for (VisObj* object = &first; object; object = object->getNext()) {
            object->startChart();
        }
        for (VisObj* object = &first; object; object = object->getNext()) {
            object->drawStatic(ctx);
        }
        for (VisObj* object = &first; object; object = object->getNext()) {
            object->update(ctx);
        }
        return canvas;
    }

    std::vector<std::unique_ptr<ChartElement>> spiderElements;
};

TEST_F(ChartsInViews, EachChartDrawsInTwoViewsOfOneSurfaceAsItDoesAlone) {
    std::unique_ptr<VisObj> surface = makeSurfaceChain();
    ViewState firstView;
    ViewState secondView;
    const std::unique_ptr<Canvas> first = openView(firstView, *surface);
    // Opens the same charts a second time. Whatever they kept from the first view must not leave
    // anything out of the second picture.
    const std::unique_ptr<Canvas> second = openView(secondView, *surface);
    const platform::Bitmap& a = first->bitmap;
    const platform::Bitmap& b = second->bitmap;
    EXPECT_TRUE(std::equal(a.data(), a.data() + canvasWidth * canvasHeight, b.data()))
        << "both views show the same picture";

    VisObj* shown = surface.get();
    for (const Kind kind : {firstTrend, secondTrend, spider}) {
        SCOPED_TRACE(kind);
        auto& chart = static_cast<VisMNum&>(*shown);
        std::unique_ptr<VisMNum> alone = makeChart(kind);
        ViewState aloneView;
        const std::unique_ptr<Canvas> picture = openView(aloneView, *alone);
        const platform::Rect pixels = pixelsOf(chart, firstView);
        const std::vector<uint32_t> expected = cropped(*picture, pixels);
        ASSERT_FALSE(expected.empty());
        // Compares the number of pixels of the first colour with all pixels. If they were equal
        // the area would hold one colour only, and two blank areas would pass as the same picture.
        EXPECT_NE(std::count(expected.begin(), expected.end(), expected.front()), std::ssize(expected))
            << "the chart drew something";
        EXPECT_EQ(cropped(*first, pixels), expected);
        EXPECT_EQ(cropped(*second, pixels), expected);
        shown = shown->getNext();
    }

    // A click on the first trend chart moves the cursor of the view it was made in only.
    const ViewState before = secondView;
    // The click lies at 165 within the chart, halfway along its time axis, and the chart takes it
    // because it is the first in the chain. The cursor is part of the view's state and not of the
    // chart, so the other view keeps its own.
    EXPECT_EQ(surface->onInput(DrawContext{firstView, first->dc}, 80 + 165, -150, 1), 1);
    EXPECT_EQ(firstView.chartCursorSource, 1);
    EXPECT_DOUBLE_EQ(firstView.chartCursorPosition, 0.5);
    EXPECT_EQ(secondView.chartCursorSource, before.chartCursorSource);
    EXPECT_EQ(secondView.chartCursorPosition, before.chartCursorPosition);
}

TEST_F(ChartsInViews, DrawingOneChartAgainLeavesTheOthersAsTheyAre) {
    std::unique_ptr<VisObj> surface = makeSurfaceChain();
    ViewState view;
    const std::unique_ptr<Canvas> canvas = openView(view, *surface);
    const DrawContext ctx{view, canvas->dc};
    auto& second = static_cast<VisMNum&>(*surface->getNext());
    // A mark on the second chart's background: only a drawing of that chart as a whole covers it.
    const ChartPixel mark = pixelOf(second, -40, 100);
    const Color magenta = platform::rgb(255, 0, 255);
    ASSERT_EQ(canvas->at(mark.x, mark.y), Color{0x204000});
    // Magenta is used by none of the charts, so the pixel keeps it exactly as long as the second
    // chart's background is not painted again.
    canvas->bitmap.setPixel(mark.x, mark.y, platform::pixelOf(magenta));

    // The first chart is drawn whole again; the second, updated with nothing new to show, draws
    // nothing.
    surface->drawDynamic(ctx);
    second.update(ctx);
    EXPECT_EQ(canvas->at(mark.x, mark.y), magenta);
}

} // namespace
