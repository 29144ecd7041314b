/*
 * Passes definitions, module instances and derivations on to entry points of the simulation
 * library. Each function first checks the export mode and its entry point and otherwise does
 * nothing. Instances are walked with an explicit stack, which also carries the access bits from a
 * module down to its sub-modules.
 */
#include "lumeno/model/DocAnnouncements.h"

#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool announcing() {
    return hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML);
}

} // namespace

void announceInstances(Modul* modul, uint16_t flags) {
    const SimAddModToDefFn announce = simEntries().AddModToDef;
    if (!modul || !announcing() || !announce) {
        return;
    }
    const bool skipIndependent = systemSettings().ukeOption == 0;
    // Depth first in tree order, without a call per level: each entry is a module with the flags
    // it is announced with.
    std::vector<std::pair<Modul*, uint16_t>> pending{{modul, flags}};
    while (!pending.empty()) {
        auto [next, inherited] = pending.back();
        pending.pop_back();
        // Without UKE an independent part of the tree stays out, and so do the siblings after it.
        if (skipIndependent && next->isInIndependent()) {
            // Nothing has been pushed for this module yet, so its sub-modules are dropped together
            // with the siblings behind it.
            continue;
        }
        // A module without a definition is not announced, but its sub-modules are, with the bits
        // unchanged.
        uint16_t own = inherited;
        if (ModulDef* def = next->getDefinition()) {
            own = static_cast<uint16_t>(inherited | static_cast<uint16_t>(def->getAccessMask()));
            std::string path = next->getCName();
            // The library gets the path with dots: "A_B" is announced as "A.B".
            std::replace(path.begin(), path.end(), '_', '.');
            announce(def->getName().c_str(), platform::windows1252ToUtf16(path).c_str(), own);
        }
        // The sibling is pushed before the child, so the child is popped first and the order stays
        // depth first. The sibling gets the inherited bits, the child also this module's: with 1
        // inherited and a mask of 2, the child starts from 3 and the sibling from 1.
        if (next->getNext()) {
            pending.emplace_back(next->getNext(), inherited);
        }
        if (next->getFirstChild()) {
            pending.emplace_back(next->getFirstChild(), own);
        }
    }
}

void announceDefinitions(ModulDef* first) {
    const SimAddDokTabInstanceNrFn announce = simEntries().AddDokTabInstanceNr;
    if (!announcing() || !announce) {
        return;
    }
    for (ModulDef* def = first; def; def = def->getNext()) {
        // Limited before narrowing: 70000 is announced as 65535, where the bare cast would give
        // 4464.
        const int32_t count = std::clamp<int32_t>(def->getRegisteredInstanceCount(), 0, 0xFFFF);
        announce(def->getName().c_str(), static_cast<uint16_t>(count));
    }
}

void announceDerivation(const ModulDef& derived, const ModulDef& base) {
    const SimVererbeDokTabFn announce = simEntries().VererbeDokTab;
    if (announcing() && announce) {
        announce(derived.getName().c_str(), base.getName().c_str());
    }
}
