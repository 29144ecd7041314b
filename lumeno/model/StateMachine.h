#pragma once

// The state machines of a module definition: each STATEMACHINE section of the model is one
// StateMachineList, holding its machines; a machine (StateMachine) is the root of a tree of
// STMObj: states, unit states with states of their own, references to sub-machines, entry, exit
// and during actions, transitions, entry and exit points, concurrent regions and choices. The
// import builds the trees and checks them; before the machines are translated into C, every
// reference to a sub-machine is expanded in place.

#include "interfaces/DomElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Modul;
class ModulDef;
class StateMachine;
class StateMachineList;

class STMObj {
public:
    enum Kind : uint8_t {
        machineKind = 0,
        state = 1,
        unitState = 2,
        subMachine = 3,
        enter = 4,
        exit = 5,
        during = 6,
        transition = 7,
        entryPoint = 8,
        exitPoint = 9,
        concurrentRegion = 10,
        choice = 11,
    };
    // Type: an initial state, and one that resumes the state its unit state was left in.
    static constexpr uint8_t initialType = 1;
    static constexpr uint8_t historyType = 2;

    STMObj() = default;
    // A deep copy of the object and its children, each child's parent the copy; no next sibling.
    STMObj(const STMObj& other);
    // The object's fields alone, without children, parent or next sibling.
    static std::unique_ptr<STMObj> copyFields(const STMObj& other);
    STMObj& operator=(const STMObj&) = delete;
    // Frees the children and the following siblings, one after another rather than nested.
    virtual ~STMObj();

    // "Type", "BkCol", "Name", "Desc", "DID", "Info", "Cond", "NewState", "Event", "SubName";
    // other names are ignored.
    virtual void setAttribute(std::string_view name, std::string_view value);
    // The model checks of this object, its children and its following siblings.
    virtual void check();

    // --- Tree ----------------------------------------------------------------------------------

    // ENTER objects go before the first child that is no ENTER, EXIT objects last, every other
    // one before the first EXIT. Sets the child's parent.
    void addChild(std::unique_ptr<STMObj> child);
    STMObj* getFirstChild() const { return firstChild_.get(); }
    STMObj* getParent() const { return parent_; }
    STMObj* getNext() const { return next_.get(); }
    // The children in their order.
    std::vector<STMObj*> children() const;
    // The machine at the root of the tree; null for an object that hangs in no machine.
    StateMachine* getMachine();
    // The module definition that owns the machine; null without one.
    ModulDef* getModulDef();
    // A machine or a unit state: they have states of their own.
    bool isContainer() const { return kind == machineKind || kind == unitState; }

    // --- Lookups -------------------------------------------------------------------------------

    // From this object over its subtree and its following siblings, depth first: the first whose
    // Name equals `name` in upper case. A dotted name leads through a sub-machine reference to
    // its entry or exit point and on to where that point's transition goes. The points of a
    // reference are reached only so: they carry the names of the referenced machine's points,
    // which may repeat the names of the machine that holds the reference.
    STMObj* findObject(std::string_view name);
    // On a sub-machine reference: its own entry or exit point of that Name (in upper case).
    STMObj* pointNamed(std::string_view name) const;
    // An entry or exit point of a sub-machine reference, not of a machine.
    bool isReferencePoint() const;
    // The unit state of that Name (with `byPath`, of that path name).
    STMObj* findUnitState(std::string_view name, bool byPath);
    // The last child whose Type is not 0, of a container; null otherwise.
    STMObj* initialChild() const;
    // An ENTRYPT or EXITPT that does not belong to a sub-machine reference, in this object, its
    // subtree or its following siblings: the machine is a template for references.
    bool isSubmachineDefinition() const;
    // The path name: the Names from the machine down to this object, joined by "_".
    std::string pathName() const;
    // The C name of the object's state: "SM_", the definition's name, the Names from the machine
    // down, all in upper case.
    std::string stateId();
    // The parent links up to the machine.
    int depth() const;
    // Every finding of the state-name checks, for the objects of this subtree and the following
    // siblings; `machine` is the root they belong to.
    void checkStateNames(StateMachine& machine);
    // Machines and unit states among this object, its subtree and its following siblings.
    int countContainers() const;
    // The states and unit states among the children, as the model gave them.
    long countOwnStates() const;

    // --- Sub-machines --------------------------------------------------------------------------

    // Expands every SUBMACHINE reference of this object, its subtree and its following siblings
    // in place; `container` is the state or unit state that holds this object.
    void expandSubmachines(STMObj* container);

    // --- Fields --------------------------------------------------------------------------------

