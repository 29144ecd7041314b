/*
 * Checks how a module tree hands settings down: controller ids, the ids of export targets, PTL
 * lists and simulation types. The first group of tests builds small trees by hand with addChild,
 * runs a single pass on them and compares what lands on a module, its inner module or its sibling.
 * The last test imports an XML model with the export mode set and lets Factory build it. It calls
 * none of the passes itself, yet expects their combined results on the finished tree.
 */
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ownership goes to the outer module, so the returned pointer lives only as long as that tree. The
// constructor takes just name and outer, which is why smType is set afterwards.
Modul* addChild(Modul& outer, const std::string& name, int16_t smType = 0) {
    Modul* m = outer.appendChild(std::make_unique<Modul>(name, &outer));
    m->smType = smType;
    return m;
}

using Entries = std::vector<std::string>;

// A null outer is accepted and answers null, so lookups can be chained: with "P" missing, looking
// for "T" below it also gives null, and one assertion can cover the whole chain.
Modul* child(Modul* outer, const std::string& name) {
    for (Modul* m = outer ? outer->getFirstChild() : nullptr; m; m = m->getNext()) {
        if (m->getName() == name) {
            return m;
        }
    }
    return nullptr;
}

class ModulTargets : public RunTest {};

TEST_F(ModulTargets, ControllerIdsPassDownAndSecondIdsStepAside) {
    struct Case {
        std::string outer;
        std::string ctrId;
        std::string expectedCtrId;
        std::string expectedSecond;
        std::string innerReceives;
    };
    // A plain own id replaces the outer one: "4" and "7" give "7". An id starting with "s" or "S"
    // is moved to the second id and the outer id takes its place: "4" and "s1" give "4" plus
    // second id "s1". With no outer id, "S2" leaves the controller id empty.
    const Case cases[] = {
        {"4", "", "4", "", "4"},  {"4", "s1", "4", "s1", "4"}, {"4", "7", "7", "", "7"},
        {"", "S2", "", "S2", ""}, {"", "", "", "", ""},        {"", "3", "3", "", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer + " / " + c.ctrId);
        Modul root("Root", nullptr);
        Modul* m = addChild(root, "M");
        m->ctrId = c.ctrId;
        Modul* inner = addChild(*m, "Inner");
        Modul* sibling = addChild(root, "Sibling");
        // The call starts at the first child because it also walks the siblings that follow: M and
        // Sibling both receive c.outer, while Inner receives what M ended up with.
        root.getFirstChild()->propagateCtrID(c.outer);
        EXPECT_EQ(m->ctrId, c.expectedCtrId);
        EXPECT_EQ(m->secondCtrId, c.expectedSecond);
        EXPECT_EQ(inner->ctrId, c.innerReceives);
        // The following siblings get the same outer id.
        EXPECT_EQ(sibling->ctrId, c.outer);
    }
}

TEST_F(ModulTargets, OwnControllerIdIsThatOfTheNearestTarget) {
    Modul root("Root", nullptr);
    Modul* first = addChild(root, "First", 2);
    first->ownCtrId = "5";
    Modul* firstInner = addChild(*first, "FirstInner");
    Modul* firstDeep = addChild(*firstInner, "FirstDeep");
    Modul* second = addChild(root, "Second");
    second->ownCtrId = "8";
    Modul* secondInner = addChild(*second, "SecondInner");
    Modul* independent = addChild(*second, "Independent", 1);
    independent->ownCtrId = "6";
    Modul* independentInner = addChild(*independent, "IndependentInner");

    // Only modules with smType 1 or 2 keep their preset id and hand it on here. Second has smType
    // 0, so its "8" is overwritten by the "1" from the root, while Independent below it holds on
    // to "6" and passes that to its inner module.
    root.propagateOwnerCtrID("1");

    const std::vector<std::pair<Modul*, std::string>> expected{
        {&root, "1"},  {first, "5"},       {firstInner, "5"},  {firstDeep, "5"},
        {second, "1"}, {secondInner, "1"}, {independent, "6"}, {independentInner, "6"},
    };
    for (const auto& [modul, id] : expected) {
        EXPECT_EQ(modul->ownCtrId, id) << modul->getName();
    }
}

