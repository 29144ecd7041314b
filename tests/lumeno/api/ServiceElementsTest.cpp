#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInStart.h"

#include "lumeno/api/ElementPath.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/surface/VisState.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessageBox.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Clock.h"
#include "support/TestHost.h"
#include "ServiceTestModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class ServiceElements : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        setRuntimeMessageBox(&box);
    }
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    RecordingMessageBox box;
};

TEST_F(ServiceElements, PathsNameElementsFromTheRoot) {
    struct Case {
        const char* path;
        const char* name; // null: none
    };
    for (const Case& c : {Case{"setpoint", "setpoint"}, Case{"Root.setpoint", "setpoint"}, Case{"Pump.Level", "Level"},
                          Case{"Level", "Level"}, Case{"Root.Pump.Level", "Level"}, Case{"Pump.nothing", nullptr},
                          Case{"Nowhere.Level", nullptr}, Case{"", nullptr}}) {
        const Element* element = findElementByPath(c.path);
        ASSERT_EQ(element != nullptr, c.name != nullptr) << c.path;
        if (element) {
            EXPECT_EQ(element->getName(), c.name) << c.path;
        }
    }
    EXPECT_EQ(findElementByPath(nullptr), nullptr);
}

TEST_F(ServiceElements, TheStandardValueInControllerUnits) {
    struct Case {
        const char* path;
        double result;
        const char* text;
    };
    for (const Case& c : {Case{"setpoint", 125, "125"}, Case{"Pump.Level", 250, "250"}, Case{"mode", 2, "2"},
                          Case{"mask", 5, "5"}, Case{"label", -1, "unchanged"}, Case{"nothing", -1, "unchanged"}}) {
        std::string text = "unchanged";
        EXPECT_EQ(piGetElemSV(c.path, text), c.result) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
    // A text's standard value is its standard text, by its own call.
    EXPECT_EQ(piGetElemSVText("label"), u"x");
    EXPECT_EQ(piGetElemSVText("Root.label"), u"x");
    EXPECT_EQ(piGetElemSVText("setpoint"), u"");
    EXPECT_EQ(piGetElemSVText("nothing"), u"");
    EXPECT_EQ(piGetElemDesc("Pump.Level"), u"Pegel");
    EXPECT_EQ(piGetElemDesc("nothing"), u"");
    EXPECT_EQ(piGetElemForcedTyp("setpoint"), -1);
    EXPECT_EQ(piGetElemForcedTyp("nothing"), -1);
}

TEST_F(ServiceElements, TheRangeCheckAcceptsWhatTheElementTakes) {
    struct Case {
        const char* path;
        const char16_t* text;
        short result;
        const char16_t* message; // of a refusal
    };
    const Case cases[] = {
        {"setpoint", u"999", 0, nullptr},  // 9.99
        {"setpoint", u"1000", 0, nullptr}, // 10.00, the high limit itself
        {"setpoint", u"0", 0, nullptr},
        {"setpoint", u"1001", 1, u"1.25\nsetpoint"},
        // Beyond what the element's two bytes hold: refused, never wrapped into a value that passes.
        {"setpoint", u"65536", 1, u"1.25\nsetpoint"},
        {"setpoint", u"4294967295", 1, u"1.25\nsetpoint"},
        {"setpoint", u"99999999999", 1, u"1.25\nsetpoint"},
        {"setpoint", u"-1", 1, u"1.25\nsetpoint"},
        {"setpoint", u"+5", 1, u"1.25\nsetpoint"}, // a value begins with a digit or "-"
        {"setpoint", u"", 1, u"1.25\nsetpoint"},
        {"Pump.Level", u"1001", 1, u"2.50\nPump.Level"},
        {"mode", u"3", 0, nullptr}, // four selections: 0 to 3
        {"mode", u"4", 1, u"2\nmode"},
        {"mask", u"7", 0, nullptr}, // a mask of three bits: 0 to 7
        {"mask", u"8", 1, u"5\nmask"},
        {"label", u"anything", 0, nullptr},
        {"nothing", u"1", 0, nullptr},
        // Four signed bytes are the controller's integer on every link: -2147483647 steps are its
        // no-value pattern, no number to take.
        {"wide", u"-2147483646", 0, nullptr},
        {"wide", u"2147483647", 0, nullptr},
        {"wide", u"-2147483647", 1, u"NOVALUE\nwide"},
        {"wide", u"-2147483648", 1, u"NOVALUE\nwide"},
        {"wide", u"NOVALUE", 1, u"NOVALUE\nwide"},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        EXPECT_EQ(piElemBereichPrfg(c.path, c.text), c.result) << c.path;
        if (c.message) {
            ASSERT_EQ(box.shown.size(), 1U) << c.path;
            EXPECT_NE(box.shown[0].find(c.message), std::u16string::npos) << platform::utf16ToUtf8(box.shown[0]);
        } else {
            EXPECT_TRUE(box.shown.empty()) << c.path;
        }
    }
}

TEST_F(ServiceElements, TheProtocolTableIsBuiltOnceInPassOrderSubModulesFirst) {
    std::string name = "x";
    EXPECT_EQ(piGetProtElem(0, name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(piGetProtElem2(1, -5, 0, name), 40) << "without a table: |value| * 8";

    EXPECT_EQ(piBuildProtElemTab(), 0);
    EXPECT_EQ(piBuildProtElemTab(), 0);
    std::vector<std::string> names;
    for (short n = 0; piGetProtElem(n, name) != 0; ++n) {
        names.push_back(name);
    }
    // Pass DI (sub-module first), DO, AI, PROC.
    const std::vector<std::string> expected{"Pump.dry", "Root.fault", "Root.run", "Root.temp", "Root.work"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(piGetProtElem(0, name), 8);
    EXPECT_EQ(piGetProtElem(99, name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(piGetProtElem2(99, 1, 99, name), 0);
}

TEST_F(ServiceElements, TheTrendWindowRefusesAReversedStretch) {
    // 1 January 2026 and the day before.
    const int32_t day = 2026 << 16 | 1 << 8 | 1;
    const int32_t dayBefore = 2025 << 16 | 12 << 8 | 31;
    piSetGrStartEnd(0, day, 0, dayBefore, true);
    ASSERT_EQ(box.shown.size(), 1U);
    EXPECT_FALSE(plugInSystem()->isWindowFixed());
}

TEST_F(ServiceElements, TodaysDate) {
    platform::FakeClock clock;
    clock.time.year = 2026;
    clock.time.month = 3;
    clock.time.day = 7;
    platform::setClock(&clock);
    EXPECT_EQ(piGetSystemDatum(), "07.03.2026");
    platform::setClock(nullptr);
}

TEST_F(ServiceElements, ValueBlocksReachTheElementsAndTheirEventsTheNotifier) {
    struct Event {
        int16_t kind;
        bool withList;
        std::u16string text;
    };
    static std::vector<Event> events;
    events.clear();
    // Registered as the main program does, so the events reach what it gave.
    piSetEvtNofifier([](int16_t kind, bool withList, const char16_t* text) { events.push_back({kind, withList, text}); });
    systemSettings().eventList.push_back({5, u"high"});
    piUpdateAllElements(std::vector<uint8_t>(4, 0)); // too short for anything
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, 5);
    EXPECT_TRUE(events[0].withList);
    EXPECT_EQ(events[0].text, u"high");
    EXPECT_TRUE(systemSettings().eventList.empty());

    plugInSystem()->setUpdateAll(true);
    piUpdateVis();
    EXPECT_FALSE(plugInSystem()->isUpdateAll());
}

// The numbers of a block reach the numeric elements that the controller exchanges, each from its
// place in the block behind the time stamp, in controller units; an element the block is too short
// for keeps its value.
TEST_F(ServiceElements, ValueBlocksReachTheNumericElementsInTheirUnits) {
    struct Case {
        const char* path;
        int32_t raw;
        double value;
    };
    const Case cases[] = {{"setpoint", 725, 7.25}, {"Pump.Level", 250, 2.5}, {"work", 999, 999.0}, {"temp", -35, -3.5}};
    // Ids and places as the controller's element table gives them, one element after the other.
    int32_t id = 1;
    int32_t offset = 0;
    for (const Case& c : cases) {
        Element* e = findElementByPath(c.path);
        ASSERT_NE(e, nullptr) << c.path;
        e->setElementId(id++);
        e->setImageOffset(offset);
        offset += e->getByteSize();
    }
    std::vector<uint8_t> block(8 + static_cast<std::size_t>(offset), 0);
    for (const Case& c : cases) {
        const Element* e = findElementByPath(c.path);
        for (int16_t i = 0; i < e->getByteSize(); ++i) {
            block[8 + static_cast<std::size_t>(e->getImageOffset() + i)] = static_cast<uint8_t>(c.raw >> (8 * i));
        }
    }
    piUpdateAllElements(block);
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(findElementByPath(c.path)->getValue(), c.value) << c.path;
    }
    piUpdateAllElements(std::vector<uint8_t>(8, 0));
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(findElementByPath(c.path)->getValue(), c.value) << c.path << ": a block without it";
    }
}

TEST_F(ServiceElements, TheControllersDisplayTextGoesToTheEmulationLineByLine) {
    class Feed : public DisplayEmulation {
    public:
        void copyImage(platform::Dc&, int16_t, int32_t, int32_t) override {}
        bool imageChanged(int16_t) const override { return false; }
        void putMouseClickInQueue(int32_t, int32_t, int32_t, int16_t) override {}
        void switchOnDisplayInput() override {}
        void setText(int16_t column, int16_t row, std::string_view text, int16_t width, int16_t lines,
                     int16_t lineHeight) override {
            texts.push_back(std::to_string(column) + "," + std::to_string(row) + ":" + std::string(text) + ":" +
                            std::to_string(width) + "x" + std::to_string(lines) + "/" + std::to_string(lineHeight));
        }
        std::vector<std::string> texts;
    } feed;
    visState().displayEmulation = &feed;
    piSetDisplaytext(2, 1, "ABCDEFGH and more", 4, 2);
    piSetDisplaytext(0, 0, "x", 0, 1);
    EmbDisplay display;
    display.cy = 12;
    registerEmbDisplay(display);
    piSetDisplaytext(-1, -1, "AB", 2, 1);
    visState().displayEmulation = nullptr;
    // Without a definition the lines stand 8 pixels apart, else its character height.
    EXPECT_EQ(feed.texts, (std::vector<std::string>{"2,1:ABCDEFGH:4x2/8", "-1,-1:AB:2x1/12"}));
}

TEST_F(ServiceElements, WithoutADisplayEmulationTheFeedIsDroppedQuietly) {
    // Every run binds the display library's emulation; this one goes without, and nothing about
    // a missing part of the program is told.
    visState().displayEmulation = nullptr;
    const std::size_t linesBefore = lineSink->toolLines.size();
    piSetDisplaytext(0, 0, "HELLO", 5, 1);
    piSetDisplayPixel(1, 1);
    EXPECT_EQ(piGetDispOrientation(), 0);
    EXPECT_EQ(piIsDisplayGrafic(), 0);
    piClearDisplay();
    piSwitchPlaybackScreen(true);
    EXPECT_EQ(lineSink->toolLines.size(), linesBefore);
}

TEST_F(ServiceElements, ParameterFilesAnswerWhetherTheyWereRead) {
    dir.write("params.xml", "<?xml version=\"1.0\"?>\n<SDL><PAR_HEADER PARAM_LEN=\"12\" GERAET_ID=\"4711\" "
                            "PARAM_VER=\"3\"/><PARAMETERS><ELEMENT Name=\"Pump.Level\" Wert=\"250\"/>"
                            "<SYS_ELEM Name=\"clock\" Wert=\"1\"/><SYS_ELEM Name=\"Root.setpoint\"/>"
                            "<ELEMENT Name=\"setpoint\" Wert=\"125\"/></PARAMETERS></SDL>");
    dir.write("broken.xml", "<SDL><PAR_HEADER PARAM_LEN=\"12\"");
    struct Case {
        const char* file;
        int result;
        std::size_t values;
    };
    for (const Case& c : {Case{"params.xml", 1, 3}, Case{"broken.xml", 0, 0}, Case{"missing.xml", -1, 0}}) {
        parHeader header;
        std::vector<parValue> values;
        const std::size_t shown = box.shown.size();
        EXPECT_EQ(piImportParXml(c.file, header, values), c.result) << c.file;
        EXPECT_EQ(values.size(), c.values) << c.file;
        // Only the file cut short is news to the operator; a missing one is the caller's to report.
        EXPECT_EQ(box.shown.size() - shown, c.result == 0 ? 1U : 0U) << c.file;
    }
    parHeader header;
    std::vector<parValue> values;
    ASSERT_EQ(piImportParXml("params.xml", header, values), 1);
    EXPECT_EQ(header.paramLength + "/" + header.deviceId + "/" + header.paramVersion, "12/4711/3");
    // A name of a known module becomes absolute; an entry without a value is left out and gives
    // the next entry neither its name nor its system kind.
    EXPECT_EQ(values[0].path, "Root.Pump.Level");
    EXPECT_EQ(values[0].value, u"250");
    EXPECT_EQ(values[1].kind, parValue::systemKind);
    EXPECT_EQ(values[2].path, "setpoint");
    EXPECT_EQ(values[2].value, u"125");
    EXPECT_EQ(values[2].kind, parValue::parameterKind);
    EXPECT_EQ(piImportParXml(nullptr, header, values), -1);
}

// A parameter file names each element as the compilation's struct.lst does, from the root: such a
// name comes back as written, and a name from a module is made absolute the same way.
TEST_F(ServiceElements, ParameterFileNamesAreReadAsStructListPaths) {
    struct Case {
        const char* written;
        const char* read;
    };
    const Case cases[] = {{"Pump.Level", "Root.Pump.Level"},
                          {"Root.Pump.Level", "Root.Pump.Level"},
                          {"setpoint", "setpoint"},
                          {"Root.setpoint", "Root.setpoint"},
                          {"Other.x", "Other.x"}};
    for (const Case& c : cases) {
        dir.write("names.xml", std::string("<SDL><PAR_HEADER PARAM_LEN=\"12\"/><PARAMETERS><ELEMENT Name=\"") +
                                   c.written + "\" Wert=\"1\"/></PARAMETERS></SDL>");
        parHeader header;
        std::vector<parValue> values;
        ASSERT_EQ(piImportParXml("names.xml", header, values), 1) << c.written;
        ASSERT_EQ(values.size(), 1U) << c.written;
        EXPECT_EQ(values[0].path, c.read) << c.written;
    }
}

// The set goes into the file the operator chooses, which the project settings then remember with
// the folder; a cancelled choice writes nothing and changes no setting.
TEST_F(ServiceElements, ParameterSetsAreSavedWhereTheOperatorChooses) {
    struct ChoosingHost : TestHost {
        std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest& request) override {
            asked.push_back(request);
            return choice;
        }
        std::optional<std::filesystem::path> choice;
        std::vector<SaveFileRequest> asked;
    } host;
    const parHeader header{"4", "4711", "3"};
    const std::vector<parValue> values{{"Root.setpoint", u"125", parValue::parameterKind}};
    piExportParXml(header, values);
    ASSERT_EQ(host.asked.size(), 1U);
    // Without settings the dialog proposes the default name, in the project folder: the default
    // folder "C:\" is none here.
    EXPECT_EQ(host.asked[0].folder, FDgetProjectFolder());
    EXPECT_EQ(host.asked[0].fileName, "parameter.xml");
    ASSERT_EQ(host.asked[0].filters.size(), 2U);
    EXPECT_EQ(host.asked[0].filters[1].name, u"All (*.*)");
    // Titled as saving parameters, not with the neighbouring text "Wert".
    EXPECT_EQ(host.asked[0].title, dlgTexts().getText("TEXT34"));
    EXPECT_NE(host.asked[0].title, dlgTexts().getText("TEXT35"));
    EXPECT_EQ(piGetProjectIniString("General", "PARFILE", "none"), "none");

    host.choice = dir.path() / "saved.xml";
    piExportParXml(header, values);
    parHeader readHeader;
    std::vector<parValue> read;
    ASSERT_EQ(piImportParXml((dir.path() / "saved.xml").string().c_str(), readHeader, read), 1);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].path, "Root.setpoint");
    EXPECT_EQ(read[0].value, u"125");
    EXPECT_EQ(piGetProjectIniString("General", "PARFILE", "none"), (dir.path() / "saved.xml").string());
    // PATH names the folder saved into, not the one proposed.
    EXPECT_EQ(piGetProjectIniString("General", "PATH", "none"), dir.path().string());
    // The next save proposes the file saved last, in the folder that PATH names.
    std::filesystem::create_directory(dir.path() / "sets");
    piWriteProjectIniString(u"General", u"PATH", platform::utf8ToUtf16((dir.path() / "sets").string()));
    host.choice.reset();
    piExportParXml(header, values);
    EXPECT_EQ(host.asked.back().folder, dir.path() / "sets");
    EXPECT_EQ(host.asked.back().fileName, "saved.xml");

    // A file that cannot be written is told, and the last one written stays the remembered one.
    const std::size_t shown = box.shown.size();
    host.choice = dir.path() / "missing" / "saved.xml";
    piExportParXml(header, values);
    EXPECT_EQ(box.shown.size(), shown + 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    EXPECT_EQ(piGetProjectIniString("General", "PARFILE", "none"), (dir.path() / "saved.xml").string());
}

TEST_F(ServiceElements, TheParameterProtocolListsTheParametersModuleByModule) {
    piSetKommaAlsTrenner(false);
    piWriteParameterProt("protocol.txt");
    ASSERT_EQ(box.shown.size(), 1U);
    const std::string text = dir.read("protocol.txt");
    // The sub-module first; a binary value and a string have no unit column.
    EXPECT_EQ(text.find("\r\nPump\r\nLevel;Pegel; 2,50; bar\r\n"), 0U) << text;
    EXPECT_NE(text.find("\r\nRoot\r\nsetpoint;Sollwert; 1,25; bar\r\nmode;Betriebsart;Auto\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("temp;"), std::string::npos) << "an analog input is no parameter";

    piWriteParameterProt("missing/protocol.txt");
    EXPECT_EQ(box.shown.size(), 2U);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

} // namespace
