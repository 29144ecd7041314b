/*
 * Builds state machine trees by hand, without an import, and checks the operations of the model on
 * them. The fixture supplies one module with one section holding the machine "Run", and the
 * helpers create objects and hang them into the tree. The tests then cover child order, derived
 * names, lookup by name, copying, comparing structures and the freeing of very large trees.
 * Parents own their children, so the plain pointers used here are valid only while the tree
 * stands.
 */
#include "lumeno/model/StateMachine.h"

#include "lumeno/model/ModulDef.h"
#include "support/StateMachineImport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The numbers for type are those of the import: 1 for an initial state, 2 for a history state. A
// transition uses newState to name its destination.
std::unique_ptr<STMObj> object(uint8_t kind, std::string name, uint8_t type = 0, std::string newState = "") {
    auto o = std::make_unique<STMObj>();
    o->kind = kind;
    o->Name = std::move(name);
    o->Type = type;
    o->NewState = std::move(newState);
    return o;
}

STMObj* add(STMObj& parent, std::unique_ptr<STMObj> child) {
    // The address is taken before the move, because child is empty afterwards.
    STMObj* added = child.get();
    parent.addChild(std::move(child));
    return added;
}

class StateMachineModel : public RunTest {
protected:
    // Both append calls hand over ownership and give back a plain pointer. The names "PumpDef" and
    // "Run" reappear in the expected identifiers.
    StateMachineModel() {
        def = newModulDef("PumpDef", "");
        section = def->addStateMachineList(std::make_unique<StateMachineList>());
        machine = section->append(std::make_unique<StateMachine>());
        machine->Name = "Run";
    }

    ModulDef* def = nullptr;
    StateMachineList* section = nullptr;
    StateMachine* machine = nullptr;
};

// Added as a, s, x, b, t, y, the children end up as a, b, s, t, x, y. Within each of the three
// groups the order of adding is kept.
TEST_F(StateMachineModel, EnterObjectsComeFirstAndExitObjectsLastWhateverTheOrderAdded) {
    add(*machine, object(STMObj::enter, "a"));
    add(*machine, object(STMObj::state, "s"));
    add(*machine, object(STMObj::exit, "x"));
    add(*machine, object(STMObj::enter, "b"));
    add(*machine, object(STMObj::transition, "t"));
    add(*machine, object(STMObj::exit, "y"));
    EXPECT_EQ(childNames(*machine), (std::vector<std::string>{"a", "b", "s", "t", "x", "y"}));
    for (const STMObj* c : machine->children()) {
        EXPECT_EQ(c->getParent(), machine);
    }
}

TEST_F(StateMachineModel, NamesOfStatesFollowTheirPath) {
    STMObj* unit = add(*machine, object(STMObj::unitState, "Pumping"));
    // Type 2 counts as initial too, which is why Slow is the initial child of its unit state
    // below.
    STMObj* slow = add(*unit, object(STMObj::state, "Slow", 2));
    EXPECT_EQ(machine->pathName(), "Run");
    EXPECT_EQ(slow->pathName(), "Run_Pumping_Slow");
    // The identifier is the path in capitals behind "SM_" and the module's name. The path itself
    // leaves the module out and keeps the case.
    EXPECT_EQ(machine->stateId(), "SM_PUMPDEF_RUN");
    EXPECT_EQ(unit->stateId(), "SM_PUMPDEF_RUN_PUMPING");
    EXPECT_EQ(slow->stateId(), "SM_PUMPDEF_RUN_PUMPING_SLOW");
    // The machine itself is depth 0 and its unit state depth 1.
    EXPECT_EQ(slow->depth(), 2);
    EXPECT_EQ(slow->getModulDef(), def);
    EXPECT_EQ(unit->initialChild(), slow);
    EXPECT_EQ(slow->initialChild(), nullptr);
}

TEST_F(StateMachineModel, TheLastInitialChildIsTheInitialState) {
    add(*machine, object(STMObj::state, "A", 1));
    STMObj* b = add(*machine, object(STMObj::state, "B", 1));
    add(*machine, object(STMObj::state, "C"));
    EXPECT_EQ(machine->initialChild(), b);
}

// The dotted name "Fault.In" leads to the point In, whose transition names Slow, so Slow is the
// result. "Fault.Out" reaches Idle through the destination "idle".
TEST_F(StateMachineModel, ObjectsAreFoundInAnyCaseAndThroughEntryAndExitPoints) {
    STMObj* unit = add(*machine, object(STMObj::unitState, "Pumping"));
    STMObj* slow = add(*unit, object(STMObj::state, "Slow"));
    STMObj* idle = add(*machine, object(STMObj::state, "Idle"));
    STMObj* reference = add(*machine, object(STMObj::subMachine, "Fault"));
    STMObj* in = add(*reference, object(STMObj::entryPoint, "In"));
    add(*in, object(STMObj::transition, "", 0, "Slow"));
    STMObj* out = add(*reference, object(STMObj::exitPoint, "Out"));
    add(*out, object(STMObj::transition, "", 0, "idle"));
    STMObj* loop = add(*reference, object(STMObj::exitPoint, "Loop"));
    add(*loop, object(STMObj::transition, "", 0, "Fault.Loop"));

    EXPECT_EQ(machine->findObject("SLOW"), slow);
    EXPECT_EQ(machine->findObject("pumping"), unit);
    EXPECT_EQ(machine->findObject("Fault.In"), slow);
    EXPECT_EQ(machine->findObject("Fault.Out"), idle);
    EXPECT_EQ(machine->findObject("Pumping.Slow"), slow);
    EXPECT_EQ(machine->findObject("Nowhere"), nullptr);
    // A point whose transition leads to itself names nothing, and the lookup ends.
    EXPECT_EQ(machine->findObject("Fault.Loop"), nullptr);

    // The flag chooses what is compared: the full path when true, the plain name when false.
    // Unlike findObject, this lookup respects case.
    EXPECT_EQ(machine->findUnitState("Pumping", false), unit);
    EXPECT_EQ(machine->findUnitState("Run_Pumping", true), unit);
    EXPECT_EQ(machine->findUnitState("pumping", false), nullptr);
}

