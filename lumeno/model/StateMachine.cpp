/*
 * Builds, copies, searches and frees the trees that describe state machines. An object owns its
 * first child and its next sibling and points back to its parent without owning it, so lookups run
 * down and sideways while path names run up. Machines hang behind one another by a link of their
 * own, separate from the sibling link, inside a section that may be followed by further sections.
 * Names of states' C symbols depend on that chain: append ties a machine to its section, and the
 * section's owner supplies the module definition that stateId puts into the name.
 */
#include "lumeno/model/StateMachine.h"

#include "lumeno/model/ModulDef.h"
#include "lumeno/run/Colours.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cctype>

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // toupper is defined only for unsigned char values and EOF, so a byte above 127 must not
        // reach it as a negative char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// --- STMObj ------------------------------------------------------------------------------------------

std::unique_ptr<STMObj> STMObj::copyFields(const STMObj& other) {
    // The list of fields is the same as in the copy constructor below; a new field that copies
    // should carry has to be added in both. The incoming pointer is in neither, so it starts out
    // null in a copy.
    auto copy = std::make_unique<STMObj>();
    STMObj& c = *copy;
    c.DID = other.DID;
    c.Name = other.Name;
    c.Desc = other.Desc;
    c.Info = other.Info;
    c.code = other.code;
    c.BkCol = other.BkCol;
    c.kind = other.kind;
    c.Type = other.Type;
    c.NewState = other.NewState;
    c.Event = other.Event;
    c.Cond = other.Cond;
    c.SubName = other.SubName;
    c.initialIndex = other.initialIndex;
    c.Remanent = other.Remanent;
    c.context = other.context;
    c.caseCode = other.caseCode;
    c.expandedFrom = other.expandedFrom;
    return copy;
}

STMObj::STMObj(const STMObj& other)
    : DID(other.DID), Name(other.Name), Desc(other.Desc), Info(other.Info), code(other.code), BkCol(other.BkCol),
      kind(other.kind), Type(other.Type), NewState(other.NewState), Event(other.Event), Cond(other.Cond),
      SubName(other.SubName), initialIndex(other.initialIndex), Remanent(other.Remanent), context(other.context),
      caseCode(other.caseCode), expandedFrom(other.expandedFrom) {
    // Recursion goes one level deeper per level of nesting, while siblings are walked in the loop.
    // The source's children already stand in addChild's order, so adding them one by one keeps it.
    for (const STMObj* child = other.getFirstChild(); child; child = child->getNext()) {
        addChild(std::make_unique<STMObj>(*child));
    }
}

STMObj::~STMObj() {
    // Each object taken from the list hands over its child and sibling before it goes out of
    // scope. Its own destructor then finds both links empty, so the call depth stays constant
    // however long or deep the tree is.
    std::vector<std::unique_ptr<STMObj>> pending;
    if (firstChild_) {
        pending.push_back(std::move(firstChild_));
    }
    if (next_) {
        pending.push_back(std::move(next_));
    }
    while (!pending.empty()) {
        std::unique_ptr<STMObj> last = std::move(pending.back());
        pending.pop_back();
        if (last->firstChild_) {
            pending.push_back(std::move(last->firstChild_));
        }
        if (last->next_) {
            pending.push_back(std::move(last->next_));
        }
    }
}

// The kind and the code text are not attributes and have to be set directly. Type keeps only the
// low eight bits of the number.
void STMObj::setAttribute(std::string_view name, std::string_view value) {
    if (name == "Type") {
        Type = static_cast<uint8_t>(platform::atoiC(value));
    } else if (name == "BkCol") {
        BkCol = colorNameToRgb(value);
    } else if (name == "Name") {
        Name = value;
    } else if (name == "Desc") {
        Desc = value;
    } else if (name == "DID") {
        DID = static_cast<int16_t>(platform::atoiC(value));
    } else if (name == "Info") {
        Info = value;
    } else if (name == "Cond") {
        Cond = value;
    } else if (name == "NewState") {
        NewState = value;
    } else if (name == "Event") {
        Event = value;
    } else if (name == "SubName") {
        SubName = value;
    }
}

