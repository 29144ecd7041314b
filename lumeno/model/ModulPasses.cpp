/*
 * Walks the module tree, linked by getFirstChild and getNext, to mark and name modules and to run
 * one operation on their elements or surfaces. Some walks start at this module and go on through
 * its following siblings, others stay in its own sub-tree, so the starting module decides how much
 * of the tree is reached. Whether a module's own part comes before or after its sub-modules
 * differs from pass to pass. The passes leave their results in the modules:
 * addToDefinitionInstances reads the mark that markUnderModulPointer sets, so the marking has to
 * come first.
 */
#include "lumeno/model/ModulPasses.h"

#include "lumeno/elements/Element.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/surface/Surface.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* globalSuffix = "__Global";

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The module and its following siblings. The passes walk sibling chains in loops: a module with
// thousands of sub-modules must not nest a call per sibling.
std::vector<Modul*> chainOf(Modul* first) {
    // The vector lets a caller take the siblings from the last to the first, which following
    // getNext alone can't do.
    std::vector<Modul*> chain;
    for (Modul* m = first; m; m = m->getNext()) {
        chain.push_back(m);
    }
    return chain;
}

template <typename Operation> void forEachElement(Modul* modul, Operation operation) {
    for (Element* e = modul->getFirstElement(); e; e = e->getNext()) {
        operation(e);
    }
}

// Sub-modules (each with its sub-tree) first, then the module's own elements.
template <typename Operation> void subModulesThenOwn(Modul* modul, Operation operation) {
    for (Modul* sub = modul->getFirstChild(); sub; sub = sub->getNext()) {
        subModulesThenOwn(sub, operation);
    }
    forEachElement(modul, operation);
}

// Array instances carry their index + 1 at the end of their names; the global structure that holds
// all of them is named without it.
std::string withoutInstanceNumber(const std::string& cName, int16_t instanceIndex) {
    if (instanceIndex <= 0) {
        return cName;
    }
    // The number in the name is one higher than the index and may have more digits: index 9 stands
    // as "10", so "Axis10" loses two characters and gives "Axis". A name no longer than its number
    // gives an empty text.
    const std::size_t digits = std::to_string(instanceIndex + 1).size();
    return cName.substr(0, cName.size() > digits ? cName.size() - digits : 0);
}

// A module of `markedSmType`, and everything below it, carries `mark`; a mark once set stays.
void markSubTrees(Modul* first, int16_t markedSmType, int16_t Modul::*mark, int16_t outer) {
    // `outer` stays the same for all siblings, so a marked module passes its mark down to its
    // sub-modules but not along to the module beside it. What goes down is the stored mark, so one
    // set by an earlier pass spreads as well.
    for (Modul* m = first; m; m = m->getNext()) {
        if (m->smType == markedSmType || outer == 1) {
            m->*mark = 1;
        }
        if (m->getFirstChild()) {
            markSubTrees(m->getFirstChild(), markedSmType, mark, m->*mark);
        }
    }
}

} // namespace

// A count of zero or less holds for every text, null included.
int hasMinCommaCount(const char* text, int count) {
    long commas = 0;
    for (const char* c = text; c && *c; ++c) {
        if (*c == ',') {
            ++commas;
        }
    }
    return commas >= count ? 1 : 0;
}

// The search starts at the module itself, so an independent module counts as being in one.
bool Modul::isInIndependent() const {
    for (const Modul* m = this; m; m = m->getOuter()) {
        if (m->isIndependent()) {
            return true;
        }
    }
    return false;
}

bool Modul::isInBaseInstance() const {
    for (const Modul* m = this; m; m = m->getOuter()) {
        if (m->virtualBase != 0) {
            return true;
        }
    }
    return false;
}