TEST_F(ModulTargets, PtlListsOverrideAndSplitIntoEntries) {
    struct Case {
        std::string outer;
        std::string ptl;
        Entries entries;
        Entries innerEntries;
    };
    // A leading underscore gives a list priority. "_A,B" from outside beats a plain own "X", but
    // an own "_X" beats "_A" again. Without underscores a non-empty own list wins. Exactly one
    // underscore is stripped, so "__A" yields "_A", and empty pieces between commas are dropped.
    const Case cases[] = {
        {"_A,B", "X", {"A", "B"}, {"A", "B"}},
        {"A", "X", {"X"}, {"X"}},
        {"_A", "_X", {"X"}, {"X"}},
        {"A", "", {"A"}, {"A"}},
        {"", "A,,B,", {"A", "B"}, {"A", "B"}},
        {"", "__A", {"_A"}, {"_A"}},
        {"", ",", {}, {}},
        {"", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer + " / " + c.ptl);
        Modul root("Root", nullptr);
        Modul* m = addChild(root, "M");
        m->ptl = c.ptl;
        // The preset entry shows that the pass appends to the entries instead of replacing them.
        // Inner has no preset, so it holds the split ones alone.
        m->ptlEntries = {"Kept"};
        Modul* inner = addChild(*m, "Inner");
        m->propagatePTL(c.outer);
        Entries entries{"Kept"};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(m->ptlEntries, entries);
        EXPECT_EQ(inner->ptlEntries, c.innerEntries);
        EXPECT_EQ(m->ptl, "");
        EXPECT_EQ(inner->ptl, "");
    }
}

TEST_F(ModulTargets, TargetsAreCollectedFromTheLastSiblingEachBeforeItsInnerOnes) {
    Modul root("Root", nullptr);
    Modul* p = addChild(root, "P", 1);
    Modul* q = addChild(root, "Q", 0);
    Modul* r = addChild(root, "R", 1);
    // InP sits below a module of smType 0, so the collection has to descend through modules that
    // are no targets themselves.
    Modul* inP = addChild(*addChild(*p, "Plain"), "InP", 2);
    Modul* inQ = addChild(*q, "InQ", 2);
    addChild(*r, "Pointer", 3);

    // The root has smType 0 and is entered by hand; the collection appends behind it. From the
    // last sibling backwards that gives R, then InQ below the skipped Q, then P followed by InP.
    // Pointer, with smType 3, is not collected.
    runModel().targetList->add(&root);
    root.collectTargets();

    EXPECT_EQ(runModel().targetList->modules(), (std::vector<Modul*>{&root, r, inQ, p, inP}));
}

TEST_F(ModulTargets, SmTypesAreNormalisedForTheSimulation) {
    struct Case {
        int16_t smType;
        int16_t expected;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {10, 10}, {11, 0}, {12, 0}, {13, 13}, {4, 0}, {-1, 0}};
    Modul root("Root", nullptr);
    std::vector<Modul*> modules;
    Modul* outer = &root;
    for (const Case& c : cases) {
        // Alternately a sibling and a sub-module, so that both links are walked.
        Modul* m = addChild(*outer, "M" + std::to_string(modules.size()), c.smType);
        // M0 becomes the outer module of M1 and M2, M2 that of M3 and M4, and so on, so each level
        // below the root holds two siblings.
        if (modules.size() % 2 == 0) {
            outer = m;
        }
        modules.push_back(m);
    }
    root.normalizeSmTypes();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(modules[i]->smType, cases[i].expected) << cases[i].smType;
    }
}