void STMObj::addChild(std::unique_ptr<STMObj> child) {
    if (!child) {
        return;
    }
    child->parent_ = this;
    // Whether the new child belongs in front of an existing one. With the children enter, state,
    // exit, a new transition passes the first two and lands before the exit; a new enter lands
    // before the state, behind the enter already there. A new exit goes before nothing and ends up
    // last.
    const auto goesBefore = [&](const STMObj& existing) {
        if (child->kind == enter) {
            return existing.kind != enter;
        }
        return child->kind != exit && existing.kind == exit;
    };
    // The slot is the owning pointer to be rewritten, either the parent's first link or some
    // sibling's next link, so inserting at the front needs no case of its own.
    std::unique_ptr<STMObj>* slot = &firstChild_;
    while (*slot && !goesBefore(**slot)) {
        slot = &(*slot)->next_;
    }
    child->next_ = std::move(*slot);
    *slot = std::move(child);
}

std::vector<STMObj*> STMObj::children() const {
    std::vector<STMObj*> list;
    for (STMObj* child = firstChild_.get(); child; child = child->next_.get()) {
        list.push_back(child);
    }
    return list;
}

StateMachine* STMObj::getMachine() {
    STMObj* root = this;
    while (root->parent_) {
        root = root->parent_;
    }
    // The cast relies on kind alone. A plain STMObj also starts with machineKind, so its kind must
    // be set before this is called on it while it has no parent.
    return root->kind == machineKind ? static_cast<StateMachine*>(root) : nullptr;
}

ModulDef* STMObj::getModulDef() {
    StateMachine* machine = getMachine();
    // Null as long as the machine has not been appended to a section, or the section has no owner
    // yet.
    return machine && machine->section ? machine->section->owner : nullptr;
}

STMObj* STMObj::findObject(std::string_view name) {
    // The list lives for one lookup and is shared by all its recursive calls, so every lookup may
    // follow each point once.
    std::vector<const STMObj*> pointsTried;
    return findObjectFrom(name, pointsTried);
}

