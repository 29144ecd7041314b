/*
 * Imports XML models, lets Factory build the module tree from them and checks the tree, its
 * messages and the binding of element references. The fixture's build() writes the model, reads it
 * and keeps the factory; the tests then look at the global run model, which treeLines() flattens
 * into one text line per module. Settings, defines and mode flags must be set before build(),
 * because the tree is made from them. Further tests resolve pending links in the finished tree,
 * and the last ones exercise ModulList and ElementGroup without any model.
 */
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ElementGroup.h"
#include "lumeno/model/HelpElem.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the line endings as they are in the file. A file that cannot be opened gives
// an empty string here, so the failure shows up only in the import.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModulTreeTest : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    }

    // Imports the model and builds its tree; answers the build's result.
    int build(const std::string& model) {
        dir.write("modul.xml", model);
        ImportXml importer;
        // An ASSERT macro returns without a value and cannot be used in a function that answers an
        // int, so a failed import is recorded and the build still goes on.
        EXPECT_EQ(importer.readFile("modul.xml"), 0);
        // The factory stays in the fixture so that it outlives this call while the test examines
        // the tree. Tests that loop over cases reset it before their CaseRun goes out of scope.
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        return factory->CreateSystem(u"Title");
    }

    std::unique_ptr<Factory> factory;
};

// One line per module in tree order: depth, name, SmType, ArraySize, instance index, CtrID, its
// elements and its surfaces.
void describe(const Modul* m, int depth, std::vector<std::string>& out) {
    std::string line = std::string(static_cast<std::size_t>(depth) * 2, ' ') + m->getName() +
                       " sm=" + std::to_string(m->smType) + " size=" + std::to_string(m->arraySize) +
                       " index=" + std::to_string(m->instanceIndex) + " ctr=" + m->ctrId + " [";
    for (const Element* e = m->getFirstElement(); e; e = e->getNext()) {
        line += " " + e->getName();
    }
    line += " ] surfaces=";
    int surfaces = 0;
    for (const Surface* s = m->getFirstSurface(); s; s = s->getNext()) {
        ++surfaces;
    }
    out.push_back(line + std::to_string(surfaces));
    for (const Modul* child = m->getFirstChild(); child; child = child->getNext()) {
        describe(child, depth + 1, out);
    }
}

// Lines come depth first, each module before its children, so positions in the result are stable
// and tests can address a module by index. Without a root the result is empty.
std::vector<std::string> treeLines() {
    std::vector<std::string> out;
    if (runModel().root) {
        describe(runModel().root.get(), 0, out);
    }
    return out;
}

// Searches only the direct children of the root, which must exist. A deeper module such as "Inner"
// is not found, and the null answer is not checked where callers dereference it directly.
Modul* child(const std::string& name) {
    for (Modul* m = runModel().root->getFirstChild(); m; m = m->getNext()) {
        if (m->getName() == name) {
            return m;
        }
    }
    return nullptr;
}

