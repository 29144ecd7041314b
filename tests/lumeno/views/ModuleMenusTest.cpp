// The module and element pop-up menus: which entries they hold for the access level, the mode and
// the tool folder, how the view's window shows them, and the module's information box.

#include "lumeno/views/ModulMenus.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/CCustomView.h"
#include "support/FakeViewWindow.h"
#include "support/PlugInRunTest.h"
#include "tests/lumeno/views/ViewInputSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Flattens a menu to one string per entry, the text key and the command number, so that a whole
// menu compares with a plain list and a failure prints readably.
std::vector<std::string> keysOf(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> keys;
    for (const MenuEntry& entry : entries) {
        // Command 0 marks a separator; its key is ignored.
        keys.push_back(entry.command == 0 ? "-" : entry.key + " " + std::to_string(entry.command));
    }
    return keys;
}

TEST(ModuleMenus, TheModuleMenuFollowsLevelModeAndToolFolder) {
    struct Case {
        int16_t level;
        uint16_t modes;
        bool design;
        std::vector<std::string> keys;
    };
    // Level 9 adds the debug and signal entries to the information entry, and level 10 the
    // initialisation group. ResetSurface does not depend on the level alone: level 8 gets it while
    // simulating but not while visualizing. A separator appears only between two groups, so the
    // level 9 row and the second row end without one.
    const Case cases[] = {
        {8, MODE_VISUALIZE, true, {"ModulInfo 1024", "-", "GoToDesign 1035"}},
        {8, MODE_VISUALIZE, false, {"ModulInfo 1024"}},
        {8, MODE_SIMULATE, false, {"ModulInfo 1024", "-", "ResetSurface 1032"}},
        {9, MODE_VISUALIZE, false, {"ModulInfo 1024", "ModulDebug 1026", "Signalview 1031", "EnergyView 1036"}},
        {10,
         MODE_SIMULATE,
         true,
         {"ModulInfo 1024", "ModulDebug 1026", "Signalview 1031", "EnergyView 1036", "-", "InitFlags 1025",
          "InitParameter 1028", "InitProcessdaten 1034", "ResetSurface 1032", "Taskview 1033", "-",
          "GoToDesign 1035"}},
        {10,
         MODE_VISUALIZE | MODE_NOEMB,
         false,
         {"ModulInfo 1024", "ModulDebug 1026", "Signalview 1031", "EnergyView 1036", "-", "InitFlags 1025",
          "InitParameter 1028", "InitProcessdaten 1034", "ResetSurface 1032", "Taskview 1033"}},
    };
    for (const Case& c : cases) {
        // Level and modes identify the failing row, except that the first two rows differ only in
        // the design flag.
        EXPECT_EQ(keysOf(modulMenuEntries({c.level, c.modes, c.design})), c.keys) << c.level << " " << c.modes;
    }
}

