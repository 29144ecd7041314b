/*
 * Keeps the global action keys in a list where each entry owns the one after it.
 */
#include "lumeno/vis/AKeyGlobal.h"

#include "lumeno/plugin/RunBinding.h"

AKeyGlobal::~AKeyGlobal() {
    std::unique_ptr<AKeyGlobal> rest = std::move(next);
    // Each step takes the tail out before its holder is deleted.
    while (rest) {
        rest = std::move(rest->next);
    }
}

AKeyGlobal* ActionKeyList::pushFront(std::unique_ptr<AKeyGlobal> entry) {
    entry->next = std::move(first);
    first = std::move(entry);
    return first.get();
}

ActionKeyList& actionKeyList() {
    return RunBinding<ActionKeyList>::currentPart();
}
