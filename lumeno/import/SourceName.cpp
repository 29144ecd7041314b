/*
 * Walks the owning list with loops instead of recursion, so a long list costs time but no stack
 * depth.
 */
#include "lumeno/import/SourceName.h"

SourceName::~SourceName() {
    std::unique_ptr<SourceName> rest = std::move(next_);
    while (rest) {
        // The successor is released before the old entry is deleted, so that entry's own
        // destructor finds nothing to free.
        rest = std::move(rest->next_);
    }
}

SourceName* SourceName::find(std::string_view name) {
    for (SourceName* entry = this; entry; entry = entry->next_.get()) {
        if (entry->name_ == name) {
            return entry;
        }
    }
    return nullptr;
}

SourceName& findOrAddSourceName(std::unique_ptr<SourceName>& head, std::string name) {
    if (SourceName* found = head ? head->find(name) : nullptr) {
        return *found;
    }
    auto entry = std::make_unique<SourceName>(std::move(name));
    entry->setNext(std::move(head));
    head = std::move(entry);
    return *head;
}