TEST(ModuleMenus, TheElementMenuOffersCalibrationOnlyForCalibratedChannelsWhileSimulating) {
    struct Case {
        uint16_t modes;
        ElementMenuFacts element;
        bool design;
        std::vector<std::string> keys;
    };
    // Starts from an element for which every fact holds; each copy below clears a single fact, so
    // a changed menu can be traced to that fact.
    const ElementMenuFacts analogue{true, true, true, true, true};
    ElementMenuFacts uncalibrated = analogue;
    uncalibrated.calibrated = false;
    ElementMenuFacts onlyProtocol = analogue;
    onlyProtocol.calibrationOffered = false;
    ElementMenuFacts diagram = analogue;
    diagram.withoutLinkText = false;
    // MODE_NOEMB beside MODE_VISUALIZE opens the calibration group as simulating does;
    // MODE_VISUALIZE alone hides it. Clearing calibrated removes both entries of the group,
    // clearing calibrationOffered only "Kalibrierung". The diagram row has a folder that offers
    // the design, yet loses GoToDesign because withoutLinkText is false. The \xE4 is a single
    // byte, so the keys are not UTF-8.
    const Case cases[] = {
        {MODE_SIMULATE,
         analogue,
         true,
         {"ElementInfo 1024", "Kalibrierung 1027", "Linearit\xE4tsprotokoll 1029", "-", "GoToDesign 1035"}},
        {MODE_VISUALIZE | MODE_NOEMB, onlyProtocol, false, {"ElementInfo 1024", "Linearit\xE4tsprotokoll 1029"}},
        {MODE_VISUALIZE, analogue, false, {"ElementInfo 1024"}},
        {MODE_SIMULATE, uncalibrated, false, {"ElementInfo 1024"}},
        {MODE_SIMULATE, diagram, true, {"ElementInfo 1024", "Kalibrierung 1027", "Linearit\xE4tsprotokoll 1029"}},
        {MODE_SIMULATE, ElementMenuFacts{}, true, {"ElementInfo 1024"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysOf(elementMenuEntries({10, c.modes, c.design}, c.element)), c.keys) << c.modes;
    }
}

TEST(ModuleMenus, AToolFolderNamedWinInAnyCaseHidesGoToDesign) {
    // Only the last path component counts, with either slash as separator: "/opt/win/tool" still
    // offers the design, and "winx" is no match because the whole component is compared.
    const std::pair<const char*, bool> cases[] = {
        {"/opt/tool/win", false}, {"C:\\Tools\\WIN", false}, {"/opt/tool/Win", false}, {"wIN", false},
        {"/opt/tool/winx", true}, {"/opt/win/tool", true},   {"/opt/tool/", true},     {"", true},
    };
    for (const auto& [folder, offered] : cases) {
        EXPECT_EQ(toolFolderOffersDesign(folder), offered) << folder;
        const std::vector<MenuEntry> modul = modulMenuEntries({10, MODE_SIMULATE, toolFolderOffersDesign(folder)});
        // GoToDesign is the last entry whenever it is offered, so looking at back() is enough. An
        // entry added after it would break this check.
        EXPECT_EQ(modul.back().command == 1035, offered) << folder;
        const std::vector<MenuEntry> element = elementMenuEntries({10, MODE_SIMULATE, toolFolderOffersDesign(folder)},
                                                                  {true, false, false, false, true});
        EXPECT_EQ(element.back().command == 1035, offered) << folder;
    }
}

// Installs menu texts, dialog texts and a recording message box for the tests that show something.
class ModuleMenusRun : public RunTest {
protected:
    ModuleMenusRun() {
        // Each menu entry takes three lines: the key after a colon, the German text and the
        // English one. The tests below expect the German text.
        dir.write("menues.txt", platform::encodeUtf16Le(u":ModulInfo\r\nModulinfo\r\nModule info\r\n"
                                                        u":ElementInfo\r\nElementinfo\r\nElement info\r\n"
                                                        u":GoToDesign\r\nZum Design\r\nTo the design\r\n",
                                                        true));
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":InstanzName\r\nInstanz\r\n:Description\r\nBeschreibung\r\n"
                                                          u":Information\r\nInformation\r\n:ModID\r\nModul-ID\r\n"
                                                          u":CtrID\r\nCtr-ID\r\n",
                                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        // menu_ is optional so that it can be built here, after its file is written; a plain
        // member would be constructed before this body runs.
        menu_.emplace("menues.txt", dir.path());
        setHostMenuTexts(&*menu_);
        setRuntimeMessageBox(&box);
    }
    // The run holds plain pointers to box and menu_. This body runs before the members are
    // destroyed, so both pointers are cleared while their targets still exist.
    ~ModuleMenusRun() override {
        setRuntimeMessageBox(nullptr);
        setHostMenuTexts(nullptr);
    }

    std::optional<CLang> menu_;
    RecordingMessageBox box;
};

TEST_F(ModuleMenusRun, TheViewsWindowShowsTheMenuWithItsTextsAndTheLevelStays) {
    setModeFlag(MODE_VISUALIZE);
    elementState().accessLevel = 8;
    Modul modul("Pump", nullptr);
    auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
    surface->setAttr("Nr", u"0");
    modul.appendSurface(std::move(surface));
    FakeViewWindow window;
    // The hand-over is filled before the view is constructed and names the same module, surface
    // number and type as the SetModul call below.
    openViews().handOver = {&modul, "0", Surface::SURFACE_VIS};
    CCustomView view;
    view.attachWindow(&window);
    view.SetModul(&modul, "0", Surface::SURFACE_VIS);
    IconViewHost* host = view.viewState().iconViews;
    ASSERT_NE(host, nullptr);

    host->showModulMenu(&modul, {30, 40});
    // ASSERT rather than EXPECT, since the next checks index into the list.
    ASSERT_EQ(window.menus.size(), 1U);
    EXPECT_EQ(window.menus[0].at, (platform::Point{30, 40}));
    // The test's folder is no "WIN" folder.
    EXPECT_EQ(window.menus[0].items, (std::vector<ViewWindow::MenuItem>{
                                         {1024, u"Modulinfo"}, {0, u""}, {1035, u"Zum Design"}}));
    // Level 8 shaped the menu; showing it must leave the level as it was.
    EXPECT_EQ(elementState().accessLevel, 8);

    // The element menu opens where the right button went down, whatever point it is given.
    view.setLastRightClick({7, 9});
    viewinputtest::RecordingField field({0, 0, 10, -10});
    host->showElementMenu(&field, {100, 100});
    ASSERT_EQ(window.menus.size(), 2U);
    EXPECT_EQ(window.menus[1].at, (platform::Point{7, 9}));
    // At level 8 the field gets the information entry alone, although the same folder gave the
    // module menu its GoToDesign.
    EXPECT_EQ(window.menus[1].items, (std::vector<ViewWindow::MenuItem>{{1024, u"Elementinfo"}}));
    view.attachWindow(nullptr);
}

TEST_F(ModuleMenusRun, TheInformationBoxHasFourBlocksOrFiveWithAControllerId) {
    // Declared before the modules, because withDefinition keeps a pointer to it and must be
    // destroyed first.
    ModulDef definition("Pumpe", u"");
    Modul modul("Pump1", nullptr);
    modul.setDesc(u"Kreiselpumpe");
    modul.setInfo(u"F\u00f6rdert Wasser");
    Modul withDefinition("Pump1", u"Kreiselpumpe", u"F\u00f6rdert Wasser", nullptr, &definition);
    withDefinition.ctrId = "CTR3";
    showModulInfo(modul);
    showModulInfo(withDefinition);
    ASSERT_EQ(box.shown.size(), 2U);
    // Without a definition the "Modul-ID:" heading stays and nothing follows it. The controller
    // block is missing altogether, since this module has no ctrId.
    EXPECT_EQ(box.shown[0], u"Instanz:\nPump1\n\nBeschreibung:\nKreiselpumpe\n\nInformation:\nF\u00f6rdert Wasser\n\n"
                            u"Modul-ID:\n");
    // The module ID is the definition's name "Pumpe", not the instance name "Pump1". The
    // controller ID adds the fifth block, parted from the fourth by an empty line like the others.
    EXPECT_EQ(box.shown[1], u"Instanz:\nPump1\n\nBeschreibung:\nKreiselpumpe\n\nInformation:\nF\u00f6rdert Wasser\n\n"
                            u"Modul-ID:\nPumpe\n\nCtr-ID:\nCTR3");
}

// A module without a description (the sample's tank) shows no "Description:" heading over nothing;
// one with neither text shows its instance and definition only.
TEST_F(ModuleMenusRun, TheInformationBoxLeavesOutTextsTheModuleLacks) {
    // The empty description drops its whole block, heading and blank line included, so
    // "Information:" follows the instance directly.
    Modul tank("Tank", u"", u"Beh\u00e4lter", nullptr, nullptr);
    Modul bare("Bare", nullptr);
    showModulInfo(tank);
    showModulInfo(bare);
    ASSERT_EQ(box.shown.size(), 2U);
    EXPECT_EQ(box.shown[0], u"Instanz:\nTank\n\nInformation:\nBeh\u00e4lter\n\nModul-ID:\n");
    EXPECT_EQ(box.shown[1], u"Instanz:\nBare\n\nModul-ID:\n");
}

} // namespace
