/*
 * Prints the state machines of one module definition as text. The entry point walks the
 * definition's sections and their machines and hands each machine to a printer that works in
 * passes. The first pass prints the tree and gathers its container objects in a list; the later
 * ones go through that list for state types, state elements and functions. The list's order,
 * machine first and then pre-order, is therefore the order of the later output.
 */
#include "StateMachineDump.h"

#include "MethodDump.h"

#include "lumeno/elements/DBin.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "platform/Codec.h"

#include <array>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Indexed by an object's kind, so the order here must follow the numbering of the kinds; 12 and
// above print as "?".
constexpr std::array<const char*, 12> tags{"MACHINE", "STATE",  "UNITSTATE",    "SUBMACHINE",
                                           "ENTER",   "EXIT",   "DURING",       "TRANSITION",
                                           "ENTRYPT", "EXITPT", "CONCURREGION", "CHOICE"};

std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

// Siblings go by the loop, children by recursion. A container is added to the list before its
// children are visited, which keeps parents ahead of what lies below them.
void printTree(const STMObj& first, int level, std::vector<const STMObj*>& containers) {
    for (const STMObj* o = &first; o; o = o->getNext()) {
        std::cout << std::string(static_cast<std::size_t>(level) * 2, ' ')
                  << (o->kind < tags.size() ? tags[o->kind] : "?") << ' ' << shown(o->Name)
                  << " type=" << static_cast<int>(o->Type);
        if (!o->NewState.empty()) {
            std::cout << " new=" << shown(o->NewState);
        }
        if (!o->Cond.empty()) {
            std::cout << " cond=" << shown(o->Cond);
        }
        std::cout << '\n';
        if (o->isContainer()) {
            containers.push_back(o);
        }
        if (o->getFirstChild()) {
            printTree(*o->getFirstChild(), level + 1, containers);
        }
    }
}

void printMachine(ModulDef& def, StateMachine& machine) {
    std::cout << "MACHINE " << shown(machine.Name) << " TYP=" << shown(machine.TYP) << '\n';
    // The machine itself heads the list, because the walk below starts at its first child and
    // would leave it out.
    std::vector<const STMObj*> containers{&machine};
    if (machine.getFirstChild()) {
        printTree(*machine.getFirstChild(), 1, containers);
    }
    std::vector<STMObj*> translated;
    for (const STMObj* c : containers) {
        auto* container = const_cast<STMObj*>(c);
        const auto* type = dynamic_cast<const DBin*>(findDevice(container->stateId()));
        if (type) {
            std::cout << "TYPE " << shown(type->getId()) << " entries=" << type->getNumSel()
                      << " initial=" << container->initialIndex << '\n';
        }
    }
    for (const STMObj* c : containers) {
        for (const char* prefix : {"Stat_", "OldStat_"}) {
            if (const ElementDef* e = def.findElementDef(prefix + c->pathName())) {
                std::cout << "ELEMENT " << shown(e->name) << " ID=" << shown(e->deviceName)
                          << " fmt=" << platform::utf16ToUtf8(e->formatString) << '\n';
            }
        }
    }
    for (const STMObj* c : containers) {
        const FunctionList* groups = def.getFirstFunctionList();
        // Searches the definition's first function list alone; the kind test then passes over a
        // function of that name which no state machine stands behind.
        Function* f = groups ? groups->findFunction("executeStat_" + c->pathName()) : nullptr;
        if (f && (f->getKind() == Function::stateMachine || f->getKind() == Function::localStateMachine)) {
            printFunction(def, *f);
        }
    }
}

} // namespace

bool printStateMachines(std::string_view defName) {
    ModulDef* def = findModulDef(defName);
    if (!def) {
        std::cerr << "lumeno-dump: no module definition \"" << defName << "\"\n";
        return false;
    }
    for (StateMachineList* s = def->getFirstStateMachineList(); s; s = s->getNext()) {
        std::cout << "STATEMACHINE DID=" << s->DID << '\n';
        for (StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            printMachine(*def, *m);
        }
    }
    return true;
}