// Builds the text that reaches this module's data through the global array of the nearest
// independent module, itself included. With an owner "Root_Axis3" of index 2, the module
// "Root_Axis3_Pump" gives "Root_Axis__Global[2].Pump_". Without an independent module around it
// the plain C name is the result.
std::string Modul::getGlobalAccessName() {
    const std::string cName = getCName();
    Modul* independent = this;
    while (independent && !independent->isIndependent()) {
        independent = independent->getOuter();
    }
    if (!independent) {
        return cName;
    }
    const int16_t k = independent->instanceIndex;
    const std::string indexText = "[" + std::to_string(k) + "].";
    const std::string ownerName = independent->getCName();
    const std::size_t at = cName.find(ownerName);
    const std::string rest = at == std::string::npos ? std::string() : cName.substr(at + ownerName.size());
    // Nothing is left behind the owner's name when the module is the independent one itself, and
    // also when its name doesn't contain the owner's. Both cases build the access from the
    // module's own name: "Root_Axis3" gives "Root_Axis__Global[2].".
    if (rest.empty()) {
        return withoutInstanceNumber(cName, k) + globalSuffix + indexText;
    }
    // substr(1) drops the character that joined the two names, since the "." of the index text
    // takes its place.
    return withoutInstanceNumber(ownerName, k) + globalSuffix + indexText + rest.substr(1) + "_";
}

void Modul::markUnderIndependent(int16_t outer) {
    markSubTrees(this, 1, &Modul::underIndependent, outer);
}

void Modul::markUnderModulPointer(int16_t outer) {
    markSubTrees(this, 3, &Modul::underModulPointer, outer);
}

// Starts the naming at any place in the tree: the outer module's C name seeds the buffer that the
// other overload extends and cuts back.
void Modul::assignGlobalDataNames(int16_t flag, int16_t index, const std::string& name) {
    std::string cName = outer_ ? outer_->getCName() : std::string();
    assignGlobalDataNames(flag, index, name, cName, outer_ != nullptr);
}

// Finds for each module the structure that holds its data. `cName` is one buffer shared by the
// whole walk, and each level must hand it back as it got it. `flag`, `index` and `name` describe
// the outer module's global data; a flag of 1 means that modules below belong to that structure.
void Modul::assignGlobalDataNames(int16_t flag, int16_t index, const std::string& name, std::string& cName,
                                  bool hasOuter) {
    const std::size_t outerLength = cName.size();
    // Taken before the loop, because joinOwnCName changes the buffer.
    const bool belowRoot = hasOuter && cName == "Root";
    for (Modul* m = this; m; m = m->getNext()) {
        const bool pointer = m->smType == 3;
        m->joinOwnCName(cName, hasOuter);
        m->dataOwnerName = cName;
        if (m->arraySize == 0 && !pointer) {
            m->globalData = 1;
            m->globalIndex = 0;
            m->dataOwnerName += globalSuffix;
        }
        // The suffix may already be there from the step above, and it must not be added twice.
        if (m->isIndependent() && !endsWith(m->dataOwnerName, globalSuffix)) {
            m->dataOwnerName += globalSuffix;
        }
        // Comes last so that the outer structure wins: a module "A_B" below "A" first gets
        // "A_B__Global", then takes the outer "A__Global" and its index. Modules of type 3 keep
        // their own name.
        if (flag == 1 && !pointer) {
            m->globalData = 1;
            m->globalIndex = index;
            m->dataOwnerName = name;
        }
        if (m->getFirstChild() && !pointer) {
            m->getFirstChild()->assignGlobalDataNames(m->globalData, m->globalIndex, m->dataOwnerName, cName, true);
        }
        // Back to the outer module's name for the next sibling.
        if (belowRoot) {
            cName = "Root";
        } else {
            cName.resize(outerLength);
        }
    }
}

void Modul::addToDefinitionInstances() {
    for (Modul* m = this; m; m = m->getNext()) {
        // A module left out here doesn't hide its sub-modules: the walk still goes down and tests
        // each by its own marks.
        if (m->getDefinition() && m->underModulPointer == 0 && m->smType != 1) {
            m->getDefinition()->addInstance(m);
        }
        if (m->getFirstChild()) {
            m->getFirstChild()->addToDefinitionInstances();
        }
    }
}

