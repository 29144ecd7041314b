#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementUse.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Root holds an independent module Ind (derived from BaseDef) and a plain module Plain; TwinDef
// has an instance in each of them, SoloDef one outside every independent module. Kin derives from
// BaseDef outside every independent module, Ptr points at modules of BaseDef. Ind holds the
// instance array Arr, whose elements are reached by index.
constexpr const char* model = R"(<?xml version="1.0"?><MODEL>
<DEVICEDEF><ENUM DID="1" ID="TV" Digits="4" Low="0" High="100"/></DEVICEDEF>
<MODULDEF>
<MODUL ID="System">
  <SUBMODUL DID="10" Name="Ind" ID="IndDef" SmType="1"/>
  <SUBMODUL DID="11" Name="Plain" ID="PlainDef" SmType="0"/>
  <SUBMODUL DID="12" Name="Kin" ID="KinDef" SmType="0"/>
  <SUBMODUL DID="13" Name="Ptr" ID="BaseDef" SmType="3"/>
</MODUL>
<MODUL ID="BaseDef">
  <ELEMENT DID="20" Name="Inherited" ID="TV" AssignType="PAR" CF="B1"/>
  <ELEMENT DID="21" Name="Idle" ID="TV" AssignType="PAR"/>
</MODUL>
<MODUL ID="IndDef" BASEMODULES="BaseDef">
  <ELEMENT DID="30" Name="Used" ID="TV" AssignType="PAR" CF="C1"/>
  <ELEMENT DID="31" Name="Unused" ID="TV" AssignType="PAR"/>
  <ELEMENT DID="33" Name="Sel" ID="TV" AssignType="PAR" CF="C1"/>
  <SUBMODUL DID="32" Name="Twin" ID="TwinDef" SmType="0"/>
  <SUBMODUL DID="34" Name="Arr[2]" ID="ArrDef" SmType="0"/>
</MODUL>
<MODUL ID="ArrDef">
  <ELEMENT DID="80" Name="Spare" ID="TV" AssignType="PAR"/>
  <ELEMENT DID="81" Name="Shown" ID="TV" AssignType="PAR" CF="C1"/>
</MODUL>
<MODUL ID="PlainDef">
  <ELEMENT DID="40" Name="Local" ID="TV" AssignType="PAR"/>
  <SUBMODUL DID="41" Name="Twin" ID="TwinDef" SmType="0"/>
  <SUBMODUL DID="42" Name="Solo" ID="SoloDef" SmType="0"/>
</MODUL>
<MODUL ID="TwinDef">
  <ELEMENT DID="50" Name="T" ID="TV" AssignType="PAR"/>
  <ELEMENT DID="51" Name="Shared" ID="TV" AssignType="PAR" CF="E1"/>
</MODUL>
<MODUL ID="KinDef" BASEMODULES="BaseDef"><ELEMENT DID="70" Name="Own" ID="TV" AssignType="PAR" CF="C1"/></MODUL>
<MODUL ID="SoloDef"><ELEMENT DID="60" Name="S" ID="TV" AssignType="PAR"/></MODUL>
</MODULDEF></MODEL>)";

class ModuleTreeUtilitiesTest : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        dir.write("modul.xml", model);
        ImportXml importer;
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Title"), 0);
        root = runModel().root.get();
        ASSERT_NE(root, nullptr);
        independent = root->findModulByPath("Ind");
        plain = root->findModulByPath("Plain");
        ASSERT_NE(independent, nullptr);
        ASSERT_NE(plain, nullptr);
    }

    std::unique_ptr<Factory> factory;
    Modul* root = nullptr;
    Modul* independent = nullptr;
    Modul* plain = nullptr;
};