namespace {

// The two names equal in upper case, compared byte by byte without making upper-case copies: the
// lookups of an expansion compare every name of a machine, and the copies were most of its time.
bool sameUpperCased(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] &&
            std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool STMObj::isReferencePoint() const {
    return (kind == entryPoint || kind == exitPoint) && parent_ && parent_->kind == subMachine;
}

STMObj* STMObj::pointNamed(std::string_view name) const {
    for (STMObj* child = firstChild_.get(); child; child = child->next_.get()) {
        if ((child->kind == entryPoint || child->kind == exitPoint) && sameUpperCased(child->Name, name)) {
            return child;
        }
    }
    return nullptr;
}

STMObj* STMObj::findObjectFrom(std::string_view name, std::vector<const STMObj*>& pointsTried) {
    // Only the first dot splits: "A.B.C" is looked up as head "A" and rest "B.C". The head
    // therefore has no dot, and its lookup is a plain name search.
    const std::size_t dot = name.find('.');
    for (STMObj* o = this; o; o = o->next_.get()) {
        if (sameUpperCased(o->Name, name) && !o->isReferencePoint()) {
            return o;
        }
        if (dot != std::string_view::npos) {
            // For "Sub.Out" the head "Sub" is searched from o onward. If it is a sub-machine
            // reference, its point "Out" is taken and the NewState of that point's first child is
            // searched from the root of the tree, which gives the result.
            STMObj* head = o->findObjectFrom(name.substr(0, dot), pointsTried);
            if (head && head->kind == subMachine) {
                // The reference's own point: a point of that name elsewhere is another machine's.
                STMObj* point = head->pointNamed(name.substr(dot + 1));
                // Where a point leads does not depend on where the lookup started: each point is
                // followed once, so a point whose transition names itself ends the lookup.
                if (point && point->firstChild_ &&
                    std::find(pointsTried.begin(), pointsTried.end(), point) == pointsTried.end()) {
                    pointsTried.push_back(point);
                    StateMachine* root = getMachine();
                    STMObj* found = root ? root->findObjectFrom(point->firstChild_->NewState, pointsTried) : nullptr;
                    if (found) {
                        return found;
                    }
                }
            } else if (head) {
                // With any other head the rest is searched from the head itself, which covers its
                // subtree and also its following siblings.
                if (STMObj* found = head->findObjectFrom(name.substr(dot + 1), pointsTried)) {
                    return found;
                }
            }
        }
        // The subtree comes before the next sibling, so of two objects with the same name the one
        // nested under an earlier sibling wins.
        if (o->firstChild_) {
            if (STMObj* found = o->firstChild_->findObjectFrom(name, pointsTried)) {
                return found;
            }
        }
    }
    return nullptr;
}

long STMObj::countOwnStates() const {
    long states = 0;
    for (const STMObj* child = firstChild_.get(); child; child = child->next_.get()) {
        // A non-empty expandedFrom marks an object copied in by the sub-machine expansion, so the
        // count is the same before and after it.
        if ((child->kind == state || child->kind == unitState) && child->expandedFrom.empty()) {
            ++states;
        }
    }
    return states;
}

STMObj* STMObj::findUnitState(std::string_view name, bool byPath) {
    // A machine passes the search on to its children. Unlike findObject, the comparison here is
    // exact in upper and lower case.
    if (kind == machineKind) {
        return firstChild_ ? firstChild_->findUnitState(name, byPath) : nullptr;
    }
    for (STMObj* o = this; o; o = o->next_.get()) {
        if (o->kind == unitState && (byPath ? o->pathName() == name : o->Name == name)) {
            return o;
        }
        if (o->firstChild_) {
            if (STMObj* found = o->firstChild_->findUnitState(name, byPath)) {
                return found;
            }
        }
    }
    return nullptr;
}

STMObj* STMObj::initialChild() const {
    if (!isContainer()) {
        return nullptr;
    }
    STMObj* initial = nullptr;
    for (STMObj* child = firstChild_.get(); child; child = child->next_.get()) {
        // The loop goes on after a hit: with children of Type 1, 0 and 2 the third one is
        // returned.
        if (child->Type != 0) {
            initial = child;
        }
    }
    return initial;
}

bool STMObj::isSubmachineDefinition() const {
    for (const STMObj* o = this; o; o = o->next_.get()) {
        // Points without a parent do not count, since nothing tells whose they are.
        if ((o->kind == entryPoint || o->kind == exitPoint) && o->parent_ && o->parent_->kind != subMachine) {
            return true;
        }
        if (o->firstChild_ && o->firstChild_->isSubmachineDefinition()) {
            return true;
        }
    }
    return false;
}

std::string STMObj::pathName() const {
    std::string path = Name;
    for (const STMObj* up = parent_; up; up = up->parent_) {
        // Built from the inside out: state S in unit state U of machine M goes from "S" to "U_S"
        // to "M_U_S".
        path = up->Name + "_" + path;
    }
    return path;
}

std::string STMObj::stateId() {
    std::string id = "SM_";
    if (ModulDef* def = getModulDef()) {
        id += def->getName();
    }
    id += "_";
    // For definition Pump, machine M, unit state U and state S the result is "SM_PUMP_M_U_S".
    // Without a definition its place stays empty and two underscores follow "SM".
    std::string ancestors;
    for (const STMObj* up = parent_; up; up = up->parent_) {
        ancestors = up->Name + "_" + ancestors;
    }
    id += ancestors;
    if (Name.empty()) {
        // An object without a Name takes its parent's id: "SM_Pump_M_" loses the trailing
        // underscore.
        if (!id.empty() && id.back() == '_') {
            id.pop_back();
        }
    } else {
        id += Name;
    }
    return upperCased(id);
}

int STMObj::depth() const {
    int n = 0;
    for (const STMObj* up = parent_; up; up = up->parent_) {
        ++n;
    }
    return n;
}

int STMObj::countContainers() const {
    int count = 0;
    for (const STMObj* o = this; o; o = o->next_.get()) {
        // Called on a machine this counts just its own tree, the machine included, because the
        // next machine is not a sibling.
        count += o->isContainer() ? 1 : 0;
        if (o->firstChild_) {
            count += o->firstChild_->countContainers();
        }
    }
    return count;
}

// --- StateMachine ------------------------------------------------------------------------------------

StateMachine::StateMachine(const StateMachine& other) : STMObj() {
    // The base part is default-constructed, not copied, so the children are added once, by the
    // loop below. Section, inherited, derivationDepth and the next machine keep their defaults.
    TYP = other.TYP;
    Name = other.Name;
    Desc = other.Desc;
    Info = other.Info;
    code = other.code;
    DID = other.DID;
    Remanent = other.Remanent;
    context = other.context;
    diagram = other.diagram;
    // A copy of a refused machine holds the same references and is refused for the same reason,
    // which was reported once, at the machine copied.
    expansionRefused = other.expansionRefused;
    for (const STMObj* child = other.getFirstChild(); child; child = child->getNext()) {
        addChild(std::make_unique<STMObj>(*child));
    }
}

StateMachine::~StateMachine() {
    // The machines after this one go one after another, not nested.
    std::unique_ptr<StateMachine> next = std::move(nextMachine_);
    // The assignment empties the link of the machine it is about to free, so that machine's
    // destructor has no followers left to descend into.
    while (next) {
        next = std::move(next->nextMachine_);
    }
}

// The base version is not called, so attributes such as Type or BkCol have no effect on a machine.
void StateMachine::setAttribute(std::string_view name, std::string_view value) {
    if (name == "TYP") {
        TYP = value;
    } else if (name == "Name") {
        Name = value;
    } else if (name == "Desc") {
        Desc = value;
    } else if (name == "DID") {
        DID = static_cast<int16_t>(platform::atoiC(value));
    } else if (name == "Info") {
        Info = value;
    } else if (name == "Remanent") {
        Remanent = platform::atoiC(value) != 0 ? 1 : 0;
    }
}

bool StateMachine::matchesStructure(const StateMachine* other) {
    if (!other || countContainers() != other->countContainers()) {
        return false;
    }
    // With equal counts of at most one there is no unit state whose place could differ.
    if (countContainers() <= 1 || !getFirstChild()) {
        return true;
    }
    // findUnitState is not const, though it changes nothing; the other machine is only read.
    auto* b = const_cast<StateMachine*>(other);
    std::vector<STMObj*> pending{getFirstChild()};
    while (!pending.empty()) {
        STMObj* o = pending.back();
        pending.pop_back();
        for (; o; o = o->getNext()) {
            if (o->kind == unitState) {
                // A unit state the other machine lacks is no mismatch. Paths begin with the
                // machine's Name, so machines with different Names fail as soon as they share a
                // unit state.
                const STMObj* counterpart = b->findUnitState(o->Name, false);
                if (counterpart && counterpart->pathName() != o->pathName()) {
                    return false;
                }
            }
            if (o->getFirstChild()) {
                pending.push_back(o->getFirstChild());
            }
        }
    }
    return true;
}

// --- StateMachineList --------------------------------------------------------------------------------

StateMachineList::~StateMachineList() {
    // Only the sections are unlinked here; the machines of each are freed by the chain in
    // StateMachine's destructor.
    std::unique_ptr<StateMachineList> next = std::move(next_);
    while (next) {
        next = std::move(next->next_);
    }
}

void StateMachineList::setAttribute(std::string_view name, std::string_view value) {
    if (name == "DID") {
        DID = static_cast<int16_t>(platform::atoiC(value));
    }
}

StateMachine* StateMachineList::append(std::unique_ptr<StateMachine> machine) {
    if (!machine) {
        return nullptr;
    }
    StateMachine* added = machine.get();
    // Only the machine passed in gets its section set, so it should come without machines linked
    // behind it. The returned pointer stays owned by the list.
    added->section = this;
    if (!machines_) {
        machines_ = std::move(machine);
        return added;
    }
    StateMachine* last = machines_.get();
    while (last->getNextMachine()) {
        last = last->getNextMachine();
    }
    last->setNextMachine(std::move(machine));
    return added;
}

StateMachine* StateMachineList::findMachine(std::string_view name) const {
    for (const StateMachineList* s = this; s; s = s->getNext()) {
        for (StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            // Names are compared exactly, and earlier sections win over later ones.
            if (m->Name == name) {
                return m;
            }
        }
    }
    return nullptr;
}

int StateMachineList::countMachines(std::string_view name) const {
    int count = 0;
    for (const StateMachineList* s = this; s; s = s->getNext()) {
        for (const StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            // The same exact comparison as findMachine, so a count above one means findMachine
            // returns just the first of them.
            count += m->Name == name ? 1 : 0;
        }
    }
    return count;
}
