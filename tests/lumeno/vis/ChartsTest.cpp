/*
 * Checks the chart object VisMNum from its text attributes to its saved settings. Charts are
 * either set up directly through setAttr or cloned onto a module by boundChart, which resolves the
 * listed names to that module's elements and gives the chart its number. That number goes into the
 * key under which the chart's channels are written to and found again in the settings file.
 * Messages are read back from the lines the run's sink collects and from a recording message box,
 * so cases that count or exclude messages empty the sink first.
 */
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/FatalError.h"
#include "lumeno/import/RunModel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/vis/CloneVisObj.h"
#include "lumeno/vis/VisDef.h"
#include "lumeno/vis/VisMNum.h"
#include "lumeno/vis/VisMNumDefs.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An element that keeps the zooms the chart gives it.
class ZoomElement : public Element {
public:
    explicit ZoomElement(std::string name) : Element(std::move(name), 4, std::make_unique<Assign>(int16_t{1})) {}
    // The setters only store, so a test can tell a zoom that was restored from one that was never
    // touched, which still reads 0.
    void setYZoomIndex(int index) override { zoomIndex = index; }
    void setYOffset(float offset) override { yOffset = offset; }
    int getYZoomIndex() override { return zoomIndex; }
    double getYOffset() override { return yOffset; }

    int zoomIndex = 0;
    float yOffset = 0.0F;
};

class Charts : public RunTest {
protected:
    // The box is a member of the fixture, so the destructor must unregister it again; otherwise
    // the run would keep a pointer to a destroyed object for the next test.
    Charts() { setRuntimeMessageBox(&box); }
    ~Charts() override { setRuntimeMessageBox(nullptr); }

    bool reported(int number, const std::string& argument) const {
        // The expected text comes from the same formatter the run uses, so the tests name a
        // message by number and argument and don't depend on its wording. A match anywhere in a
        // line counts.
        const std::string text = errHandler().formatMessage(number, argument);
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // For reports checked by a piece of their text instead of a message number.
    bool reportedText(const std::string& text) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    ZoomElement* addElement(Modul& modul, const std::string& name) {
        // The module takes ownership and the returned pointer is only borrowed, so it must not be
        // used after the module is gone. The cast holds because the element appended is the
        // ZoomElement made here.
        return static_cast<ZoomElement*>(modul.appendElement(std::make_unique<ZoomElement>(name)));
    }

    // A chart of `root` with the elements, bound as a surface's instantiation binds it.
    std::unique_ptr<VisMNum> boundChart(Modul& modul, const std::string& list) {
        // The source lives only for this call, so it no longer adds to VisMNum::count() once the
        // bound copy is returned.
        VisMNum source;
        source.setAttr("ElemList", list);
        source.setAttr("Darstellungsart", "VMNHisto1");
        std::unique_ptr<VisObj> copy = cloneVisObj(source, &modul);
        // A clone that could not be bound comes back as null, and null passes through the release
        // and the cast unchanged. Callers therefore have to test the result before using it.
        return std::unique_ptr<VisMNum>(static_cast<VisMNum*>(copy.release()));
    }

    RecordingMessageBox box;
};

// --- Attributes -----------------------------------------------------------------------------------------

TEST_F(Charts, ElemListDropsBlanksAndKeepsTenNamesOf149Characters) {
    const std::string longName(160, 'n');
    struct Case {
        std::string list;
        std::vector<std::string> names;
        std::string report;
    };
    // Blanks go even from inside a name, so "b b" becomes "bb". Twelve names leave the first ten,
    // and a name of 160 characters is cut to 149 while the name after it is still taken. Both
    // limits are reported, but the list remains usable.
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
    // The number is taken even when text follows it: "35mm" gives 35 together with a report. A
    // leading minus belongs to the number, so "-40" gives no report.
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
    // This has to be checked before the unknown name is set, because that one requests the quit
    // code.
    EXPECT_EQ(requestedQuitCode(), std::nullopt);

    VisMNum unknown;
    unknown.setAttr("Darstellungsart", "VMNNowhere");
    EXPECT_EQ(unknown.getDefinition(), nullptr);
    EXPECT_EQ(unknown.getDefinitionName(), "");
    EXPECT_EQ(requestedQuitCode(), 1);
    // The text for fatal error -20 is the bare argument, with nothing added around the name.
    EXPECT_EQ(formatFatalError(-20, "VMNNowhere"), "VMNNowhere");
}

TEST_F(Charts, OptionTextIsParsedAndKept) {
    VisMNum chart;
    chart.setAttr("Option", "MD=A00 YS=44 SV=300,120");
    EXPECT_EQ(chart.getOptionText(), "MD=A00 YS=44 SV=300,120");
    // MD is read as hexadecimal, while YS and SV are decimal; SV holds width and height, separated
    // by a comma.
    EXPECT_EQ(chart.modeBits, 0xA00);
    EXPECT_EQ(chart.valueAxisX, 44);
    EXPECT_EQ(chart.sizeWidth, 300);
    EXPECT_EQ(chart.sizeHeight, 120);
}

// --- Checks ----------------------------------------------------------------------------------------------

TEST_F(Charts, CheckReportsMissingOrWrongDefinitionsAndBadOptions) {
    struct Case {
        const char* definition;
        const char* option;
        std::vector<int> numbers;
    };
    // The numbers are the messages check() must give, and no others may appear. VNTextWinFonts is
    // a definition that exists but is not accepted for a chart, so it gives 67, whereas a chart
    // with no definition gives 4.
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
            // Set directly instead of through the attribute, so that a definition of the wrong
            // kind reaches check().
            chart.setDefinition(findVisDef(c.definition));
            ASSERT_NE(chart.getDefinition(), nullptr);
        }
        chart.setAttr("Option", c.option);
        // Cleared a second time because setting a bad option may already have reported something;
        // the count below is for check() alone.
        lineSink->toolLines.clear();
        chart.check();
        EXPECT_EQ(lineSink->toolLines.size(), c.numbers.size());
        for (const int number : c.numbers) {
            // Message 67 names the definition at fault, the other ones name the object's class.
            const std::string argument = number == 67 ? std::string(c.definition) : "VisMNum";
            EXPECT_TRUE(reported(number, argument)) << number;
        }
    }
}