TEST_F(ModuleTreeUtilitiesTest, ElementsOfIndependentModulesAreReachedWhenInUseOrCopiedFlat) {
    struct Case {
        uint8_t uke;
        const char* from;
        const char* element;
        int16_t flag;
        bool accessible;
    };
    const std::vector<Case> cases = {
        // Outside independent modules, or not found: always.
        {0, "Plain", "Local", 0, true},
        {0, "Root", "Plain.Local", 1, true},
        {0, "Root", "Nothing.There", 0, true},
        // Without the flat copy only what is in use has a place in the independent module's data,
        // also for the module itself.
        {0, "Root", "Ind.Used", 0, true},
        {0, "Root", "Ind.Unused", 0, false},
        {0, "Ind", "Unused", 0, false},
        {0, "Ind", "Inherited", 0, true},
        // With it, every element; with the flag set only from inside an independent module.
        {1, "Root", "Ind.Unused", 0, true},
        {1, "Root", "Ind.Unused", 1, false},
        {1, "Ind", "Unused", 1, true},
        {1, "Ind.Twin", "T", 1, true},
        // Instances of an array by number, and by an element's value, also one named with a path or
        // from the outer module: the instance's elements, judged as the others.
        {0, "Root", "Ind.Arr[1].Spare", 0, false},
        {0, "Root", "Ind.Arr[1].Shown", 0, true},
        {0, "Root", "Ind.Arr[$Ind.Sel].Spare", 0, false},
        {0, "Ind", "$Arr[$Sel].Spare", 0, false},
        {0, "Ind.Twin", "_\\Arr[$_\\Sel].Spare", 0, false},
        {0, "Ind.Twin", "_\\Arr[$_\\Sel].Shown", 0, true},
        // The whole tree searched for the name.
        {0, "Plain", "~Unused", 0, false},
    };
    for (const Case& c : cases) {
        systemSettings().ukeOption = c.uke;
        Modul* from = std::string(c.from) == "Root" ? root : root->findModulByPath(c.from);
        ASSERT_NE(from, nullptr) << c.from;
        EXPECT_EQ(from->isElemAccessible(c.element, c.flag), c.accessible)
            << "UKE=" << int{c.uke} << " from " << c.from << " " << c.element << " flag " << c.flag;
    }
}