// Messages that mention DEVICEDEF are left out, so the expected lists cover the remaining ones in
// the order they were sent.
std::vector<std::string> modelMessages() {
    std::vector<std::string> out;
    for (const std::string& line : sentMessages()) {
        if (line.find("DEVICEDEF") == std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

TEST_F(ModulTreeTest, TheModelBecomesATreeOfInstancesWithTheirElementsAndSurfaces) {
    ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
    // An array of two becomes two siblings: the first keeps the name Motor and the size 2 at index
    // 0, the second is named Motor2 and has size 1 and index 1.
    const std::vector<std::string> expected{
        "Root sm=0 size=1 index=0 ctr= [ Speed ] surfaces=1",
        "  Pump sm=0 size=1 index=0 ctr=3 [ Level Start ] surfaces=0",
        "  Sim sm=0 size=1 index=0 ctr= [ Level Start ] surfaces=0",
        "  Motor sm=0 size=2 index=0 ctr= [ Rpm ] surfaces=0",
        "  Motor2 sm=0 size=1 index=1 ctr= [ Rpm ] surfaces=0",
        // A virtual definition gives sub-modules and surfaces, but no elements.
        "  Shadow sm=0 size=1 index=0 ctr= [ ] surfaces=1",
        "    Inner sm=0 size=1 index=0 ctr= [ Rpm ] surfaces=0",
    };
    EXPECT_EQ(treeLines(), expected);

    const Modul& root = *runModel().root;
    EXPECT_EQ(root.getRawInfo(), u"Title");
    EXPECT_EQ(root.getRawDesc(), u"Plant");
    EXPECT_EQ(root.getOuter(), nullptr);
    EXPECT_EQ(child("Pump")->getOuter(), &root);
    // Not an export target: the controller export gives it the root's own controller id.
    EXPECT_EQ(child("Pump")->ownCtrId, root.ownCtrId);
    EXPECT_EQ(child("Pump")->system, runModel().system.get());
    EXPECT_EQ(child("Pump")->getFirstElement()->getAssignType(), 1);
    // Pump and Sim are both instances of the definition "Pump".
    EXPECT_EQ(findModulDef("Pump")->getRegisteredInstanceCount(), 2);

    // A controller id with "s" names a simulated controller: only Pump is entered.
    EXPECT_EQ(runModel().modulList->modules(), std::vector<Modul*>{child("Pump")});
    // The tree preparation hands the outer id down and keeps the simulated one as second id.
    EXPECT_EQ(child("Sim")->secondCtrId, "s2");
    // The count includes the root: one root, five children and the Inner module below Shadow.
    EXPECT_EQ(runModel().modulCount, 7);
    EXPECT_EQ(runModel().system->modulCount, 7);

    // The first RTC time element of the built modules is the clock's; the second is reported.
    EXPECT_EQ(systemSettings().rtcTimeElement, child("Pump")->findOwnElement("Start"));
    // The definition checks of the import report the surfaces without objects first; the virtual
    // definition's contents are checked once the tree's checks are done.
    const std::vector<std::string> messages{
        "modul.xml\tSDL/MODULDEF/MODUL/ID System/SURFACE_VIS/DID 16/|Missing visualizer",
        "modul.xml\tSDL/MODULDEF/MODUL/ID Shadow/SURFACE_VIS/DID 43/|Missing visualizer",
        "modul.xml\tSDL/MODULDEF/MODUL/ID Pump/ELEMENT/DID 22/|Only one time element with AssignType RTC allowed",
        "modul.xml\tSDL/MODULDEF/MODUL/ID System/ELEMENT/DID 17/|Type ID TNone not found",
        "Root (System)|rootModul : SURFACE_CTR(0) not found",
        "modul.xml\tSDL/MODULDEF/MODUL/ID Shadow/ELEMENT/DID 41/|Only assign type IN or OUT allowed for virtual "
        "modules",
        "modul.xml\tSDL/MODULDEF/MODUL/ID Shadow/|Only signal icons for surfaces allowed in virtual modules",
        "modul.xml\tSDL/MODULDEF/MODUL/ID Shadow/|No submodules allowed in virtual modules",
    };
    // The complete list is compared, so an additional message or a changed order of the checks
    // fails the test too.
    EXPECT_EQ(modelMessages(), messages);
    EXPECT_EQ(child("Sim")->findOwnElement("Start")->getErrorContext(),
              "modul.xml\tSDL/MODULDEF/MODUL/ID Pump/ELEMENT/DID 22/");
    // After the build the context path is back at the document level; a longer path would put
    // later messages under the wrong node.
    EXPECT_EQ(errHandler().getContextPath(), "modul.xml\tSDL/");
    EXPECT_TRUE(runModel().system->areLinksClosed());
}

TEST_F(ModulTreeTest, ControllerSettingVmZeroGivesVirtualDefinitionsTheirElements) {
    struct Case {
        int16_t vm;
        std::string shadow;
    };
    const std::vector<Case> cases{
        {1, "  Shadow sm=0 size=1 index=0 ctr= [ ] surfaces=1"},
        {0, "  Shadow sm=0 size=1 index=0 ctr= [ Hidden ] surfaces=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vm);
        const CaseRun caseRun(lineSink);
        // SetUp runs once per test, not once per case, so the mode flags are set again after each
        // new CaseRun.
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        systemSettings().vmOption = c.vm;
        ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
        // Index 5 is Shadow, behind Root, Pump, Sim, Motor and Motor2. Using at() throws if the
        // tree turns out shorter, instead of reading past the end.
        EXPECT_EQ(treeLines().at(5), c.shadow);
        factory.reset();
    }
}

TEST_F(ModulTreeTest, BoxModulesCopyTheRootSurfaceTheSettingsName) {
    // One setting names an existing surface of the root and the other a surface that does not
    // exist. Both box modules are built all the same; the second just has no surface and causes a
    // message.
    systemSettings().aboutBoxSurface = "0";
    systemSettings().vdmBoxSurface = "Missing";
    ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
    const std::vector<std::string> lines = treeLines();
    ASSERT_EQ(lines.size(), 9U);
    EXPECT_EQ(lines[7], "  AboutBox_ sm=0 size=1 index=0 ctr= [ ] surfaces=1");
    EXPECT_EQ(lines[8], "  VDMBox_ sm=0 size=1 index=0 ctr= [ ] surfaces=0");
    EXPECT_EQ(runModel().aboutBox, child("AboutBox_"));
    EXPECT_EQ(runModel().vdmBox, child("VDMBox_"));
    EXPECT_EQ(runModel().aboutBox->getRawInfo(), u"AboutBox");
    EXPECT_EQ(runModel().aboutBox->getFirstSurface()->getName(), "0");
    const std::vector<std::string> messages = modelMessages();
    // Only the presence of this message is checked, because the build of this model sends others
    // as well.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "modul.xml\tSDL/|Surface(Missing) not existing"),
              messages.end());
}

TEST_F(ModulTreeTest, GloSysInfoComesLastOnlyWithAnExportTarget) {
    struct Case {
        std::string targetSmType;
        bool sysInfo;
    };
    // The MSysInfo base module is there in both cases; SmType alone decides. With 2 the extra
    // module is appended, with 1 Unit stays last.
    const std::vector<Case> cases{{"2", true}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetSmType);
        const CaseRun caseRun(lineSink);
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        ASSERT_EQ(build(R"(<?xml version="1.0"?><MODEL><MODULDEF><MODUL DID="1" ID="System">)"
                        R"(<SUBMODUL DID="2" Name="Unit" ID="Unit" SmType=")" +
                        c.targetSmType +
                        R"(" CtrID="4"/></MODUL><MODUL DID="3" ID="Unit" BASEMODULES="MSysInfo"/>)"
                        R"(<MODUL DID="4" ID="MSysInfo"/></MODULDEF></MODEL>)"),
                  0);
        // Unit is present in both cases, so there is a first child to start from.
        Modul* last = runModel().root->getFirstChild();
        while (last->getNext()) {
            last = last->getNext();
        }
        EXPECT_EQ(last->getName(), c.sysInfo ? "GloSysInfo" : "Unit");
        if (c.sysInfo) {
            EXPECT_EQ(last->smType, 13);
            EXPECT_EQ(last->getRawInfo(), u"GloSysInfo");
        }
        factory.reset();
    }
}

