// The module walk of the element-index export.

#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Trim.h"

namespace {

constexpr int16_t smTypeIndependent = 1;
constexpr int16_t smTypeModulPointer = 3;
constexpr int16_t smTypeNumbered = 12;

} // namespace

void Modul::writeElIndizes(const std::string& systemName, int16_t number) {
    printLaufzeit("Modul::writeElIndizes()");
    // An independent or numbered module takes the next number before its sub-modules are entered,
    // so outer modules get lower numbers than those inside them; any other module passes on the
    // number it was given.
    if (isIndependent() || smType == smTypeNumbered) {
        number = ++elemIdxState().moduleCounter;
    }
    for (Modul* sub = getFirstChild(); sub; sub = sub->getNext()) {
        // Independent modules and module pointers are not entered from here, nor are sub-modules
        // with array size 0.
        if (sub->arraySize != 0 && sub->smType != smTypeIndependent && sub->smType != smTypeModulPointer) {
            sub->writeElIndizes(systemName, number);
        }
    }
    const bool inIndependent = isInIndependent();
    std::string access = getCAccessPath();
    if (inIndependent) {
        access = getGlobalAccessName();
        // One trailing underscore goes: "pump_" becomes "pump".
        if (!access.empty() && access.back() == '_') {
            access.pop_back();
        }
    }
    const bool instanceArrays = systemSettings().ukeOption != 0;
    const std::string cName = inIndependent && instanceArrays ? getCName() : std::string();
    const std::string instanceKey = std::string(platform::trimmed(ctrId)) + "_";
    for (Element* e = getFirstElement(); e; e = e->getNext()) {
        if (inIndependent) {
            e->writeElIndex(systemName, access, number, 1, 2, ctrId);
            // With instance arrays each element of an independent module gets a second entry,
            // under the C name and with the module's globalIndex and instanceKey.
            if (instanceArrays) {
                e->writeElIndex(systemName, cName, number, 1, globalIndex, instanceKey);
            }
        } else {
            e->writeElIndex(systemName, access, number, globalData, globalIndex, ctrId);
        }
    }
}
