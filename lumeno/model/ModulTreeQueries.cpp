// Questions about the instances of a module's definition that decide what generated data of
// independent modules may name.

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

} // namespace

bool Modul::isAnyInstanceIndependent() const {
    if (isInIndependent()) {
        return true;
    }
    const ModulDef* definition = getDefinition();
    return definition && definition->getRegisteredInstanceCount() > 1 &&
           anyInstance(*definition, [](const Modul& m) { return m.isInIndependent(); });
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
        if (definition && definition->getBaseModules() == baseName &&
            anyInstance(*definition, [elementName](const Modul& instance) {
                const Element* element = instance.isInIndependent() ? instance.findOwnElement(elementName) : nullptr;
                return element && element->isInUse();
            })) {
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
