#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

#include <vector>

namespace {

// Reported as it stands, not as a numbered message.
constexpr int messageIndistinctModule = 180;
// The element is assigned in a global-data module and so goes into the controller's data.
constexpr uint16_t globalDataUseFlag = 0x1;
// Assign types that carry no data of their own: none, and the constants.
constexpr int16_t noAssignType = 0;
constexpr int16_t constAssignType = 25;

bool isIndependent(const Modul& modul) {
    return modul.isIndependent() != 0;
}

// The nearest outer module that `matches` accepts; null when none does.
template <typename Match> Modul* nearestOuter(const Modul& modul, Match matches) {
    for (Modul* outer = modul.getOuter(); outer; outer = outer->getOuter()) {
        if (matches(*outer)) {
            return outer;
        }
    }
    return nullptr;
}

void checkOne(Modul& modul) {
    ErrHandler& errors = errHandler();
    if (isIndependent(modul)) {
        if (const Modul* outer = nearestOuter(modul, isIndependent)) {
            errors.sendMessage("Unabh\xE4ngiges Modul(" + modul.getDisplayName() +
                                   ") ist in einem anderen unabh\xE4ngigem Modul (" + outer->getDisplayName() + ")",
                               outer->entryContext, ErrHandler::freeText);
        }
    }
    if ((isIndependent(modul) || modul.smType == 0) && modul.arraySize > 1) {
        if (const Modul* outer = nearestOuter(modul, [](const Modul& m) { return m.arraySize > 1; })) {
            errors.sendMessage("Modul-Array (" + modul.getDisplayName() + ") ist in einem anderen Modul-Array (" +
                                   outer->getDisplayName() + ") nicht unterst\xFCtzt",
                               outer->entryContext, ErrHandler::freeText);
        }
    }
    if (modul.arraySize == 0 && modul.smType != 0) {
        errors.sendMessage(modul.getDisplayName(), modul.entryContext, messageIndistinctModule);
    }
    checkRtxt(modul.getRawDesc(), modul.entryContext);
    checkRtxt(modul.getRawInfo(), modul.entryContext);
    if (Surface* surfaces = modul.getFirstSurface()) {
        surfaces->bind(&modul);
    }
    if (const ModulDef* def = modul.getDefinition(); def && def->getFirstFunctionList()) {
        def->getFirstFunctionList()->checkNameConflicts(modul);
    }
}

// The controller surfaces' objects register the elements they show; a surface notes once and for
// all that an object shows its description.
void registerSurfaceUses(Surface* first, Modul* modul) {
    for (Surface* s = first; s; s = s->getNext()) {
        VisObj* objects = s->getFirstVisObj();
        if (s->getType() != Surface::SURFACE_CTR || !objects) {
            continue;
        }
        objects->registerElementUse(modul);
        const int shown = objects->usesSurfaceName();
        if (s->descriptionShown == 0) {
            s->descriptionShown = static_cast<int16_t>(shown);
        }
    }
}

// 1 when a surface names the module: "$DM" in its description, or a controller surface object
// that shows the module name. After a "$DM" the remaining surfaces are still asked, their answers
// no longer matter.
int16_t surfacesUseModuleName(Surface* first) {
    for (Surface* s = first; s; s = s->getNext()) {
        VisObj* objects = s->getType() == Surface::SURFACE_CTR ? s->getFirstVisObj() : nullptr;
        if (s->getDescription().find(u"$DM") != std::u16string::npos) {
            if (objects) {
                objects->usesModuleName();
            }
            surfacesUseModuleName(s->getNext());
            return 1;
        }
        if (objects && objects->usesModuleName() != 0) {
            return 1;
        }
    }
    return 0;
}

} // namespace

void Modul::checkTree() {
    // Every module of a sibling chain is checked before the sub-modules of the chain; the sub-trees
    // follow from the last sibling to the first, as the messages have always come.
    std::vector<Modul*> chain;
    for (Modul* m = this; m; m = m->getNext()) {
        checkOne(*m);
        chain.push_back(m);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (Modul* child = (*it)->getFirstChild()) {
            child->checkTree();
        }
    }
}

void Modul::registerElementUses() {
    if (Surface* surfaces = getFirstSurface()) {
        registerSurfaceUses(surfaces, this);
        surfaces->markUsed();
        const int16_t used = surfacesUseModuleName(surfaces);
        if (usesModuleName == 0) {
            usesModuleName = used;
        }
    }
    if (Element* first = getFirstElement()) {
        first->resolveFormatRefs(this);
        if (arraySize == 0 && smType == 0) {
            for (Element* e = first; e; e = e->getNext()) {
                const Assign* assign = e->getAssign();
                if (assign && assign->getType() != noAssignType && assign->getType() != constAssignType) {
                    e->addUseFlags(globalDataUseFlag);
                }
            }
        }
    }
    if (const ModulDef* def = getDefinition()) {
        def->registerCodeUses(*this);
    }
    for (Modul* child = getFirstChild(); child; child = child->getNext()) {
        child->registerElementUses();
    }
}
