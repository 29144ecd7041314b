// The energy debug surface of a module: a column per energy group with the module's own sums, its
// sub-modules' sums and its energy elements.

#include "lumeno/views/DebugView.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/surface/Surface.h"
#include "support/PlugInRunTest.h"
#include "tests/lumeno/views/SurfaceObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds a module with two energy definitions, one for group E1 and one for E2. A case decides
// which groups are registered, and that decides which columns appear.
class EnergySurface : public RunTest {
protected:
    EnergySurface() {
        consumer.setEnergyKind(1, "E1");
        otherGroup.setEnergyKind(1, "E2");
    }
    // The full name joins module and element name, as in "Pump_Energy_Sum_E1", which is what a
    // bound field shows in the expected lines.
    static void add(Modul& modul, std::string name) {
        auto element = std::make_unique<Element>(std::move(name), 4, std::make_unique<Assign>(0));
        element->setFullName(modul.getName() + "_" + element->getName());
        modul.appendElement(std::move(element));
    }
    // The definition's name must be set before this call, because the full name is put together
    // from it here.
    static void addEnergy(Modul& modul, ElementDef& definition) {
        auto element = std::make_unique<Element>(&definition, std::make_unique<Assign>(0));
        element->setFullName(modul.getName() + "_" + definition.name);
        modul.appendElement(std::move(element));
    }

    // The definitions are declared before plant, which holds pointers to them. They are therefore
    // built before it and destroyed after it.
    ModulDef plain{"Plain", u""};
    ModulDef virtualDef{"Virtual", u""};
    ElementDef consumer;
    ElementDef otherGroup;
    Modul plant{"Plant", u"", u"", nullptr, &plain};
};

TEST_F(EnergySurface, WithoutEnergyGroupsTheSurfaceHasNoObjects) {
    const std::unique_ptr<Surface> surface = buildEnergyDebugSurface(plant);
    EXPECT_EQ(surface->getName(), "Energy_DebugPlant");
    EXPECT_EQ(surface->getType(), Surface::SURFACE_VIS);
    EXPECT_EQ(surface->getFirstVisObj(), nullptr);
}

TEST_F(EnergySurface, AColumnPerGroupWithSumsSubModulesAndEnergyElements) {
    // Only E1 is registered, so the element "Light" of group E2 gets no row although it is in the
    // module.
    modelRoots().energyGroups.emplace("E1", ElementInfo("E1"));
    // VIRT set to 1 makes the definition virtual, and the sub-module "Shape" that uses it is left
    // out of the "Mod:" rows.
    virtualDef.setAttr("VIRT", u"1");
    for (const char* name : {"Energy_Overall_E1", "Energy_Sum_E1"}) {
        add(plant, name);
    }
    Modul& first = *plant.appendChild(std::make_unique<Modul>("Pump", u"", u"", &plant, &plain));
    add(first, "Energy_Sum_E1");
    plant.appendChild(std::make_unique<Modul>("Shape", u"", u"", &plant, &virtualDef));
    // The second sub-module lacks its sum: its field stays unbound.
    plant.appendChild(std::make_unique<Modul>("Fan", u"", u"", &plant, &plain));
    consumer.name = "Heater";
    addEnergy(plant, consumer);
    otherGroup.name = "Light";
    addEnergy(plant, otherGroup);

    const std::unique_ptr<Surface> surface = buildEnergyDebugSurface(plant);
    const std::string options = " MD=7 PD=-100,0 NC=13 DL=15";
    // Rows go down in steps of 20, from -40 to -120, and a caption stands 14 above the first field
    // of its part. Five rows give a frame of 5 * 20 + 20 = 120. An unbound field shows module and
    // element name in brackets. Frame and heading follow the rows in the list.
    const std::vector<std::string> expected{
        "text 20,-26 CO:",
        "field 150,-40 VNText1 Plant_Energy_Overall_E1" + options,
        "field 150,-60 VNText1 Plant_Energy_Sum_E1" + options,
        "text 20,-66 Mod:",
        "field 150,-80 VNText1 Pump_Energy_Sum_E1" + options,
        "field 150,-100 VNText1 (Fan.Energy_Sum_E1)" + options,
        "text 20,-106 Elem:",
        "field 150,-120 VNText1 Plant_Heater" + options,
        // Five rows: the two own sums, two sub-modules and one element.
        "rect 10,-130 250x120 BLACK",
        "text 20,-3 E1",
    };
    EXPECT_EQ(describeSurface(surface.get()), expected);
}

TEST_F(EnergySurface, GroupsAreColumnsInKeyOrderAndAVirtualModuleShowsNone) {
    // E2 is registered first, yet E1 gets the left column. The second heading is one column step
    // further right: 20 + 260 = 280.
    for (const char* group : {"E2", "E1"}) {
        modelRoots().energyGroups.emplace(group, ElementInfo(group));
    }
    const std::unique_ptr<Surface> surface = buildEnergyDebugSurface(plant);
    const std::vector<std::string> lines = describeSurface(surface.get());
    std::vector<std::string> headings;
    for (const std::string& line : lines) {
        // The blank before the group name picks out the headings; a name such as "Energy_Sum_E1"
        // has an underscore there and does not match.
        if (line.ends_with(" E1") || line.ends_with(" E2")) {
            headings.push_back(line);
        }
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"text 20,-3 E1", "text 280,-3 E2"}));

    Modul shape("Shape", u"", u"", nullptr, &virtualDef);
    // Both groups are still registered, so the empty surface can only come from the module being
    // virtual. The attribute counts although it is set after the module was built.
    virtualDef.setAttr("VIRT", u"1");
    EXPECT_EQ(buildEnergyDebugSurface(shape)->getFirstVisObj(), nullptr);
}

} // namespace
