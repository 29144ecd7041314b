// The debug view's surfaces of a module's state machines and activities: a picture and an icon
// surface per diagram, named on from "1", and the state elements that the pictures follow.

#include "interfaces/DomElement.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Activity.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/VisActivity.h"
#include "lumeno/views/VisStatMach.h"
#include "support/PlugInRunTest.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two machines with a template between them, a section of two activities and one of a third.
constexpr const char* model = R"~(<?xml version="1.0"?>
<MODEL>
  <DEVICEDEF>
    <EBIN DID="2" ID="OnOff" NumSel="2" Default="Aus">
      <EB_ENTRY SelTxt="Aus" DescTxt="Aus" Define="OFF"/>
      <EB_ENTRY SelTxt="Ein" DescTxt="Ein" Define="ON"/>
    </EBIN>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <SUBMODUL DID="11" Name="Pump" ID="PumpDef" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="PumpDef">
      <ELEMENT DID="21" Name="Status" ID="OnOff" AssignType="PAR" FormatString="IS=Other, SV=0"/>
      <ELEMENT DID="22" Name="MyStatus" ID="OnOff" AssignType="PAR" FormatString="IS=M2, SV=0"/>
      <ELEMENT DID="23" Name="Step" ID="OnOff" AssignType="PAR" FormatString="SV=0"/>
      <STATEMACHINE DID="30">
        <MACHINE DID="31" Name="M1" TYP="PERM">
          <STATE DID="32" Name="A" Type="1"><TRANSITION DID="33" Cond="1" NewState="U"/></STATE>
          <UNITSTATE DID="34" Name="U">
            <STATE DID="35" Name="U1" Type="1"/>
            <STATE DID="36" Name="U2"/>
          </UNITSTATE>
        </MACHINE>
        <MACHINE DID="40" Name="T" TYP="PERM">
          <ENTRYPT DID="41" Name="In"><TRANSITION DID="42" Cond="1" NewState="X"/></ENTRYPT>
          <STATE DID="43" Name="X"/>
        </MACHINE>
        <MACHINE DID="50" Name="M2" TYP="PERM">
          <STATE DID="51" Name="B" Type="1"/>
        </MACHINE>
      </STATEMACHINE>
      <ACTIVITYCHARTS DID="60">
        <ACTIVITY DID="61" Name="A1" TYP="PERM">
          <START DID="62"><FLOW DID="63" NewState="E1"/></START><END DID="64" Name="E1"/>
        </ACTIVITY>
        <ACTIVITY DID="65" Name="A2" TYP="PERM">
          <START DID="66"><FLOW DID="67" NewState="E2"/></START><END DID="68" Name="E2"/>
        </ACTIVITY>
      </ACTIVITYCHARTS>
      <ACTIVITYCHARTS DID="70">
        <ACTIVITY DID="71" Name="A3" TYP="PERM">
          <START DID="72"><FLOW DID="73" NewState="E3"/></START><END DID="74" Name="E3"/>
        </ACTIVITY>
      </ACTIVITYCHARTS>
    </MODUL>
  </MODULDEF>
</MODEL>
)~";

// The fixture runs a real import: SetUp writes the files, imports them and keeps the module with
// the diagrams together with its debug view. The cases then read what the import has built; one of
// them also sets a state element's value to see the picture follow it.
class DebugSurfaces : public RunTest {
protected:
    void SetUp() override {
        errHandler().setSystemLanguage(1);
        dir.write("statmach.txt", "###1 template\r\n");
        // Both files must be in place before importForViewing, which builds the run model from
        // them.
        dir.write("modul.xml", model);
        importForViewing(run);
        // The fatal checks end SetUp at the first null pointer, before the next step would
        // dereference it.
        ASSERT_NE(runModel().root, nullptr);
        // PumpDef enters the model as the only SUBMODUL of System, so the root's first child is
        // the module with the diagrams.
        pump = runModel().root->getFirstChild();
        ASSERT_NE(pump, nullptr);
        debug = pump->getDebugView();
        ASSERT_NE(debug, nullptr);
    }

    // Walks Pump's own element list and compares names. Returns nullptr when no element has the
    // name, so callers check the result before they use it.
    Element* element(const std::string& name) const {
        for (Element* e = pump->getFirstElement(); e; e = e->getNext()) {
            if (e->getName() == name) {
                return e;
            }
        }
        return nullptr;
    }

    // Both point into the imported model and are not owned by the fixture.
    Modul* pump = nullptr;
    Modul* debug = nullptr;
};