TEST_F(ModulTargets, ResetClearsEachPassStateAndTreesWithoutSurfacesHaveNoMaxima) {
    Modul root("Root", nullptr);
    Modul* a = addChild(root, "A");
    Modul* b = addChild(*a, "B");
    // Root, child and grandchild all start with non-empty state, so a reset that stopped at one
    // level would be noticed.
    for (Modul* m : {&root, a, b}) {
        m->valueCaseCounter = 4;
        m->valueCases[1] = "x";
        m->valueCaseCodes[1] = "y";
        m->structuresWritten = 1;
    }
    root.resetForRun();
    for (Modul* m : {&root, a, b}) {
        EXPECT_EQ(m->valueCaseCounter, 0);
        EXPECT_TRUE(m->valueCases.empty());
        EXPECT_TRUE(m->valueCaseCodes.empty());
        EXPECT_EQ(m->structuresWritten, 0);
    }
    EXPECT_EQ(root.maxCtrObjectCount(), 0);
    EXPECT_EQ(root.maxBarFieldCount(), 0);
    EXPECT_EQ(root.maxMenuItemCount(), 0);
    EXPECT_EQ(root.maxEditSelLength(), 0);
}

// The controller export of a built model: target list, controller ids and PTL entries.
class ModulTargetsExport : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        // The mode has to be set before the model is built, since the export passes are expected
        // to run inside CreateSystem.
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    }
};

TEST_F(ModulTargetsExport, TheControllerExportSettlesTargetsIdsAndPtlEntries) {
    // The CtrID attribute can carry two settings parted by a space: "7 PTL=X9" becomes controller
    // id "7" and PTL entry "X9".
    dir.write("modul.xml", R"(<?xml version="1.0"?>
<MODEL>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <SUBMODUL DID="11" Name="P" ID="PDef" SmType="1" CtrID="7 PTL=X9"/>
      <SUBMODUL DID="12" Name="Q" ID="Leaf" SmType="0"/>
      <SUBMODUL DID="13" Name="R" ID="RDef" SmType="1" CtrID="4 PTL=_Y,Z"/>
    </MODUL>
    <MODUL DID="20" ID="PDef">
      <SUBMODUL DID="21" Name="T" ID="Leaf" SmType="2" CtrID="5"/>
    </MODUL>
    <MODUL DID="30" ID="RDef">
      <SUBMODUL DID="31" Name="L" ID="Leaf" SmType="0"/>
    </MODUL>
    <MODUL DID="40" ID="Leaf"/>
  </MODULDEF>
</MODEL>
)");
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    // Both ids must be in place before CreateSystem, which gives them to the root. Q has no id of
    // its own and so ends up with "9" as well.
    systemSettings().rootCtrID = "9";
    systemSettings().rootSecondCtrID = "2";
    Factory factory(std::make_unique<ConsoleProgress>(true));
    ASSERT_EQ(factory.CreateSystem(u"Title"), 0);

    Modul* root = runModel().root.get();
    ASSERT_NE(root, nullptr);
    Modul* p = child(root, "P");
    Modul* t = child(p, "T");
    Modul* q = child(root, "Q");
    Modul* r = child(root, "R");
    Modul* l = child(r, "L");
    ASSERT_TRUE(p && t && q && r && l);

    EXPECT_EQ(runModel().targetList->modules(), (std::vector<Modul*>{root, r, p, t}));
    struct Expected {
        Modul* modul;
        std::string ctrId;
        std::string secondCtrId;
        std::string ownCtrId;
        Entries ptlEntries;
    };
    // T keeps its own id "5" but takes the entry "X9" from P. The list "_Y,Z" of R loses its
    // underscore, and L inherits both the id and the entries.
    const Expected expected[] = {
        {root, "9", "2", "9", {}}, {p, "7", "", "7", {"X9"}},     {t, "5", "", "5", {"X9"}},
        {q, "9", "", "9", {}},     {r, "4", "", "4", {"Y", "Z"}}, {l, "4", "", "4", {"Y", "Z"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.modul->getName());
        EXPECT_EQ(e.modul->ctrId, e.ctrId);
        EXPECT_EQ(e.modul->secondCtrId, e.secondCtrId);
        EXPECT_EQ(e.modul->ownCtrId, e.ownCtrId);
        EXPECT_EQ(e.modul->ptlEntries, e.ptlEntries);
        EXPECT_EQ(e.modul->ptl, "");
    }
}

} // namespace
