/*
 * Walks the module tree for the elements of one assign type, either to find the first or to write
 * a documentation row for each. writeAssignTypeDocs builds the location text per module and passes
 * every element to writeElementDocIfAssignType, which decides by type and answers 0 or 1 for the
 * row count. The definitions' docMark outlives a call and carries the last type handled from one
 * module to the next.
 */
#include "lumeno/model/AssignTypeDocs.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/DocLanguage.h"
#include "platform/Codec.h"

namespace {

// The assign type whose elements are documented in the short form.
constexpr int16_t shortDocAssignType = 25;
// Parameters and system elements: their documentation says when the rows stand for several instances.
constexpr int16_t parAssignType = 1;
constexpr int16_t sysAssignType = 17;

} // namespace

int writeElementDocIfAssignType(Element* element, int16_t type, const std::string& location) {
    // getAssign is tested first, so getAssignType is asked only of an element that has an assign.
    if (!element || !element->getAssign() || element->getAssignType() != type) {
        return 0;
    }
    if (type == shortDocAssignType) {
        element->writeHtmlDocShort(location);
    } else {
        element->writeHtmlDoc(location);
    }
    return 1;
}

Element* findElementWithAssignType(Modul* module, int16_t type, int16_t recurse) {
    // Siblings are walked in a loop and only sub-modules by recursion: a long row of siblings must
    // not deepen the stack.
    for (; module; module = recurse == 1 ? module->getNext() : nullptr) {
        for (Element* element = module->getFirstElement(); element; element = element->getNext()) {
            if (element->getAssign() && element->getAssignType() == type) {
                return element;
            }
        }
        // Only the value 1 means recursion; any other value ends the search after the module's own
        // elements.
        if (recurse != 1) {
            return nullptr;
        }
        if (Element* found = findElementWithAssignType(module->getFirstChild(), type, recurse)) {
            return found;
        }
    }
    return nullptr;
}

int16_t writeAssignTypeDocs(Modul* module, int16_t type, int16_t oncePerDefinition, int16_t recurse) {
    int16_t rows = 0;
    for (; module; module = recurse == 1 ? module->getNext() : nullptr) {
        ModulDef* definition = module->getDefinition();
        if (!definition) {
            // The loop step still runs, so the following siblings are visited, but the sub-modules
            // of a module without a definition are left out.
            continue;
        }
        std::string location = module->getFullNameNarrow(5);
        if (definition->getRegisteredInstanceCount() > 1 && (type == parAssignType || type == sysAssignType)) {
            location +=
                " (" +
                platform::utf16ToWindows1252(documentationDialogText("DocFurtherInstances", u"and further instances")) +
                ")";
        }
        // docMark holds a single type, so the rows have to be gathered one type after another.
        // After runs for 1, 17 and 1 again the mark reads 17 at the third run, and the rows of
        // type 1 are written once more.
        if (module->getFirstElement() && (definition->docMark != type || oncePerDefinition == 0)) {
            for (Element* element = module->getFirstElement(); element; element = element->getNext()) {
                rows = static_cast<int16_t>(rows + writeElementDocIfAssignType(element, type, location));
            }
            // Set even when no element had the type, which spares later instances of the
            // definition the walk.
            definition->docMark = type;
        }
        if (recurse == 1) {
            // Sub-modules come before the following siblings, so the rows appear in tree order.
            rows =
                static_cast<int16_t>(rows + writeAssignTypeDocs(module->getFirstChild(), type, oncePerDefinition, 1));
        }
    }
    return rows;
}
