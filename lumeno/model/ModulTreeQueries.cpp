// Questions about the instances of a module's definition that decide what generated data of
// independent modules may name.

#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementUse.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"

#include <string>
#include <vector>

namespace {

// Any registered instance of the definition answers `test` with true.
template <typename Test> bool anyInstance(const ModulDef& definition, Test test) {
    std::string name;
    int32_t index = 0;
    for (Modul* instance = definition.nextInstance(name, index); instance;
         instance = definition.nextInstance(name, index)) {
        if (test(*instance)) {
            return true;
        }
    }
    return false;
}

// The instance lies in an independent module and its own element `name` is in use.
bool usedInIndependent(const Modul& instance, std::string_view name) {
    if (!instance.isInIndependent()) {
        return false;
    }
    const Element* element = instance.findOwnElement(name);
    return element && element->isInUse();
}

} // namespace

bool Modul::isAnyInstanceIndependent() const {
    if (isInIndependent()) {
        return true;
    }
    const ModulDef* definition = getDefinition();
    return definition && definition->getRegisteredInstanceCount() > 1 && definition->anyInstanceInIndependent();
}

bool Modul::isAnyInstanceDependent() const {
    const ModulDef* definition = getDefinition();
    return definition && definition->getRegisteredInstanceCount() > 1 &&
           anyInstance(*definition, [](const Modul& m) { return !m.isInIndependent(); });
}

bool Modul::isBaseElementUsed(std::string_view baseName, std::string_view elementName) {
    // The tree is walked with a stack: generated models nest deeply.
    std::vector<Modul*> pending{this};
    while (!pending.empty()) {
        Modul* m = pending.back();
        pending.pop_back();
        const ModulDef* definition = m->getDefinition();
        if (definition && definition->getBaseModules() == baseName && definition->anyInstanceInIndependent() &&
            anyInstance(*definition,
                        [elementName](const Modul& instance) { return usedInIndependent(instance, elementName); })) {
            return true;
        }
        if (Modul* next = m->getNext()) {
            pending.push_back(next);
        }
        if (Modul* child = m->getFirstChild()) {
            pending.push_back(child);
        }
    }
    return false;
}

bool isElementUsed(Modul* module, std::string_view name) {
    if (!module || name.empty()) {
        return false;
    }
    if (usedInIndependent(*module, name)) {
        return true;
    }
    const ModulDef* definition = module->getDefinition();
    // Only an instance in an independent module can answer yes; most definitions have none.
    if (definition && definition->getRegisteredInstanceCount() > 1 && definition->anyInstanceInIndependent() &&
        anyInstance(*definition, [name](const Modul& instance) { return usedInIndependent(instance, name); })) {
        return true;
    }
    Modul* root = module;
    while (root->getOuter()) {
        root = root->getOuter();
    }
    const Element* own = module->findOwnElement(name);
    if (own && own->getInheritedFromBase() != 0) {
        for (const ModulDef* base = definition ? definition->getBaseDef() : nullptr; base; base = base->getBaseDef()) {
            if (base->findElementDef(name) && root->isBaseElementUsed(base->getName(), name)) {
                return true;
            }
        }
        return false;
    }
    // A module pointer reaches the instances of the definitions derived from its own.
    return module->smType == 3 && definition && root->isBaseElementUsed(definition->getName(), name);
}