// The only definition is called "Other". Without one whose ID is "System" the build answers 1 and
// leaves neither a root nor a system behind.
TEST_F(ModulTreeTest, WithoutSystemNoTreeIsBuilt) {
    EXPECT_EQ(build(R"(<?xml version="1.0"?><MODEL><MODULDEF><MODUL DID="1" ID="Other"/></MODULDEF></MODEL>)"), 1);
    EXPECT_EQ(runModel().root, nullptr);
    EXPECT_EQ(runModel().system, nullptr);
}

TEST_F(ModulTreeTest, PendingLinksBindInTheCompleteTree) {
    ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
    Modul* root = runModel().root.get();
    Modul* pump = child("Pump");
    Modul* sim = child("Sim");
    Modul* motor2 = child("Motor2");
    struct Case {
        Modul* modul;
        std::string reference;
        Element* expected;
    };
    // Each "_\" goes one module outwards, the names after it lead inwards and the last one is the
    // element: "_\Motor2\Rpm" made in Pump goes out to Root, into Motor2 and to its Rpm. The "~"
    // search takes the first match in tree order, so Rpm is Motor's and not Motor2's, and a "$" in
    // front of it makes no difference to that.
    const std::vector<Case> cases{
        // A value of the host stays unbound, and that is no error.
        {pump, "PC_RECDATE", nullptr},
        {pump, "PC_SYSTIME", nullptr},
        // "~" searches from "Root", whichever module made the link.
        {sim, "~Rpm", child("Motor")->findOwnElement("Rpm")},
        {motor2, "$~Level", pump->findOwnElement("Level")},
        {pump, "_\\Speed", root->findOwnElement("Speed")},
        {pump, "_\\Motor2\\Rpm", motor2->findOwnElement("Rpm")},
        {pump, "Start", pump->findOwnElement("Start")},
    };
    PlugInSystem& system = *runModel().system;
    // The slots start with a real element, so the null expected for the host values proves that
    // binding wrote to them. The vector has its full size from the start because the links keep
    // addresses of its entries, which growing would invalidate.
    std::vector<Element*> slots(cases.size(), root->getFirstElement());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        system.addPendingLink(cases[i].modul, &slots[i], "here", 0, cases[i].reference);
    }
    EXPECT_TRUE(system.resolvePendingLinks());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].reference);
        EXPECT_EQ(slots[i], cases[i].expected);
    }
    // Binding uses up the pending links and then closes the list.
    EXPECT_EQ(system.getFirstPendingLink(), nullptr);
    EXPECT_TRUE(system.areLinksClosed());
}

