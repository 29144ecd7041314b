/*
 * Builds a small tree of modules and checks the names, paths and numbers derived from it. A shared
 * fixture holds the root and a pump branch; the tests hang further modules, definitions or
 * surfaces on it where needed, run a pass or naming method, and compare the outcome, mostly row by
 * row from a table. The root owns the tree, so the other module pointers are plain handles into
 * it. Two tests also change global system settings that the naming methods read.
 */
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A module icon that shows an embedded display.
class IconWithDisplay : public VisObj {
public:
    VisObj* findIconDisplay() override { return this; }
};

Modul* child(Modul& m, const std::string& name, std::u16string_view desc = u"", std::u16string_view info = u"",
             ModulDef* def = nullptr) {
    return m.appendChild(std::make_unique<Modul>(name, desc, info, &m, def));
}

Element* add(Modul& m, const std::string& name) {
    return m.appendElement(std::make_unique<Element>(name, 2, nullptr));
}

// Root "System" / Pump "Pumpe" / Impeller "Rad" (an array of two), Impeller2; Pump also holds
// the module pointer Ptr.
class ModulNames : public RunTest {
protected:
    ModulNames() {
        pump = child(root, "Pump", u"Pumpe");
        impeller = child(*pump, "Impeller", u"Rad");
        impeller->arraySize = 2;
        impeller2 = child(*pump, "Impeller2", u"Rad");
        impeller2->arraySize = 2;
        // The second instance of an array is a sibling module of its own; Impeller remains
        // instance 0, which is why paths through it show [0].
        impeller2->instanceIndex = 1;
        blade = child(*impeller, "Blade", u"Blatt");
        add(*blade, "angle");
    }

    Modul root{"Root", u"", u"System", nullptr, nullptr};
    Modul* pump = nullptr;
    Modul* impeller = nullptr;
    Modul* impeller2 = nullptr;
    Modul* blade = nullptr;
};

