// The debug view every module gets: the debug module, the columns of its surface "0" and what each
// communicated element shows there.

#include "lumeno/views/DebugView.h"

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/surface/Surface.h"
#include "support/PlugInRunTest.h"
#include "tests/lumeno/views/SurfaceObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An element of an assign type with the link text and number of selections of the test's choice.
class TestElement : public Element {
public:
    // The full name is set in the body because it needs getName(), which works only once the base
    // is built. The parameter has been moved from by then and must not be read again. "Speed"
    // becomes "Root_Plant_Speed", the form the expected field lines show.
    TestElement(std::string name, int16_t assignType, std::string link = {}, int selections = 0)
        : Element(std::move(name), 2, std::make_unique<Assign>(assignType)), link_(std::move(link)),
          selections_(selections) {
        setFullName("Root_Plant_" + getName());
    }
    // The overrides let a case choose link and selection count directly, with no diagram or
    // element definition behind the element.
    std::string getAuxName() override { return link_; }
    int getNumSel() override { return selections_; }

private:
    std::string link_;
    int selections_;
};

// Each case fills the module Plant with elements, calls buildDebugView and compares the text lines
// that describeSurface makes of surface "0".
class DebugView : public RunTest {
protected:
    // The cast back to TestElement holds because appendElement is given exactly such an object.
    // Plant owns the element, so the reference must not outlive the fixture.
    TestElement& add(std::string name, int16_t assignType, std::string link = {}, int selections = 0) {
        return static_cast<TestElement&>(
            *plant.appendElement(std::make_unique<TestElement>(std::move(name), assignType, std::move(link), selections)));
    }
    // Looks the surface up anew on each call, since a case may build the debug view twice. Before
    // the first build there is no debug module and the result is nullptr.
    const Surface* mainSurface() const { return plant.debugView ? plant.debugView->findSurface(0, "0") : nullptr; }

    Modul root{"Root", nullptr};
    // A reference to the child that root owns, so root has to be declared before it.
    Modul& plant = *root.appendChild(std::make_unique<Modul>("Plant", &root));
};

TEST_F(DebugView, TheDebugModuleStandsBesideItsModule) {
    // The module's only element is not communicated, which is what leaves the main surface empty
    // at the end of this case.
    add("Speed", 1).getAssign()->setCommunicated(false);
    int hooked = 0;
    DebugViewHooks hooks;
    // The counter is passed by reference from hook to hook: the first one finds "1" and leaves
    // "2", which the activity hook must then find. This is how the numbering of diagrams runs on
    // from machines to activities.
    hooks.addStateMachineSurfaces = [&](Modul& modul, Modul& debug, std::string& counter) {
        EXPECT_EQ(counter, "1");
        counter = "2";
        EXPECT_EQ(&modul, &plant);
        hooked += 1;
        auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
        surface->setAttr("Nr", u"1");
        debug.appendSurface(std::move(surface));
    };
    hooks.addActivitySurfaces = [&](Modul&, Modul&, std::string& counter) {
        EXPECT_EQ(counter, "2");
        // The hooks add 1 and 10, so a total of 11 stands for one run of each.
        hooked += 10;
    };
    buildDebugView(&plant, hooks);
    // A null module is accepted and runs no hook, otherwise the total would exceed 11.
    buildDebugView(nullptr, hooks);

    ASSERT_NE(plant.debugView, nullptr);
    Modul& debug = *plant.debugView;
    EXPECT_EQ(debug.getName(), "DebugPlant");
    EXPECT_EQ(debug.getRawDesc(), u"Plant");
    EXPECT_EQ(debug.getRawInfo(), u"Module View");
    // Plant is the outer module of the debug module, yet Plant's child list stays empty: the debug
    // module is reached through debugView alone.
    EXPECT_EQ(debug.getOuter(), &plant);
    EXPECT_EQ(debug.getDefinition(), nullptr);
    EXPECT_EQ(debug.isDebugView, 1);
    EXPECT_EQ(plant.getFirstChild(), nullptr);
    EXPECT_EQ(hooked, 11);
    std::vector<std::string> surfaces;
    for (const Surface* s = debug.getFirstSurface(); s; s = s->getNext()) {
        surfaces.push_back(s->getName() + "/" + std::to_string(s->getType()));
    }
    EXPECT_EQ(surfaces, (std::vector<std::string>{"0/0", "1/0", "Energy_DebugPlant/0"}));
    // Nothing communicated: an empty main surface.
    EXPECT_TRUE(describeSurface(mainSurface()).empty());
}

