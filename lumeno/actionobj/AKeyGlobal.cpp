/*
 * Keeps the global action keys of a run in a linked list that owns its entries, and writes them as
 * rows of a C table. A surface's own entry is complete when added. A key object's entry gets its
 * definition and surface from bind, which copies what setCheckedSurface stored last, so that call
 * has to come first. An entry still lacking either when emitTable runs gets no row.
 */
#include "lumeno/actionobj/AKeyGlobal.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisActionIcon.h"

#include <cctype>

namespace {

bool callsGlobalSurface(const std::string& callText) {
    // Nine digits at most keep the number within a long, so std::stol below cannot throw.
    if (callText.empty() || callText.size() > 9) {
        return false;
    }
    for (const char c : callText) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return std::stol(callText) >= Surface::firstGlobalKeyNumber;
}

} // namespace

AKeyGlobal::~AKeyGlobal() {
    std::unique_ptr<AKeyGlobal> rest = std::move(next);
    while (rest) {
        // The assignment takes the next entry out before it frees the old one, whose destructor
        // then finds nothing behind it. A long list therefore does not deepen the stack.
        rest = std::move(rest->next);
    }
}

int32_t AKeyGlobal::emitTable(CodeWriter* writer, const SharesCode& sharesCode, bool writtenOnly) const {
    int32_t rows = 0;
    // Rows come out newest first, as pushFront ordered them.
    for (const AKeyGlobal* entry = this; entry; entry = entry->next.get()) {
        // One definition whose instances share code must not cost the keys of all the others.
        if (!entry->modulDef || (sharesCode && sharesCode(*entry->modulDef))) {
            continue;
        }
        // The keys of a definition that the export's tree does not hold have nothing to act on.
        std::string instanceName;
        Modul* instance = writtenOnly ? entry->modulDef->getFirstGeneratedInstance()
                                      : entry->modulDef->getFirstInstance(instanceName);
        if (!instance || !entry->surface) {
            continue;
        }
        std::string row = "\t\t{(struct S_Modul QL_MROM *)&" + instance->getCName() + ", " + entry->surface->getName();
        if (entry->actionObject) {
            row += ", " + std::to_string(entry->actionObject->key) + ", " + entry->actionObject->cName;
        } else {
            // Fills the same two columns as a key object would, so every row has five values.
            row += ", 0, NULL";
        }
        row += ", " + std::to_string(entry->flag) + "},\r\n";
        writer->addGlobalKeyRow(row);
        ++rows;
    }
    return rows;
}

AKeyGlobal* ActionKeyList::pushFront(std::unique_ptr<AKeyGlobal> entry) {
    // The old list must hang on the new entry before first is overwritten, or it would be freed.
    entry->next = std::move(first);
    first = std::move(entry);
    return first.get();
}

void ActionKeyList::addGlobalKeySurface(Surface* surface, ModulDef* def) {
    auto entry = std::make_unique<AKeyGlobal>();
    entry->surface = surface;
    entry->modulDef = def;
    pushFront(std::move(entry));
}

void ActionKeyList::setCheckedSurface(Surface* surface, ModulDef* def) {
    checkedSurface = surface;
    checkedDef = def;
}

void ActionKeyList::bind(const VisActionIcon* icon) {
    for (AKeyGlobal* entry = first.get(); entry; entry = entry->next.get()) {
        // Only the first match is bound; without one the list stays unchanged.
        if (entry->actionObject == icon) {
            entry->modulDef = checkedDef;
            entry->surface = checkedSurface;
            return;
        }
    }
}

void ActionKeyList::replaceObject(const VisActionIcon* source, VisActionIcon* copy, const std::string& callText) {
    for (AKeyGlobal* entry = first.get(); entry; entry = entry->next.get()) {
        if (entry->actionObject == source) {
            entry->actionObject = copy;
            // Otherwise the flag keeps its value.
            if (callsGlobalSurface(callText)) {
                entry->flag = 0;
            }
            return;
        }
    }
}

ActionKeyList& actionKeyList() {
    return RunBinding<ActionKeyList>::current();
}
