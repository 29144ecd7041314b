/*
 * Turns a module's state machines and activities into surfaces of its debug module. The hooks
 * fetch the lists from the module's definition, the lists walk their sections, and each section's
 * first diagram walks the chain behind it. Per diagram a picture surface and an icon surface are
 * appended under the same number, and only then does the counter move on. The counter is passed by
 * reference all the way, so numbers run on across sections and from one hook to the next if the
 * caller hands over the same string.
 */
#include "lumeno/views/DiagramSurfaces.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/VisActivity.h"
#include "lumeno/views/VisStatMach.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

// A picture surface named `name` holding `picture`; answers the picture.
template <typename Picture> Picture& appendPictureSurface(Modul& debug, const std::string& name,
                                                          std::unique_ptr<Picture> picture) {
    auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
    surface->setAttr("Nr", platform::windows1252ToUtf16(name));
    // Taken before the moves, which pass on only the ownership: the picture stays where it is, so
    // callers can go on setting it up after its surface has joined the debug module.
    Picture& held = *picture;
    surface->appendVisObj(std::move(picture));
    debug.appendSurface(std::move(surface));
    return held;
}

void advance(std::string& counter) {
    // The number is kept as text because it serves directly as the surface name: "9" becomes "10".
    counter = std::to_string(platform::atoiC(counter) + 1);
}

} // namespace

std::unique_ptr<Surface> makeDiagramIconSurface(const std::string& name) {
    auto surface = std::make_unique<Surface>(Surface::SURFACE_ICON);
    surface->setAttr("Nr", platform::windows1252ToUtf16(name));
    auto icon = std::make_unique<VisSize>();
    icon->id = VisPict::internalStateMachineName;
    icon->zoom = 100;
    icon->bindPicture();
    surface->appendVisObj(std::move(icon));
    return surface;
}

void StateMachineList::addDebugSurfaces(Modul& real, Modul& debug, std::string& counter) {
    for (StateMachineList* section = this; section; section = section->getNext()) {
        if (StateMachine* first = section->getFirstMachine()) {
            // Called on the first machine only, since that call follows the chain itself; calling
            // it per machine would add surfaces twice.
            first->addDebugSurfaces(real, debug, counter);
        }
    }
}

void StateMachine::addDebugSurfaces(Modul& real, Modul& debug, std::string& counter) {
    for (StateMachine* machine = this; machine; machine = machine->getNextMachine()) {
        // A template is drawn where it is referenced; it has no states of its own to show.
        if (machine->isSubmachineDefinition()) {
            // Skipped before the counter moves, so templates leave no gap in the numbers.
            continue;
        }
        VisStatMach& picture = appendPictureSurface(debug, counter, std::make_unique<VisStatMach>(machine->diagram));
        picture.context = machine->context;
        for (Element* element = real.getFirstElement(); element; element = element->getNext()) {
            const std::string& name = element->getName();
            // "OldStat" contains "Stat" as well, so the second test is needed to drop those
            // elements. Both tests are case-sensitive and match anywhere in the name.
            if (name.find("Stat") == std::string::npos || name.find("OldStat") != std::string::npos) {
                continue;
            }
            const std::string& is = element->getIsText();
            // An element belongs to the machine if its IS text is the machine's name or names a
            // state found in it. The search goes on after a match, because several elements can
            // belong to one machine.
            if (is == machine->Name || machine->findUnitState(is, true)) {
                picture.setActiveNode(element, real.getFirstElement());
                // The element remembers the number of the picture that shows it, so this must run
                // before the counter advances.
                element->setAuxName(counter);
            }
        }
        debug.appendSurface(makeDiagramIconSurface(counter));
        advance(counter);
    }
}

void ActivityList::createSurfaces(Modul& real, Modul& debug, std::string& counter) {
    for (ActivityList* section = this; section; section = section->getNext()) {
        if (Activity* first = section->getFirstActivity()) {
            first->createSurface(real, debug, counter);
        }
    }
}

void Activity::createSurface(Modul& real, Modul& debug, std::string& counter) {
    for (Activity* activity = this; activity; activity = activity->getNextActivity()) {
        VisActivity& picture = appendPictureSurface(debug, counter, std::make_unique<VisActivity>(*activity));
        picture.context = activity->context;
        // The import gives no activity a link name; an empty one would bind the first element
        // that has no IS text, which shows nothing of the activity.
        if (!activity->linkName.empty()) {
            for (Element* element = real.getFirstElement(); element; element = element->getNext()) {
                if (element->getIsText() == activity->linkName) {
                    picture.setStepElement(element);
                    element->setAuxName(counter);
                    // Unlike a state machine, an activity is bound to one element, the first whose
                    // IS text equals the link name.
                    break;
                }
            }
        }
        debug.appendSurface(makeDiagramIconSurface(counter));
        advance(counter);
    }
}

DebugViewHooks diagramDebugViewHooks() {
    DebugViewHooks hooks;
    // The lambdas capture nothing, so the hooks can outlive this call. A module without a
    // definition or without sections adds no surface and leaves the counter as it was.
    hooks.addStateMachineSurfaces = [](Modul& modul, Modul& debug, std::string& counter) {
        const ModulDef* definition = modul.getDefinition();
        if (StateMachineList* sections = definition ? definition->getFirstStateMachineList() : nullptr) {
            sections->addDebugSurfaces(modul, debug, counter);
        }
    };
    hooks.addActivitySurfaces = [](Modul& modul, Modul& debug, std::string& counter) {
        const ModulDef* definition = modul.getDefinition();
        if (ActivityList* sections = definition ? definition->getFirstActivityList() : nullptr) {
            sections->createSurfaces(modul, debug, counter);
        }
    };
    return hooks;
}