// --- Copies and counting -----------------------------------------------------------------------------------

TEST_F(Charts, CopiesBindTheirElementsAndNumberTheChartsOfEachModule) {
    // Declared before the charts, so it is destroyed after them; they hold pointers to its
    // elements.
    Modul root("Root", nullptr);
    ZoomElement* a = addElement(root, "a");
    ZoomElement* b = addElement(root, "b");
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    addElement(*pump, "a");

    const int32_t before = VisMNum::count();
    std::unique_ptr<VisMNum> first = boundChart(root, "a,b");
    std::unique_ptr<VisMNum> second = boundChart(root, "b");
    std::unique_ptr<VisMNum> inPump = boundChart(*pump, "a");
    ASSERT_TRUE(first && second && inPump);
    EXPECT_EQ(VisMNum::count(), before + 3);
    EXPECT_EQ(first->getElement(0), a);
    EXPECT_EQ(first->getElement(1), b);
    // Numbers start at 1 and run separately in each module: the two charts of root get 1 and 2,
    // and the one in Pump starts at 1 again.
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
    // One name that cannot be found is enough to lose the whole chart, although "a" exists in the
    // module.
    EXPECT_EQ(boundChart(root, "a,ghost"), nullptr);
    EXPECT_EQ(requestedQuitCode(), 1);
    ASSERT_FALSE(box.shown.empty());
    EXPECT_NE(box.shown.back().find(u"missing Element \"ghost\""), std::u16string::npos);
}

// --- Settings file -----------------------------------------------------------------------------------------

class ChartSettingsFile : public Charts {
protected:
    // The modules and elements belong to the fixture, so they outlive the charts that the test
    // bodies create.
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
    // The values follow the field order of ChartChannelSettings. The fifth is the loaded flag,
    // which has no tag in the file, so the 0 there does not appear and AZ=1 comes from the sixth.
    chart->channels[0] = {255, 65280, 2, 1, 0, 1, 3, 7, 0.25F};
    chart->channels[1] = {0, 16711680, 0, 0, 0, 0, 0, 5, 0.0F};
    const std::string key = chart->settingsKey();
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

