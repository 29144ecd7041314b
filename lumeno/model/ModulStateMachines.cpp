// The state-machine and activity sections of a module definition: their chains, the checks of the
// machines, and the machines that a derived definition takes over from its base.

#include "lumeno/model/ActivityList.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"

// Hands the section to the end of the chain and returns it for further filling. The owner is
// always set to this definition, even if the section had another; null is passed back unchanged.
StateMachineList* ModulDef::addStateMachineList(std::unique_ptr<StateMachineList> section) {
    if (!section) {
        return nullptr;
    }
    StateMachineList* added = section.get();
    added->owner = this;
    if (!stateMachineLists_) {
        stateMachineLists_ = std::move(section);
        return added;
    }
    StateMachineList* last = stateMachineLists_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(section));
    return added;
}

ActivityList* ModulDef::addActivityList(std::unique_ptr<ActivityList> section) {
    if (!section) {
        return nullptr;
    }
    ActivityList* added = section.get();
    added->owner = this;
    if (!activityLists_) {
        activityLists_ = std::move(section);
        return added;
    }
    ActivityList* last = activityLists_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(section));
    return added;
}

void ModulDef::checkStateMachines() {
    for (ModulDef* d = this; d; d = d->getNext()) {
        if (d->stateMachineLists_) {
            // Called on the first section alone, once for each definition that has one.
            d->stateMachineLists_->checkUniqueNames();
        }
    }
}

// Expects the base to have taken over its own base's machines already, since just the machines
// found in `base` are looked at.
void ModulDef::mergeStateMachines(const ModulDef& base) {
    if (!base.stateMachineLists_) {
        return;
    }
    if (!stateMachineLists_) {
        // An empty section gives the search and the append below something to work on.
        addStateMachineList(std::make_unique<StateMachineList>());
    }
    for (const StateMachineList* s = base.stateMachineLists_.get(); s; s = s->getNext()) {
        for (StateMachine* q = s->getFirstMachine(); q; q = q->getNextMachine()) {
            StateMachine* own = stateMachineLists_->findMachine(q->Name);
            if (!own) {
                auto copy = std::make_unique<StateMachine>(*q);
                copy->inherited = 1;
                // Counts the steps from the definition the machine comes from: 0 in the base
                // becomes 1 here, and 2 in a definition derived from this one.
                copy->derivationDepth = static_cast<int16_t>(q->derivationDepth + 1);
                stateMachineLists_->append(std::move(copy));
            } else if (own->matchesStructure(q)) {
                own->inherited = 1;
                own->derivationDepth = static_cast<int16_t>(q->derivationDepth + 1);
            } else {
                errHandler().sendMessage("Statemachine(" + own->Name + "): overwriting not possible", own->context,
                                         ErrHandler::freeText);
            }
        }
    }
}