// Gives the ids to this module and its sub-tree, and to following siblings as long as they lie in
// an independent module. Called on a module outside of one, it changes nothing.
void Modul::setCtrIDInIndependent(const std::string& newCtrId, const std::string& newOwnCtrId) {
    for (Modul* m = this; m && m->isInIndependent(); m = m->getNext()) {
        m->ownCtrId = newOwnCtrId;
        m->ctrId = newCtrId;
        if (m->getFirstChild()) {
            m->getFirstChild()->setCtrIDInIndependent(newCtrId, newOwnCtrId);
        }
        // A module of type 1 or 2 ends the walk once its sub-tree is done, so the siblings after
        // it keep their ids.
        if (m->smType == 1 || m->smType == 2) {
            break;
        }
    }
}

void Modul::updateShownValues() {
    subModulesThenOwn(this, [](Element* e) { e->updateShownValue(); });
}

void Modul::readAllFromImage() {
    subModulesThenOwn(this, [](Element* e) { e->readFromImage(); });
}

void Modul::evalAllOutputEquations() {
    subModulesThenOwn(this, [](Element* e) { e->evalOutputEquation(); });
}

// Works from the outside in, the reverse of evalAllOutputEquations: a module's input equations are
// evaluated before those of its sub-modules. Without settings, or with simEquations at 0, nothing
// is evaluated.
void Modul::evalSimEquations() {
    const SystemSettings* settings = systemSettingsIfAny();
    if (!settings || settings->simEquations == 0) {
        return;
    }
    forEachElement(this, [](Element* e) { e->evalInputEquation(); });
    for (Modul* sub = getFirstChild(); sub; sub = sub->getNext()) {
        sub->evalSimEquations();
    }
}

void Modul::setStdValuesOfAssignType(int16_t type) {
    for (Modul* m = this; m; m = m->getNext()) {
        if (m->getFirstElement()) {
            m->getFirstElement()->setStdValuesOfAssignType(type);
        }
        if (m->getFirstChild()) {
            m->getFirstChild()->setStdValuesOfAssignType(type);
        }
    }
}

void Modul::allocElementOffsets() {
    const std::vector<Modul*> chain = chainOf(this);
    // Offsets are handed out from the last sibling to the first, sub-modules before a module's own
    // elements. For siblings A and B, with C inside A, the order is B, C, A; another order of
    // calls could give the elements other offsets.
    for (auto m = chain.rbegin(); m != chain.rend(); ++m) {
        if ((*m)->getFirstChild()) {
            (*m)->getFirstChild()->allocElementOffsets();
        }
        forEachElement(*m, [](Element* e) { e->allocOffset(); });
    }
}

void Modul::setElementIndexNames() {
    const std::string prefix = getIndexNamePrefix();
    for (Modul* sub = getFirstChild(); sub; sub = sub->getNext()) {
        sub->setElementIndexNames();
    }
    forEachElement(this, [&prefix](Element* e) { e->setIndexName(prefix); });
}

void Modul::addProtElements(int16_t type) {
    for (Modul* m = this; m; m = m->getNext()) {
        if (m->getFirstChild()) {
            m->getFirstChild()->addProtElements(type);
        }
        if (m->getFirstElement()) {
            m->getFirstElement()->addProtElem(m->getFullNameNarrow(1), type);
        }
    }
}

namespace {

// Own surfaces of the module and of each following sibling, then the sub-modules of the siblings
// from the last to the first: the order in which a walk "own, next sibling, first sub-module"
// reaches them.
template <typename Operation> void surfacePass(Modul* first, Operation operation) {
    const std::vector<Modul*> chain = chainOf(first);
    for (Modul* m : chain) {
        if (Surface* surfaces = m->getFirstSurface()) {
            operation(surfaces);
        }
    }
    for (auto m = chain.rbegin(); m != chain.rend(); ++m) {
        if ((*m)->getFirstChild()) {
            surfacePass((*m)->getFirstChild(), operation);
        }
    }
}

} // namespace

void Modul::checkSurfaceConditions() {
    surfacePass(this, [](Surface* s) { s->checkConditions(); });
}

void Modul::prepareSurfaces() {
    surfacePass(this, [](Surface* s) { s->prepareObjects(); });
}

void Modul::markPrintSurfaces() {
    surfacePass(this, [](Surface* s) { s->markPrintSurface(); });
}