TEST_F(ModuleTreeUtilitiesTest, InstancesAreWalkedByIndexAndJudgedTogether) {
    ModulDef* twin = findModulDef("TwinDef");
    ASSERT_NE(twin, nullptr);
    std::vector<std::string> names;
    std::string name = "stale";
    int32_t index = 0;
    for (Modul* m = twin->nextInstance(name, index); m; m = twin->nextInstance(name, index)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Twin", "Twin"}));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(name, "");
    // A definition without instances leaves the name alone.
    ModulDef* unused = newModulDef("Unused", "");
    name = "kept";
    index = 0;
    EXPECT_EQ(unused->nextInstance(name, index), nullptr);
    EXPECT_EQ(name, "kept");

    Modul* twinInPlain = root->findModulByPath("Plain.Twin");
    Modul* solo = root->findModulByPath("Plain.Solo");
    ASSERT_NE(twinInPlain, nullptr);
    ASSERT_NE(solo, nullptr);
    EXPECT_TRUE(twinInPlain->isAnyInstanceIndependent());
    EXPECT_TRUE(twinInPlain->isAnyInstanceDependent());
    EXPECT_FALSE(solo->isAnyInstanceIndependent());
    // One instance: never "any other", even outside every independent module.
    EXPECT_FALSE(solo->isAnyInstanceDependent());
    EXPECT_TRUE(independent->isAnyInstanceIndependent());
    EXPECT_FALSE(independent->isAnyInstanceDependent());

    EXPECT_TRUE(root->isBaseElementUsed("BaseDef", "Inherited"));
    EXPECT_FALSE(root->isBaseElementUsed("BaseDef", "Idle"));
    EXPECT_FALSE(root->isBaseElementUsed("OtherDef", "Inherited"));
}

TEST_F(ModuleTreeUtilitiesTest, ElementsAreInUseWhereAnIndependentModuleUsesThem) {
    struct Case {
        const char* modul;
        const char* element;
        bool used;
    };
    const std::vector<Case> cases = {
        // The independent module's own elements, its own and inherited ones.
        {"Ind", "Used", true},
        {"Ind", "Unused", false},
        {"Ind", "Inherited", true},
        {"Ind", "Idle", false},
        {"Ind", "Nothing", false},
        // Another instance of the definition lies in the independent module and uses it.
        {"Plain.Twin", "Shared", true},
        {"Plain.Twin", "T", false},
        {"Ind.Twin", "Shared", true},
        // In use outside every independent module only: not what the question is about.
        {"Kin", "Own", false},
        {"Plain.Solo", "S", false},
        // Inherited from BaseDef, whose derived independent instance Ind uses it.
        {"Kin", "Inherited", true},
        {"Kin", "Idle", false},
        // A module pointer asks the definitions derived from its own.
        {"Ptr", "Inherited", true},
        {"Ptr", "Idle", false},
        {"Plain", "Local", false},
    };
    for (const Case& c : cases) {
        Modul* modul = root->findModulByPath(c.modul);
        ASSERT_NE(modul, nullptr) << c.modul;
        ASSERT_NE(modul->findOwnElement(c.element) != nullptr, std::string(c.element) == "Nothing") << c.element;
        EXPECT_EQ(isElementUsed(modul, c.element), c.used) << c.modul << " " << c.element;
    }
    EXPECT_FALSE(isElementUsed(nullptr, "Used"));
    EXPECT_FALSE(isElementUsed(independent, ""));
    // The same element without a module pointer's reach: a plain module of the base.
    Modul* pointer = root->findModulByPath("Ptr");
    pointer->smType = 0;
    EXPECT_FALSE(isElementUsed(pointer, "Inherited"));
}

TEST_F(ModuleTreeUtilitiesTest, EntriesAreFoundByNameAndByDefinitionAndSurfacesAppended) {
    const SubModulDef* entries = findModulDef("PlainDef")->getFirstSubModul();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->findByName("Solo")->getId(), "SoloDef");
    EXPECT_EQ(entries->findByName("Nobody"), nullptr);
    // Depth first: through the system's entries into Ind's before Plain's.
    const SubModulDef* system = findModulDef("System")->getFirstSubModul();
    EXPECT_EQ(system->findByDefinitionName("TwinDef")->getContext(),
              findModulDef("IndDef")->getFirstSubModul()->getContext());
    EXPECT_EQ(system->findByDefinitionName("SoloDef")->getName(), "Solo");
    EXPECT_EQ(system->findByDefinitionName("Missing"), nullptr);

    // Definitions that hold each other end the search rather than loop.
    ModulDef* a = newModulDef("LoopA", "");
    ModulDef* b = newModulDef("LoopB", "");
    a->newSubModulEntry()->setAttr("ID", u"LoopB");
    b->newSubModulEntry()->setAttr("ID", u"LoopA");
    EXPECT_EQ(a->getFirstSubModul()->findByDefinitionName("Elsewhere"), nullptr);

    ModulDef* solo = findModulDef("SoloDef");
    solo->addSurface(std::make_unique<Surface>(Surface::SURFACE_VIS));
    solo->addSurface(std::make_unique<Surface>(Surface::SURFACE_ICON));
    solo->addSurface(nullptr);
    ASSERT_NE(solo->getFirstSurface(), nullptr);
    EXPECT_EQ(solo->getFirstSurface()->getType(), Surface::SURFACE_VIS);
    ASSERT_NE(solo->getFirstSurface()->getNext(), nullptr);
    EXPECT_EQ(solo->getFirstSurface()->getNext()->getType(), Surface::SURFACE_ICON);
    EXPECT_EQ(solo->getFirstSurface()->getNext()->getNext(), nullptr);
}

} // namespace