TEST_F(ModulTreeTest, ALinkThatCannotBindEndsTheRunAndIsNoSuccess) {
    ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
    struct Case {
        std::string reference;
        std::vector<std::string> messages;
    };
    // Two steps out of Pump lead beyond "Root". The end of the run stays in the run: the headless
    // host has no main loop that it failed to tell.
    const std::vector<Case> cases{
        {"_\\_\\Speed", {"modul.xml\tSDL/|missing Element \"_\\_\\Speed\"", "here|Element _\\_\\Speed not found"}},
        {"Nothing", {"modul.xml\tSDL/|missing Element \"Nothing\"", "here|Element Nothing not found"}},
        {"~Nothing", {"here|Element ~Nothing not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // The build has already sent messages, so the count is noted here and only those added
        // later are compared.
        const std::size_t before = sentMessages().size();
        // The slot starts non-null, so the null expected afterwards shows that a failed link
        // clears it.
        Element* slot = runModel().root->getFirstElement();
        // The link is resolved directly and not through a system's list, where the first failure
        // would keep the later cases from being tried.
        HelpElem link(child("Pump"), &slot, "here", 0, c.reference);
        EXPECT_EQ(link.resolve(), -1);
        EXPECT_EQ(slot, nullptr);
        const std::vector<std::string> all = sentMessages();
        // Path and plain name references report twice, once under the document context and once
        // under the "here" given to the link. A failed "~" search reports only the second.
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.messages);
    }
}

TEST_F(ModulTreeTest, BindingStopsAtTheFirstLinkThatCannotBind) {
    ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
    // A system of its own holds just these three links, apart from those of the built tree.
    PlugInSystem system(u"Title");
    Element* bound = nullptr;
    Element* unbound = nullptr;
    Element* after = nullptr;
    system.addPendingLink(child("Pump"), &bound, "here", 0, "Level");
    system.addPendingLink(child("Pump"), &unbound, "here", 0, "~Nothing");
    system.addPendingLink(child("Pump"), &after, "here", 0, "Start");
    // Links are bound in the order they were added: Level is bound, "~Nothing" fails, and Start is
    // never tried although Pump has it. The remaining link is still dropped and the list closed,
    // so nothing stays pending after the failure.
    EXPECT_FALSE(system.resolvePendingLinks());
    EXPECT_EQ(bound, child("Pump")->findOwnElement("Level"));
    EXPECT_EQ(unbound, nullptr);
    EXPECT_EQ(after, nullptr) << "the run ends at the first link that cannot bind";
    EXPECT_EQ(system.getFirstPendingLink(), nullptr);
    EXPECT_TRUE(system.areLinksClosed());
    EXPECT_EQ(requestedQuitCode(), 1);
}

TEST_F(ModulTreeTest, DiagnosisDefinesFlagInputsOutputsCountersAndTimers) {
    struct Case {
        std::string define;
        uint16_t inputFlags;
    };
    // Either define alone adds the same four bits, taking the flags of the input from 0x80 to
    // 0x7A0. The parameter element stays at 0 in all three cases.
    const std::vector<Case> cases{
        {"", 0x80},
        {"DIAG_ON", 0x80 | 0x20 | 0x200 | 0x400 | 0x100},
        {"KALI_ON", 0x80 | 0x20 | 0x200 | 0x400 | 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.define);
        const CaseRun caseRun(lineSink);
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        // The define has to exist before the build, which creates the elements whose flags are
        // checked. An empty name stands for a run without one.
        if (!c.define.empty()) {
            addDefine(Define(c.define, "1", "", false));
        }
        ASSERT_EQ(build(R"(<?xml version="1.0"?><MODEL><DEVICEDEF><ENUM DID="1" ID="T" Digits="3" Low="0")"
                        R"( High="10" Alarm1="0 10" Alarm2="0 10"/></DEVICEDEF><MODULDEF><MODUL DID="2" ID="System">)"
                        R"(<ELEMENT DID="3" Name="In" ID="T" AssignType="AI" AssignString="AI1" CF="D1"/>)"
                        R"(<ELEMENT DID="4" Name="Par" ID="T" AssignType="PAR"/></MODUL></MODULDEF></MODEL>)"),
                  0);
        const Modul& root = *runModel().root;
        EXPECT_EQ(root.findOwnElement("In")->getUseFlags(), c.inputFlags);
        EXPECT_EQ(root.findOwnElement("Par")->getUseFlags(), 0);
        factory.reset();
    }
}

TEST_F(ModulTreeTest, AnEnergyElementOfANonNumericTemplateIsReportedAndBuilt) {
    ASSERT_EQ(build(fixture("module-tree/modul.xml")), 0);
    ElementDef* start = findModulDef("Pump")->findElementDef("Start");
    // The definition is changed after the tree was built, so the existing elements are unaffected
    // and only the one created next meets the energy kind.
    start->energyKind = 2;
    const std::size_t before = sentMessages().size();
    // Pump is passed as the module, but the test owns the new element. The wrong type is only
    // reported: the element is still made, with the same element type as the one in the tree.
    const std::unique_ptr<Element> element = ElementDef::createElement(start, child("Pump"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getElemType(), child("Pump")->findOwnElement("Start")->getElemType());
    const std::vector<std::string> all = sentMessages();
    ASSERT_GT(all.size(), before);
    // The entry at the old count is the first message sent since; the assertion above makes sure
    // that it exists.
    EXPECT_EQ(all[before],
              "modul.xml\tSDL/MODULDEF/MODUL/ID Pump/ELEMENT/DID 22/|Typedef TTime is no numerical typedef (ENUM).");
}

TEST(ModulListTest, SelectAndPopHandOutTheModulesInOrder) {
    // This test has no fixture and sets up folder, project and run itself. Destruction goes in
    // reverse order, so the run ends before its folder is removed.
    TempFolder dir;
    TestProjectFolder project{dir.path()};
    PlugInRun run;
    Modul a("A", nullptr), b("B", nullptr), c("C", nullptr), d("D", nullptr);

    ModulList list;
    list.add(&a);
    // A null module is ignored, which is why the size is 2 after three calls.
    list.add(nullptr);
    list.add(&b);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.select(1), &b);
    EXPECT_EQ(list.getCurrent(), &b);
    EXPECT_EQ(list.select(2), nullptr) << "an index equal to the count selects none";
    EXPECT_EQ(list.getCurrent(), nullptr);
    EXPECT_EQ(list.select(-1), nullptr);
    // Popping takes from the front whatever is selected: the failed select before it does not
    // matter, and an empty list answers null.
    EXPECT_EQ(list.popFirst(), &a);
    EXPECT_EQ(list.popFirst(), &b);
    EXPECT_EQ(list.popFirst(), nullptr);
    EXPECT_EQ(list.getCurrent(), nullptr);

    // Bits 0 and 2 of the target mask: the first and the third module.
    systemSettings().targetMask = 0x5;
    for (Modul* m : {&a, &b, &c, &d}) {
        list.add(m);
    }
    // A mask bit refers to the place a module had when the list was filled, not to its place in
    // the shrinking list. After A is taken, B is in front but its bit 1 is clear, so it is dropped
    // and C comes out through bit 2. The third call drops D and leaves the list empty.
    EXPECT_EQ(list.popNextEnabled(), &a);
    EXPECT_EQ(list.popNextEnabled(), &c);
    EXPECT_EQ(list.popNextEnabled(), nullptr);
    EXPECT_EQ(list.getCurrent(), nullptr);
    EXPECT_TRUE(list.empty());
}

TEST(ElementGroupTest, KeepsItsElementsInOrderWithNameAndTag) {
    // Adding answers the index of the new entry, and an index past the end gives null. The
    // elements live on the stack, so the group may only point to them and must not delete them.
    ElementGroup group(u"Inputs", 7);
    Element first("First", 2, nullptr);
    Element second("Second", 2, nullptr);
    EXPECT_EQ(group.add(&first), 0);
    EXPECT_EQ(group.add(&second), 1);
    EXPECT_EQ(group.at(1), &second);
    EXPECT_EQ(group.at(2), nullptr);
    EXPECT_EQ(group.getTag(), 7);
    EXPECT_EQ(group.getName(), u"Inputs");
}

} // namespace
