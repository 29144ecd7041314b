/*
 * Stores module pointers without owning them and hands them out by index or from the front; a
 * select or pop leaves its answer in current_, null when there is none.
 */
#include "lumeno/model/ModulList.h"

#include "lumeno/run/SystemSettings.h"

void ModulList::add(Modul* modul) {
    if (modul) {
        modules_.push_back(modul);
    }
}

Modul* ModulList::select(int16_t index) {
    if (index < 0 || index >= size()) {
        current_ = nullptr;
        return nullptr;
    }
    current_ = modules_[static_cast<std::size_t>(index)];
    return current_;
}

Modul* ModulList::popFirst() {
    if (modules_.empty()) {
        current_ = nullptr;
        return nullptr;
    }
    current_ = modules_.front();
    modules_.erase(modules_.begin());
    return current_;
}

Modul* ModulList::popNextEnabled() {
    while (!modules_.empty()) {
        Modul* first = modules_.front();
        modules_.erase(modules_.begin());
        // A skipped module uses up a position too: if only position 1 is enabled, the first module
        // is dropped and the second answered.
        const int16_t position = position_++;
        if (systemSettings().isTargetEnabled(position)) {
            current_ = first;
            return current_;
        }
    }
    current_ = nullptr;
    return nullptr;
}

void ModulList::clear() {
    modules_.clear();
    current_ = nullptr;
    position_ = 0;
}
