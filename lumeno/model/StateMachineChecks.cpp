// The model checks of the state machines: the checks at the end of the import, which run before
// the translation, and the state-name checks of the definition checks, which see the trees as the
// sub-machine expansion left them.

#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"

#include <map>

namespace {

// Walks the state machine trees and reports what it finds through the error handler; a finding
// does not stop the walk. There are two entries, each called on the first section of a list.
// checkUniqueNames hands the first machine of each section to StateMachine::check, which descends
// through STMObj::check into checkOwn for every object. checkStateNames first counts the state
// names of a whole machine, then goes through its tree again to compare names and resolve
// destinations. The first pass also changes the tree: checkOwn passes Remanent down and can
// replace a Type.
constexpr int missingMachineName = 25;
constexpr int missingStateName = 26;
constexpr int unknownDestination = 81;
constexpr int missingProcessingType = 94;
constexpr int historyOutsideUnitState = 143;

// Characters that cannot stand in the C names made from a state's Name, byte-wise in Windows-1252,
// in the order the message lists them.
constexpr std::string_view forbiddenNameChars = " :?@+-\\#^'\"\xF6\xE4\xFC\x80,.}][{/()&%$\xA7!\xB0><|*\xDF;\xB5";

void reportText(const std::string& text, std::string_view context) {
    errHandler().sendMessage(text, context, ErrHandler::freeText);
}

bool hasTransitionChild(const STMObj& o) {
    for (const STMObj* child = o.getFirstChild(); child; child = child->getNext()) {
        if (child->kind == STMObj::transition) {
            return true;
        }
    }
    return false;
}

// Looks at direct children only, so what lies inside a nested unit state is left to that state's
// own check. A child that meets both conditions still counts once.
int countNonOrdinary(const STMObj& o, bool entryPointsToo) {
    int count = 0;
    for (const STMObj* child = o.getFirstChild(); child; child = child->getNext()) {
        if (child->Type != 0 || (entryPointsToo && child->kind == STMObj::entryPoint)) {
            ++count;
        }
    }
    return count;
}

bool isNamedState(const STMObj& o) {
    return o.kind == STMObj::state || o.kind == STMObj::unitState || o.kind == STMObj::choice;
}

// Siblings by the loop, depth by recursion, all into one map: a name used in two different unit
// states of a machine therefore counts 2.
void countStateNames(STMObj* first, std::map<std::string, int>& counts) {
    for (STMObj* o = first; o; o = o->getNext()) {
        if (isNamedState(*o)) {
            ++counts[o->Name];
        }
        countStateNames(o->getFirstChild(), counts);
    }
}

void checkNames(STMObj* first, StateMachine& machine, const std::map<std::string, int>& stateNames) {
    const std::string machineName = upperCased(machine.Name);
    for (STMObj* o = first; o; o = o->getNext()) {
        // Compared without regard to case: a state "MOTOR" collides with a machine "Motor". The
        // count lookup below is exact, so "Run" and "RUN" are two names there.
        if (upperCased(o->Name) == machineName) {
            reportText("same name for the state and state machine not allowed: " + o->Name, o->context);
        }
        // Reported at each object bearing the name, so two states "Idle" give two messages, each
        // with its own context.
        if (const auto named = stateNames.find(o->Name); named != stateNames.end() && named->second > 1) {
            reportText("multiple name of state " + o->Name, o->context);
        }
        if (o->kind == STMObj::transition) {
            // When the expansion was refused, the referenced contents were never copied in, and
            // destinations meant for the copies would all be reported as unknown on top of the
            // refusal.
            if (!machine.expansionRefused && !machine.findObject(o->NewState)) {
                errHandler().sendMessage(o->NewState, o->context, unknownDestination);
            }
            STMObj* parent = o->getParent();
            if (parent && parent->kind == STMObj::choice && parent->getFirstChild() == o &&
                o->Cond.find("else") != std::string::npos) {
                reportText("CHOICE(" + parent->Name + "): 'else' at first position not allowed", o->context);
            }
        }
        if (o->kind == STMObj::choice && !o->getFirstChild()) {
            reportText("CHOICE(" + o->Name + ") without leaving transition", o->context);
        }
        checkNames(o->getFirstChild(), machine, stateNames);
    }
}

} // namespace

void STMObj::checkCodeBalance() const {
    if (!code.empty()) {
        reportCodeBalance(code, context);
    }
}