// The elements are added in another order than they are shown in, so the result depends on the
// groups and not on the list. A column is 250 wide and the next starts 260 further right, at 10,
// 270 and 530. Its frame is 20 high per row plus 20: 40 for one row, 60 for the two of Param. The
// element of assign type 2 gets no row.
TEST_F(DebugView, ColumnsFollowTheGroupOrderWithTheirFramesCaptionsAndFields) {
    add("Par1", 1);
    add("State", 22);
    add("Sys1", 17);
    add("Din", 6);
    add("Ignored", 2);
    buildDebugView(&plant);
    const std::vector<std::string> expected{
        // Globals: one element; "Stat:" has no caption.
        "rect 10,-50 250x40 BLACK",
        "text 20,-3 Globals",
        "field 150,-40 VNText1 Root_Plant_State MD=7 PD=-100,0 NC=13 DL=15 SN=1",
        // IO
        "rect 270,-50 250x40 BLACK",
        "text 280,-3 IO",
        "text 280,-26 DI:",
        "field 410,-40 VNText1 Root_Plant_Din MD=7 PD=-100,0 NC=13 DL=15 SN=1",
        // Param, "Sys:" before "Par:", one row each.
        "rect 530,-70 250x60 BLACK",
        "text 540,-3 Param",
        "text 540,-26 Sys:",
        "field 670,-40 VNText1 Root_Plant_Sys1 MD=7 PD=-100,0 NC=13 DL=15 SN=1",
        "text 540,-46 Par:",
        "field 670,-60 VNText1 Root_Plant_Par1 MD=7 PD=-100,0 NC=13 DL=15 SN=1",
    };
    EXPECT_EQ(describeSurface(mainSurface()), expected);
}

// The module prefix is dropped, so "Pump_Motor" shows as "Motor". "Pump_Motor_Run" continues the
// name above it and keeps only "Run" behind the mark. A long name is cut after 15 characters and
// ends with the mark. The OldStat element gets no row, which leaves three rows and a frame of 3 *
// 20 + 20 = 80.
TEST_F(DebugView, DiagramElementsShowTheirIconOnceAndTheirNamesShortened) {
    add("Pump_Motor", 22, "1").parseFormatString(u"IS=Off", "");
    add("Pump_Motor_Run", 22, "1").parseFormatString(u"IS=Off", "");
    add("Pump_OldStatMotor", 22, "1").parseFormatString(u"IS=Off", "");
    add("Tank_AVeryLongStateMachineName", 22, "2").parseFormatString(u"IS=Off", "");
    buildDebugView(&plant);
    const std::vector<std::string> expected{
        "rect 10,-90 250x80 BLACK",
        "text 20,-3 Charts",
        "icon 238,-25 DebugPlant 1",
        "text 20,-26 Motor",
        "field 150,-40 VNText1 Root_Plant_Pump_Motor MD=1 NC=10",
        "text 20,-46 \xBBRun",
        "field 150,-60 VNText1 Root_Plant_Pump_Motor_Run MD=1 NC=10",
        "icon 238,-65 DebugPlant 2",
        "text 20,-66 AVeryLongStateM\xBB",
        "field 150,-80 VNText1 Root_Plant_Tank_AVeryLongStateMachineName MD=1 NC=10",
    };
    EXPECT_EQ(describeSurface(mainSurface()), expected);
    // The third object, after the frame and the heading, is the icon for link "1". It leads to the
    // icon surface in the debug module, not in Plant.
    const auto* icon = dynamic_cast<VisIcon*>(mainSurface()->getFirstVisObj()->getNext()->getNext());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->modul, plant.debugView.get());
    EXPECT_EQ(icon->surfaceType, Surface::SURFACE_ICON);
}

TEST_F(DebugView, TwoSelectionElementsGetALampExceptInputAndOutputEvents) {
    add("Valve", 16, {}, 2);
    add("Start", 29, {}, 2);
    // Without the lamp's definition the field stands alone.
    buildDebugView(&plant);
    // Index 3 is the first field, after the frame, the heading and the "Flag:" caption.
    EXPECT_EQ(describeSurface(mainSurface())[3], "field 150,-40 VNText1 Root_Plant_Valve MD=7 PD=-100,0 NC=13 DL=15 SN=1");

    auto* lamp = visDefList().append(std::make_unique<VisBinDefIcon>());
    // The build finds the lamp's definition by this name, so it must match the one in the expected
    // field line.
    lamp->name = "VLampSYe";
    // Building again replaces the earlier view: the expected list holds one set of rows, not two.
    // With the lamp at 150 the text field moves to 170, its NC falls from 13 to 10 and its PD goes
    // from -100 to -120, so x plus PD stays at 50.
    buildDebugView(&plant);
    const std::vector<std::string> expected{
        "rect 10,-70 250x60 BLACK",
        "text 20,-3 Globals",
        "text 20,-26 Flag:",
        "field 150,-33 VLampSYe Root_Plant_Valve MD=4",
        "field 170,-40 VNText1 Root_Plant_Valve MD=7 PD=-120,0 NC=10 DL=15 SN=1",
        "text 20,-46 IEvt:",
        "field 150,-60 VNText1 Root_Plant_Start MD=7 PD=-100,0 NC=13 DL=15 SN=1",
    };
    EXPECT_EQ(describeSurface(mainSurface()), expected);
    // Both fields of the lamp's element are bound to it.
    for (VisObj* object = mainSurface()->getFirstVisObj(); object; object = object->getNext()) {
        // Frames and texts are no VisElem and are skipped by the cast.
        if (auto* field = dynamic_cast<VisElem*>(object)) {
            EXPECT_NE(field->getElement(), nullptr);
            EXPECT_EQ(field->getElement()->getFullName(), field->getNameText());
        }
    }
}

} // namespace