    // Two saves with different line styles must leave a single entry, the later one, placed after
    // the entries of the other charts.
    chart->channels[0].lineStyle = 3;
    ASSERT_TRUE(chart->saveSettings(dir.path()));
    chart->channels[0].lineStyle = 4;
    ASSERT_TRUE(chart->saveSettings(dir.path()));
    EXPECT_EQ(file(), others + chart->settingsEntry());

    // A chart without elements has no channels to store: saving succeeds and the file stays the
    // same.
    VisMNum empty;
    ASSERT_TRUE(empty.bindToInstance(pump));
    ASSERT_TRUE(empty.saveSettings(dir.path()));
    EXPECT_EQ(file(), others + chart->settingsEntry());
}

TEST_F(ChartSettingsFile, AFileThatCannotBeReadIsLeftAsItWas) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed");
    ASSERT_TRUE(chart);
    // A directory under the file's name makes reading fail on purpose. Saving must then give up,
    // since writing without the old content would lose the other charts' entries.
    std::filesystem::create_directory(dir / VisMNum::settingsFileName);
    EXPECT_FALSE(chart->saveSettings(dir.path()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / VisMNum::settingsFileName));
}

TEST_F(ChartSettingsFile, LoadingTakesPartsOfTheSameNameAndDefaultsTheRest) {
    std::unique_ptr<VisMNum> chart = boundChart(*pump, "speed,level");
    ASSERT_TRUE(chart);
    // Taken before the first load, as these are the defaults expected for channels that find no
    // part of their own.
    const int32_t background = chart->bkColor;
    const int32_t second = chart->colorTable[1];
    struct Case {
        std::string parts;
        bool speedLoaded;
        ChartChannelSettings speed;
    };
    // A part counts only if it stands at the channel's position and has its name. In the second
    // case both names are present but swapped, so neither channel loads. AZ=7 is stored as 1. A
    // part with the right name but no readable tags still counts as loaded, with show at 1 and the
    // other values at 0.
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
        // The same chart serves every case, so loading must also clear what the case before it
        // left: the second case expects speed unloaded after the first had loaded it.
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
            // A channel without a part takes the chart's background as fill color and the color
            // table's entry at its own index as curve color.
            EXPECT_EQ(s.fillColor, background);
            EXPECT_EQ(s.curveColor, chart->colorTable[0]);
        }
        EXPECT_EQ(chart->channels[1].loaded, 0);
        EXPECT_EQ(chart->channels[1].fillColor, background);
        EXPECT_EQ(chart->channels[1].curveColor, second);
    }
}

TEST_F(ChartSettingsFile, SavedZoomIsRestoredOncePerRun) {
    // The time zoom belongs to the system and not to an element, so there has to be one before the
    // zoom is restored.
    runModel().system = std::make_unique<PlugInSystem>(u"System");
    PlugInSystem& system = *runModel().system;
    std::unique_ptr<VisMNum> first = boundChart(*pump, "speed,level");
    std::unique_ptr<VisMNum> second = boundChart(*pump, "level");
    ASSERT_TRUE(first && second);
    dir.write(VisMNum::settingsFileName, first->settingsKey() + " : speed(ZY=2 ZX=8 YS=0.5) ,level(ZY=3 ZX=4) ,; \n" +
                                             second->settingsKey() + " : level(ZY=6 ZX=2 YS=0.25) ,; \n");
    first->loadSettings(dir.path());
    second->loadSettings(dir.path());

    // Only the first channel's zoom is applied: speed gets ZY=2 and YS=0.5, and ZX=8 goes to the
    // system. The level keeps 0 although its part says ZY=3.
    first->restoreSavedZoomOnce();
    EXPECT_EQ(speed->zoomIndex, 2);
    EXPECT_FLOAT_EQ(speed->yOffset, 0.5F);
    EXPECT_EQ(level->zoomIndex, 0);
    EXPECT_EQ(system.getZoomLevel(), 8);

    // The one restore is used up for all charts, not per chart. Otherwise the second chart would
    // set level to 6 and the system's zoom level to 2.
    second->restoreSavedZoomOnce();
    first->restoreSavedZoomOnce();
    EXPECT_EQ(level->zoomIndex, 0);
    EXPECT_EQ(system.getZoomLevel(), 8);
}

} // namespace