// An entry point under a reference belongs to the use of another machine and does not count. The
// exit point counts although it sits inside a unit state.
TEST_F(StateMachineModel, OnlyPointsOfTheMachineItselfMakeItATemplate) {
    STMObj* reference = add(*machine, object(STMObj::subMachine, "Fault"));
    add(*reference, object(STMObj::entryPoint, "In"));
    EXPECT_FALSE(machine->isSubmachineDefinition());
    STMObj* unit = add(*machine, object(STMObj::unitState, "U"));
    add(*unit, object(STMObj::exitPoint, "Out"));
    EXPECT_TRUE(machine->isSubmachineDefinition());
}

TEST_F(StateMachineModel, ACopyTakesTheTreeButNoSectionOrNext) {
    machine->TYP = "PERM";
    machine->Remanent = 1;
    STMObj* unit = add(*machine, object(STMObj::unitState, "U"));
    add(*unit, object(STMObj::state, "S", 1));
    // Gives the original a following machine, so that the empty next pointer of the copy means
    // something.
    section->append(std::make_unique<StateMachine>());
    const StateMachine copy(*machine);
    EXPECT_EQ(copy.TYP, "PERM");
    EXPECT_EQ(copy.Remanent, 1);
    EXPECT_EQ(copy.section, nullptr);
    EXPECT_EQ(copy.getNextMachine(), nullptr);
    ASSERT_NE(copy.getFirstChild(), nullptr);
    // The child must be a new object with the copy as its parent, or both trees would share and
    // free the same state.
    EXPECT_NE(copy.getFirstChild(), unit);
    EXPECT_EQ(copy.getFirstChild()->getParent(), &copy);
    EXPECT_EQ(childNames(*copy.getFirstChild()), std::vector<std::string>{"S"});
}

TEST_F(StateMachineModel, StructuresMatchWhenTheirUnitStatesStandAlike) {
    add(*add(*machine, object(STMObj::unitState, "U")), object(STMObj::unitState, "V"));
    // The base's machine of the same name.
    StateMachine same;
    same.Name = "Run";
    add(*add(same, object(STMObj::unitState, "U")), object(STMObj::unitState, "V"));
    // Has as many unit states as the original, but V stands beside U and not inside it, so a mere
    // count would not tell them apart.
    StateMachine moved;
    moved.Name = "Run";
    add(moved, object(STMObj::unitState, "U"));
    add(moved, object(STMObj::unitState, "V"));
    StateMachine fewer;
    fewer.Name = "Run";
    add(fewer, object(STMObj::unitState, "U"));
    EXPECT_TRUE(machine->matchesStructure(&same));
    EXPECT_FALSE(machine->matchesStructure(&moved));
    EXPECT_FALSE(machine->matchesStructure(&fewer));
    EXPECT_FALSE(machine->matchesStructure(nullptr));
}

TEST_F(StateMachineModel, MachinesAreFoundAndCountedOverTheFollowingSections) {
    machine->Name = "A";
    auto second = std::make_unique<StateMachineList>();
    second->append(std::make_unique<StateMachine>())->Name = "A";
    // The address stays valid when the section is moved into the module below, since only the
    // owning pointer changes hands.
    StateMachine* b = second->append(std::make_unique<StateMachine>());
    b->Name = "B";
    def->addStateMachineList(std::move(second));
    EXPECT_EQ(section->findMachine("B"), b);
    // Both sections hold an "A"; the search starts in the given section, so the first one wins,
    // while the count covers both.
    EXPECT_EQ(section->findMachine("A"), machine);
    EXPECT_EQ(section->countMachines("A"), 2);
    EXPECT_EQ(section->findMachine("a"), nullptr);
    // The section was filled before it belonged to any module, so its owner must be set when it is
    // added.
    EXPECT_EQ(b->section->owner, def);
}

// Freeing children by nested destructor calls would need a stack frame or more per level, 200000
// levels deep here. The 20000 siblings do the same for the chain from one child to the next.
TEST_F(StateMachineModel, AVeryDeepOrLongTreeIsFreedWithoutExhaustingTheStack) {
    auto root = std::make_unique<StateMachine>();
    STMObj* at = root.get();
    for (int i = 0; i < 200000; ++i) {
        at = add(*at, object(STMObj::unitState, "U"));
    }
    for (int i = 0; i < 20000; ++i) {
        add(*root, object(STMObj::state, "S"));
    }
    // Freed explicitly, so that the destruction happens before the test declares success.
    root.reset();
    SUCCEED();
}

} // namespace