// Each level counts with at most five characters here: Impeller becomes Impel, while Blade with
// exactly five stays whole. The access path parts from the C name below an array:
// Pump_Impel[0].Blade against Pump_Impel_Blade.
TEST_F(ModulNames, CNamesCutEachLevel) {
    struct Case {
        Modul* modul;
        std::string cName;
        std::string shortName;
        std::string accessPath;
        std::string pathName;
    };
    const Case cases[] = {
        {&root, "Root", "Root", "Root", ""},
        {pump, "Pump", "Pump", "Pump", "Pump"},
        {impeller, "Pump_Impel", "Impel", "Pump_Impel", "Pump_Impel"},
        {blade, "Pump_Impel_Blade", "Blade", "Pump_Impel[0].Blade", "Pump_Impel_Blade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cName);
        EXPECT_EQ(c.modul->getCName(), c.cName);
        std::string appended;
        EXPECT_EQ(c.modul->buildCName(appended), static_cast<int16_t>(c.cName.size()));
        EXPECT_EQ(appended, c.cName);
        EXPECT_EQ(c.modul->getShortCName(), c.shortName);
        EXPECT_EQ(c.modul->getCAccessPath(), c.accessPath);
        EXPECT_EQ(c.modul->buildPathName(1), c.pathName);
    }
    EXPECT_EQ(blade->buildPathName(0), "Blade");
    // 19 is the length of Pump_Impel[0].Blade, so access paths count here too and not just C names
    // such as Pump_Impel_Blade with 16.
    EXPECT_EQ(runModel().longestCName, 19);

    // No cut at all of long names: the whole name stays when NL allows it.
    systemSettings().nameLength = 40;
    Modul* longName = child(*blade, std::string(200, 'L'));
    // The limit of 40 works per level, not on the joined name: Impeller is no longer cut, the 200
    // letters shrink to 40, and the result has 20 + 40 = 60 characters.
    EXPECT_EQ(longName->getCName(), "Pump_Impeller_Blade_" + std::string(40, 'L'));
}

// Kinds 0 and 1 give the bare name, 5 the dotted names from the root down, 4 the description and 3
// the dotted descriptions. The debug view takes its parent's description, Pumpe instead of
// Ansicht.
TEST_F(ModulNames, FullNamesOfEveryKind) {
    Modul* view = child(*pump, "DebugView", u"Ansicht", u"Module View");
    view->isDebugView = 1;
    struct Case {
        Modul* modul;
        int16_t kind;
        std::u16string expected;
    };
    const Case cases[] = {
        {impeller, 0, u"Impeller"},
        {impeller, 1, u"Impeller"},
        {impeller, 5, u"Root.Pump.Impeller"},
        {&root, 5, u"Root"},
        {impeller, 3, u"System.Pumpe.Rad"},
        {impeller, 4, u"Rad"},
        {&root, 4, u"System"},
        {view, 4, u"Pumpe"},
        {view, 3, u"System.Pumpe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.modul->getFullName(c.kind), c.expected);
    }
    EXPECT_EQ(impeller->getFullNameNarrow(5), "Root.Pump.Impeller");
}

// Mode 1 drops the outermost level, Pump, and mode 3 drops all three levels. The return value
// stays 3, Blade's depth below the root, even when the prefix is empty.
TEST_F(ModulNames, IndexNamePrefixLeavesOutTheLevelsUpToEI) {
    struct Case {
        int16_t ei;
        std::string expected;
    };
    const Case cases[] = {{-1, "Pump_Impel_Blade"}, {0, "Pump_Impel_Blade"}, {1, "Impel_Blade"}, {3, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ei);
        systemSettings().elementIndexMode = c.ei;
        std::string prefix;
        EXPECT_EQ(blade->buildIndexNamePrefix(prefix), 3);
        EXPECT_EQ(prefix, c.expected);
        EXPECT_EQ(blade->getIndexNamePrefix(), c.expected);
    }
}

TEST_F(ModulNames, MemberAndPointerPaths) {
    EXPECT_EQ(pump->getElementMemberPath("angle"), "Pump.Impeller[0].Blade.angle");
    EXPECT_EQ(blade->getElementMemberPath("angle"), "Blade.angle");
    EXPECT_EQ(pump->getElementMemberPath("nothing"), "");

    ModulDef def("Valve", u"");
    Modul target("Valve", u"", u"", nullptr, nullptr);
    def.addInstance(&target);
    Modul* valve = child(*pump, "Ptr", u"", u"", &def);
    valve->smType = 3;
    Modul* inner = child(*valve, "Seat");
    add(*inner, "open");
    EXPECT_EQ(valve->getPointerPath(), "Valve");
    EXPECT_EQ(inner->getPointerPath(), "Valve_Seat");
    EXPECT_EQ(pump->getPointerPath(), "");
    // A pointer level is written with the symbolic index Index_Pump_Ptr, where an array level such
    // as Impeller gets a number.
    EXPECT_EQ(pump->getElementMemberPath("open"), "Pump.Ptr[Index_Pump_Ptr].Seat.open");
    EXPECT_EQ(valve->getPointerTarget(), &target);
}

TEST_F(ModulNames, ModulePointersAreNumberedWithEverythingBelowThem) {
    ModulDef valveDef("Valve", u"");
    ModulDef seatDef("Seat", u"");
    ModulDef sensorDef("Sensor", u"");
    Modul* valve = child(*pump, "Valve", u"", u"", &valveDef);
    valve->smType = 3;
    Modul* seat = child(*valve, "Seat", u"", u"", &seatDef);
    Modul* ring = child(*seat, "Ring");
    Modul* gasket = child(*valve, "Gasket");
    Modul* sensor = child(root, "Sensor", u"", u"", &sensorDef);
    sensor->smType = 3;
    // A module pointer inside another one keeps the outer number, here 2, and uses up none itself:
    // Last follows with 3.
    Modul* nested = child(*sensor, "Nested");
    nested->smType = 3;
    Modul* last = child(root, "Last");
    last->smType = 3;

    const Modul::PointerNumbering counts = root.numberModulPointers();

    struct Case {
        Modul* modul;
        int16_t accessNumber;
    };
    const Case cases[] = {{&root, 0}, {pump, 0},   {impeller, 0}, {blade, 0},  {valve, 1}, {seat, 1},
                          {ring, 1},  {gasket, 1}, {sensor, 2},   {nested, 2}, {last, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul->getName());
        EXPECT_EQ(c.modul->getAccessNr(), c.accessNumber);
    }
    // Access number n sets bit n - 1 of the definition's mask, so 1 gives 0x1 and 2 gives 0x2.
    // Seat is no pointer but lies below one, so its definition is marked too.
    EXPECT_EQ(valveDef.getAccessMask(), 0x1);
    EXPECT_EQ(seatDef.getAccessMask(), 0x1);
    EXPECT_EQ(sensorDef.getAccessMask(), 0x2);
    // Root, Pump, Impeller, Blade, Valve, Impeller2, Sensor, Last; then Seat, Ring, Gasket, Nested.
    EXPECT_EQ(counts.walked, 1 + 8);
    EXPECT_EQ(counts.numbered, 1 + 4);
    // The search also covers later siblings of its start: Sensor stands beside Pump and is found
    // from there, but not from Impeller one level deeper. It does not look upward, so Seat does
    // not find the Valve above it.
    EXPECT_TRUE(Modul::treeUsesDefinition(&root, "Seat"));
    EXPECT_TRUE(Modul::treeUsesDefinition(pump, "Sensor"));
    EXPECT_FALSE(Modul::treeUsesDefinition(impeller, "Sensor"));
    EXPECT_FALSE(Modul::treeUsesDefinition(seat, "Valve"));
}

TEST_F(ModulNames, ModulesKeepTheDisplayTheirIconsShow) {
    VisObj before;
    blade->iconDisplay = &before;
    pump->iconDisplay = &before;
    auto surface = std::make_unique<Surface>(0);
    surface->appendVisObj(std::make_unique<VisObj>());
    surface->appendVisObj(std::make_unique<IconWithDisplay>());
    // Must be taken before the surface is moved into the module; the move hands over the same
    // object, so the pointer stays right.
    VisObj* shown = surface->getFirstVisObj()->getNext();
    impeller->appendSurface(std::make_unique<Surface>(0));
    impeller->appendSurface(std::move(surface));
    blade->appendSurface(std::make_unique<Surface>(0));

    root.bindIconDisplays();

    EXPECT_EQ(impeller->iconDisplay, shown);
    EXPECT_EQ(blade->iconDisplay, &before);
    EXPECT_EQ(pump->iconDisplay, &before);
    EXPECT_EQ(root.iconDisplay, nullptr);
}

TEST_F(ModulNames, ValueCasesAreSharedUntilTheTreeHoldsAModulePointer) {
    struct Case {
        std::string expression;
        int code;
        int expected;
    };
    // A repeat of both expression and code returns the earlier index, while the same expression
    // with another code opens a new case. An empty expression returns 0 and adds nothing, as the
    // missing code 4 in the table text shows.
    const Case cases[] = {{"a", 1, 0}, {"a", 1, 0}, {"a", 2, 1}, {"(long)b,c", 3, 2}, {"", 4, 0}, {"a", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(pump->addValueCase(c.expression, c.code), c.expected);
    }
    EXPECT_EQ(pump->cText, "switch(ind)\r\n\t{ \r\n\tcase 0: return \t\t(long)a;\r\n\tcase 1: return \t\t(long)a;"
                           "\r\n\tcase 2: return (long)b;c");
    EXPECT_EQ(pump->cTableText, "\t\t0x1,\r\n\t\t0x2,\r\n\t\t0x3,\r\n");

    // Blade is two levels below Pump, yet one module pointer down there ends the sharing: "a" with
    // code 1, which gave 0 before, now opens case 3.
    blade->smType = 3;
    EXPECT_EQ(pump->addValueCase("a", 1), 3);
    EXPECT_EQ(pump->valueCases.at(3), "\t\t(long)a;");
}

TEST_F(ModulNames, DefinitionsNoteTheirOuterDefinitions) {
    ModulDef pumpDef("PumpDef", u"");
    ModulDef tankDef("TankDef", u"");
    ModulDef valveDef("ValveDef", u"");
    ModulDef lonelyDef("LonelyDef", u"");
    Modul* p = child(root, "P", u"", u"", &pumpDef);
    Modul* t = child(root, "T", u"", u"", &tankDef);
    child(*p, "V1", u"", u"", &valveDef);
    child(*p, "V2", u"", u"", &valveDef);
    child(*t, "V3", u"", u"", &valveDef);
    child(*pump, "L", u"", u"", &lonelyDef);

    root.noteOuterDefinitions();

    // V1 and V2 share the outer definition PumpDef, so three instances count as 2, and the name
    // noted first stays.
    EXPECT_EQ(valveDef.outerDefName, "PumpDef");
    EXPECT_EQ(valveDef.outerDefCount, 2);
    EXPECT_EQ(pumpDef.outerDefName, "");
    EXPECT_EQ(lonelyDef.outerDefName, "");
    EXPECT_EQ(lonelyDef.outerDefCount, 1);
}

} // namespace
