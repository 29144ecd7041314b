#include "lumeno/run/RunModel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/surface/Surface.h"

#include <algorithm>
#include <utility>
#include <vector>

// The walks go along a sibling chain in a loop and recurse only into sub-modules, so that long
// chains of siblings cost no stack.

namespace {

bool isExportTarget(const Modul& modul) {
    return modul.smType == 1 || modul.smType == 2;
}

// Appends the comma-separated pieces of `list` to `entries`; empty pieces give nothing.
void splitPtl(const std::string& list, std::vector<std::string>& entries) {
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::size_t end = comma == std::string::npos ? list.size() : comma;
        if (end > start) {
            entries.push_back(list.substr(start, end - start));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
}

template <typename Count> int16_t largestOverTree(Modul* first, Count count) {
    int16_t largest = 0;
    for (Modul* m = first; m; m = m->getNext()) {
        if (Surface* surfaces = m->getFirstSurface()) {
            largest = std::max(largest, count(*m, *surfaces));
        }
        if (Modul* child = m->getFirstChild()) {
            largest = std::max(largest, largestOverTree(child, count));
        }
    }
    return largest;
}

} // namespace

void Modul::propagateCtrID(std::string outer) {
    for (Modul* m = this; m; m = m->getNext()) {
        std::string inner;
        if (!outer.empty() && m->ctrId.empty()) {
            m->ctrId = outer;
            inner = outer;
        } else if (!m->ctrId.empty() && m->ctrId.find_first_of("sS") != std::string::npos) {
            // A controller id with "s" names a second controller that shares the outer one's data.
            m->secondCtrId = std::exchange(m->ctrId, outer);
            inner = outer;
        } else if (!m->ctrId.empty()) {
            inner = m->ctrId;
        } else {
            inner = outer;
        }
        if (Modul* child = m->getFirstChild()) {
            child->propagateCtrID(std::move(inner));
        }
    }
}

void Modul::propagateOwnerCtrID(std::string outer) {
    for (Modul* m = this; m; m = m->getNext()) {
        if (!isExportTarget(*m)) {
            m->ownCtrId = outer;
        }
        if (Modul* child = m->getFirstChild()) {
            child->propagateOwnerCtrID(m->ownCtrId);
        }
    }
}

void Modul::propagatePTL(std::string outer) {
    const bool outerOverrides = !outer.empty() && outer.front() == '_';
    for (Modul* m = this; m; m = m->getNext()) {
        if (m->ptl.empty() || (outerOverrides && m->ptl.front() != '_')) {
            m->ptl = outer;
        }
        if (Modul* child = m->getFirstChild()) {
            // The sub-modules see the leading "_", so that an overriding list keeps overriding.
            child->propagatePTL(m->ptl);
        }
        const std::size_t skip = !m->ptl.empty() && m->ptl.front() == '_' ? 1 : 0;
        splitPtl(m->ptl.substr(skip), m->ptlEntries);
        m->ptl.clear();
    }
}

void Modul::collectTargets() {
    // A target's position in the list is its bit of the target mask, so the order is the one the
    // project's masks were made for: the sibling chain from its end, each target before its inner
    // ones.
    std::vector<Modul*> chain;
    for (Modul* m = this; m; m = m->getNext()) {
        chain.push_back(m);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (isExportTarget(**it)) {
            runModel().targetList->add(*it);
        }
        if (Modul* child = (*it)->getFirstChild()) {
            child->collectTargets();
        }
    }
}

void Modul::resetForRun() {
    for (Modul* m = this; m; m = m->getNext()) {
        m->valueCaseCounter = 0;
        m->valueCases.clear();
        m->valueCaseCodes.clear();
        m->structuresWritten = 0;
        if (Element* first = m->getFirstElement()) {
            first->clearOffsets();
        }
        if (Surface* first = m->getFirstSurface()) {
            first->resetBinDataOffsets();
        }
        if (Modul* child = m->getFirstChild()) {
            child->resetForRun();
        }
    }
}

void Modul::normalizeSmTypes() {
    for (Modul* m = this; m; m = m->getNext()) {
        if (m->smType != 1 && m->smType != 3 && m->smType != 10 && m->smType != 13) {
            m->smType = 0;
        }
        if (Modul* child = m->getFirstChild()) {
            child->normalizeSmTypes();
        }
    }
}

int16_t Modul::maxCtrObjectCount() {
    return largestOverTree(this, [](Modul&, Surface& s) { return s.maxCtrObjectCount(); });
}

int16_t Modul::maxBarFieldCount() {
    return largestOverTree(this, [](Modul&, Surface& s) { return s.maxBarFieldCount(); });
}

int16_t Modul::maxMenuItemCount() {
    return largestOverTree(this, [](Modul&, Surface& s) { return s.maxMenuItemCount(); });
}

int16_t Modul::maxEditSelLength() {
    // An edit action names its element relative to the module whose surface holds it.
    return largestOverTree(this, [](Modul& m, Surface& s) { return s.maxEditSelLength(&m); });
}