    int16_t DID = 0;
    std::string Name;
    std::string Desc;
    std::string Info;
    // The text of the CDATA section that is the element's first child.
    std::string code;
    int32_t BkCol = 0;
    uint8_t kind = machineKind;
    uint8_t Type = 0;
    std::string NewState;
    std::string Event;
    std::string Cond;
    std::string SubName;
    // On a choice: the transition being led into it while the translation writes it.
    STMObj* incoming = nullptr;
    int16_t initialIndex = 0;
    uint8_t Remanent = 0;
    // The error-handler context path where the import read the object.
    std::string context;
    // The cases of the action switch that the transitions below this object give.
    std::string caseCode;
    // The machines that the sub-machine expansion copied this object out of, outermost first: a
    // reference to one of them leads back into itself.
    std::vector<const StateMachine*> expandedFrom;

protected:
    // Checks of the object alone, before its children.
    void checkOwn();
    void checkCodeBalance() const;

private:
    STMObj* findObjectFrom(std::string_view name, std::vector<const STMObj*>& pointsTried);
    void expandReference(STMObj* container);
    void rewriteForSubmachine(StateMachine& referenced, const std::string& prefix);
    void qualifyExitPoints(const std::string& prefix, StateMachine& referenced);
    void rewriteDottedDestination(const std::string& prefix);

    std::unique_ptr<STMObj> firstChild_;
    STMObj* parent_ = nullptr;
    std::unique_ptr<STMObj> next_;
};

class StateMachine : public STMObj {
public:
    StateMachine() = default;
    // TYP, Name, Desc, Info, code, DID, Remanent, whether its expansion was refused and copies of
    // the children; the copy shows the same diagram and belongs to no section yet.
    StateMachine(const StateMachine& other);
    ~StateMachine() override;

    // "TYP", "Name", "Desc", "DID", "Info", "Remanent" (any value but 0 is 1).
    void setAttribute(std::string_view name, std::string_view value) override;
    // The checks of this machine and its tree, then of the next machine of the section.
    void check() override;
    // Whether both have as many containers and each unit state of this one that `other` has too
    // stands at the same path there.
    bool matchesStructure(const StateMachine* other);
    // The picture and icon surfaces of this machine and of the machines behind it in the debug
    // module `debug` of `real`, named by `counter`, which moves on by one per machine; a template
    // for references gets none. Defined with the debug view, which holds the surface objects.
    void addDebugSurfaces(Modul& real, Modul& debug, std::string& counter);

    std::string TYP;
    StateMachineList* section = nullptr;
    StateMachine* getNextMachine() const { return nextMachine_.get(); }
    void setNextMachine(std::unique_ptr<StateMachine> next) { nextMachine_ = std::move(next); }
    // The MACHINE element as the model gives it, which the diagrams draw.
    std::shared_ptr<const DomElement> diagram;
    // Set by the merge for a machine taken over from a base definition, or one that overrides it.
    uint8_t inherited = 0;
    int16_t derivationDepth = 0;
    // Left unexpanded by the sub-machine expansion, which reported why: its transitions into
    // sub-machines lead nowhere, so it is neither translated nor are its destinations checked.
    bool expansionRefused = false;

private:
    std::unique_ptr<StateMachine> nextMachine_;
};

class StateMachineList {
public:
    StateMachineList() = default;
    StateMachineList(const StateMachineList&) = delete;
    StateMachineList& operator=(const StateMachineList&) = delete;
    // Frees the machines and the following sections, one after another rather than nested.
    ~StateMachineList();

    // "DID"; other names are ignored.
    void setAttribute(std::string_view name, std::string_view value);
    // At the end of the machines; its section becomes this one.
    StateMachine* append(std::unique_ptr<StateMachine> machine);
    StateMachine* getFirstMachine() const { return machines_.get(); }
    StateMachineList* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<StateMachineList> next) { next_ = std::move(next); }

    // In this section and the following ones: the first machine of that Name; how many there are.
    StateMachine* findMachine(std::string_view name) const;
    int countMachines(std::string_view name) const;

    // For this section and the following ones: machine names used twice, then each machine's checks.
    void checkUniqueNames();
    // The state-name checks of every machine of this section and the following ones.
    void checkStateNames();
    // The sub-machine references of every machine of this section and the following ones. A machine
    // refused for the states or names its expansion would give it is reported once and left
    // unexpanded, marked `expansionRefused`.
    void expandSubmachines();
    // The debug surfaces of the machines of this section and the following ones (see
    // StateMachine::addDebugSurfaces).
    void addDebugSurfaces(Modul& real, Modul& debug, std::string& counter);

    int16_t DID = 0;
    ModulDef* owner = nullptr;
    std::string context;

private:
    std::unique_ptr<StateMachine> machines_;
    std::unique_ptr<StateMachineList> next_;
};

// The name in upper case, byte by byte as the C library does in the "C" locale.
std::string upperCased(std::string_view text);