// Machines and activities share one count in document order: M1 is "1", M2 is "2", A1 is "3", A2
// is "4" and A3 is "5". The expected list also fixes the order: the picture surface of a diagram
// comes before its icon surface, surface "0" stands first and the energy surface last.
TEST_F(DebugSurfaces, EachDiagramGetsAPictureAndAnIconSurfaceNumberedOnPastTheTemplate) {
    std::vector<std::string> surfaces;
    for (const Surface* s = debug->getFirstSurface(); s; s = s->getNext()) {
        // A line reads name/surface type:object types. "2/0:31," is surface "2" of type 0 with a
        // single object of type 31, a state machine picture; 39 is an activity picture and 4 the
        // icon object.
        std::string line = s->getName() + "/" + std::to_string(s->getType()) + ":";
        // Surface "0" lists the module's elements, which DebugView's tests show.
        for (VisObj* o = s->getName() == "0" ? nullptr : s->getFirstVisObj(); o; o = o->getNext()) {
            line += std::to_string(o->getType()) + ",";
        }
        surfaces.push_back(line);
    }
    // The template T makes no surface and takes no number; the second section goes on with 5.
    EXPECT_EQ(surfaces, (std::vector<std::string>{"0/0:", "1/0:31,", "1/1:4,", "2/0:31,", "2/1:4,", "3/0:39,",
                                                  "3/1:4,", "4/0:39,", "4/1:4,", "5/0:39,", "5/1:4,",
                                                  "Energy_DebugPump/0:"}));
    // The icon surface has the same name as the picture surface of its diagram; only the surface
    // type passed to findSurface tells the two apart.
    const auto* icon = dynamic_cast<VisSize*>(debug->findSurface(Surface::SURFACE_ICON, "2")->getFirstVisObj());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->id, VisPict::internalStateMachineName);
    EXPECT_EQ(icon->xPos, 0);
    EXPECT_EQ(icon->yPos, 0);
    EXPECT_EQ(icon->zoom, 100);
    EXPECT_NE(icon->getPicture(), nullptr);

    // Number 2 belongs to M2 although it is the third MACHINE in the model, because T is passed
    // over.
    const auto* m2 = dynamic_cast<VisStatMach*>(debug->findSurface(Surface::SURFACE_VIS, "2")->getFirstVisObj());
    ASSERT_NE(m2, nullptr);
    EXPECT_NE(m2->getHandle(), 0);
    EXPECT_NE(m2->getElement(), nullptr);
    // A3 is the single activity of the second ACTIVITYCHARTS section, so its name under "5" shows
    // that the count does not start again with a section.
    const auto* a3 = dynamic_cast<VisActivity*>(debug->findSurface(Surface::SURFACE_VIS, "5")->getFirstVisObj());
    ASSERT_NE(a3, nullptr);
    EXPECT_EQ(a3->getActivity().name, "A3");
    // An activity's handle has its highest bit set; the mask leaves just that bit for the
    // comparison. The machine's handle above is only required to be nonzero.
    EXPECT_EQ(a3->getHandle() & 0x80000000, 0x80000000);
}

// An element's auxiliary name is the number of the picture it is bound to, and an empty name means
// that it is bound to none.
TEST_F(DebugSurfaces, StateElementsOfAMachineAndItsUnitStatesAreBoundToItsPicture) {
    struct Case {
        const char* element;
        const char* auxName;
    };
    // Stat_M1 and the element of its unit state, Stat_M1_U, share picture "1", while OldStat_M1
    // stays unbound. MyStatus reaches picture "2" through IS=M2 in its format string. Status names
    // Other, which is no machine of this model, and Step has no IS entry, so both stay empty.
    const Case cases[] = {
        {"Stat_M1", "1"},  {"Stat_M1_U", "1"}, {"OldStat_M1", ""}, {"Stat_M2", "2"},
        {"MyStatus", "2"}, {"Status", ""},     {"Stat_T", ""},     {"Step", ""},
    };
    for (const Case& c : cases) {
        Element* e = element(c.element);
        // The template's element may be absent altogether. If it exists, it goes through the
        // checks below and must have an empty auxiliary name.
        if (std::string(c.element) == "Stat_T" && !e) {
            continue;
        }
        ASSERT_NE(e, nullptr) << c.element;
        EXPECT_EQ(e->getAuxName(), c.auxName) << c.element;
    }
    const auto* m1 = dynamic_cast<VisStatMach*>(debug->findSurface(Surface::SURFACE_VIS, "1")->getFirstVisObj());
    ASSERT_NE(m1, nullptr);
    // The count is checked fatally because the two indexed reads after it need both entries. The
    // order is fixed too: the machine's own element comes first, then that of its unit state.
    ASSERT_EQ(m1->stateElementCount(), 2U);
    EXPECT_EQ(m1->stateElement(0), element("Stat_M1"));
    EXPECT_EQ(m1->stateElement(1), element("Stat_M1_U"));
    EXPECT_FALSE(m1->context.empty());
    // The picture reads the state the element's value selects.
    Element* state = element("Stat_M1");
    // Value 2 selects U, the second of M1's two outer states. The shown value is refreshed before
    // the selection text and the picture are read.
    state->setValue(2);
    state->updateShownValue();
    EXPECT_EQ(state->getValueSelText(), "U");
    // This is the same object as m1, fetched again through a pointer that is not const so that
    // update can be called on it.
    auto* picture = dynamic_cast<VisStatMach*>(debug->findSurface(Surface::SURFACE_VIS, "1")->getFirstVisObj());
    picture->update(testView.input());
    // After update the current nodes are keyed by machine name, and the entry for M1 is the DOM
    // node of the state it is in. The fatal count check keeps at() from throwing when the entry is
    // missing.
    ASSERT_EQ(picture->currentNodes().count("M1"), 1U);
    EXPECT_EQ(picture->currentNodes().at("M1")->attribute(u"Name"), u"U");
    // The import gives activities no link name, so no element is bound to their pictures.
    const auto* a1 = dynamic_cast<VisActivity*>(debug->findSurface(Surface::SURFACE_VIS, "3")->getFirstVisObj());
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->getStepElement(), nullptr);
}

} // namespace