void STMObj::checkOwn() {
    // Relies on check() handling a parent before its children: the value set here is what the next
    // level copies, so it reaches the whole subtree.
    if (parent_) {
        Remanent = parent_->Remanent;
    }
    ErrHandler& errors = errHandler();
    if (kind == concurrentRegion) {
        reportText("STATEMACHINE: CONCURREGION not supported", context);
    }
    if (kind == state || kind == unitState || kind == entryPoint || kind == exitPoint || kind == choice) {
        if (Name.empty()) {
            errors.sendMessage("Status", context, missingStateName);
        } else if (Name.find_first_of(forbiddenNameChars) != std::string::npos) {
            reportText("State-Machine: (" + Name + ") contains not allowed character (" +
                           std::string(forbiddenNameChars) + ") ",
                       context);
        }
    }
    // The expansion gives an entry point of a reference a copy of the transition from the
    // referenced machine's point, so the model may not supply one. For exit points the rule is
    // reversed: only those of a reference may have transitions.
    if (kind == entryPoint && parent_ && parent_->kind == subMachine && hasTransitionChild(*this)) {
        reportText("EntryPoint(" + Name + "): transition not allowed", context);
    }
    if (kind == exitPoint && parent_ && parent_->kind != subMachine && hasTransitionChild(*this)) {
        reportText("ExitPoint(" + Name + "): transition not allowed", context);
    }
    if (kind == subMachine) {
        ModulDef* def = getModulDef();
        StateMachineList* sections = def ? def->getFirstStateMachineList() : nullptr;
        // The expansion skips an unresolved reference without a message, so it has to be reported
        // here.
        if (!sections || !sections->findMachine(SubName)) {
            reportText("submachine(" + Name + ") not found", context);
        }
    }
    if (kind == unitState) {
        const int initials = countNonOrdinary(*this, false);
        if (initials > 1) {
            reportText("machine(" + Name + ") : too many initial states", context);
        } else if (initials == 0) {
            // Without one the unit state could not be entered by default: its state variable would
            // be given no state.
            reportText("machine(" + Name + ") : no initial states", context);
        }
    }
    if (Type == historyType && (!parent_ || parent_->kind != unitState)) {
        errors.send(ErrHandler::Severity::Warning, ErrHandler::Message(historyOutsideUnitState, "History-States"),
                    context);
        // Only a warning, because the object stays usable: from here on it is treated as an
        // initial one.
        Type = initialType;
    }
    checkCodeBalance();
}

void STMObj::check() {
    for (STMObj* o = this; o; o = o->next_.get()) {
        o->checkOwn();
        if (o->firstChild_) {
            o->firstChild_->check();
        }
    }
}

void StateMachine::check() {
    // Continues through the following machines itself, so it must be called on the first one only;
    // calling it for each would repeat messages.
    for (StateMachine* m = this; m; m = m->getNextMachine()) {
        if (m->Name.empty()) {
            errHandler().sendMessage("Statusmaschine", m->context, missingMachineName);
        }
        if (m->TYP.empty()) {
            errHandler().sendMessage("Statusmaschine", m->context, missingProcessingType);
        }
        // Unlike in a unit state, entry points count here: one initial state plus one entry point
        // makes 2 and is reported as too many.
        const int initials = countNonOrdinary(*m, true);
        if (initials > 1) {
            reportText("machine(" + m->Name + ") : too many initial states", m->context);
        } else if (initials == 0) {
            reportText("machine(" + m->Name + ") : no initial states", m->context);
        }
        m->checkCodeBalance();
        if (m->getFirstChild()) {
            m->getFirstChild()->check();
        }
    }
}

void STMObj::checkStateNames(StateMachine& machine) {
    std::map<std::string, int> stateNames;
    countStateNames(machine.getFirstChild(), stateNames);
    // Covers this object and its following siblings with their subtrees, hence the call on the
    // machine's first child; the counts always span the whole machine.
    checkNames(this, machine, stateNames);
}

void StateMachineList::checkUniqueNames() {
    for (StateMachineList* s = this; s; s = s->getNext()) {
        for (StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            if (s->countMachines(m->Name) > 1) {
                reportText("multiple name of statemachine instance " + m->Name, s->context);
            }
        }
        if (s->getFirstMachine()) {
            s->getFirstMachine()->check();
        }
    }
}

void StateMachineList::checkStateNames() {
    for (StateMachineList* s = this; s; s = s->getNext()) {
        for (StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            // A machine without contents has no object to start the walk from.
            if (m->getFirstChild()) {
                m->getFirstChild()->checkStateNames(*m);
            }
        }
    }
}
