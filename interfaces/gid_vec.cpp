#include "interfaces/gid_vec.h"

#include <mutex>

namespace {

struct SharedTables {
    std::mutex mutex;
    std::shared_ptr<const struct_list> list;
    std::shared_ptr<const element_table> table;
};

SharedTables& shared() {
    static SharedTables tables;
    return tables;
}

// Built once, on the user-interface thread before the exchange threads start; later lists only read.
std::shared_ptr<const element_table> ensureSharedTables() {
    SharedTables& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.table) {
        auto list = std::make_shared<const struct_list>("struct.lst", nullptr);
        auto table = std::make_shared<element_table>();
        for (const struct_entry& entry : list->entries()) {
            table->set(entry.id, entry);
        }
        s.list = std::move(list);
        s.table = std::move(table);
    }
    return s.table;
}

} // namespace

bool element_table::set(int id, const struct_entry& entry) {
    if (id < 0 || id > maxElementId) {
        reportStructListProblem("Element-Id " + std::to_string(id) +
                                " liegt au\xDF"
                                "erhalb von 0 bis " +
                                std::to_string(maxElementId) + " und wird nicht aufgenommen");
        return false;
    }
    const auto index = static_cast<std::size_t>(id);
    if (index >= entries_.size()) {
        entries_.resize(index + 1);
    }
    entries_[index] = entry;
    return true;
}

const struct_entry* element_table::lookup(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= entries_.size() || !entries_[static_cast<std::size_t>(id)]) {
        return nullptr;
    }
    return &*entries_[static_cast<std::size_t>(id)];
}

gid_vec::gid_vec() {
    ensureSharedTables();
}

gid_vec* gid_vec::add(int id) {
    ids_.push_back(id);
    const struct_entry* entry = findElement(id);
    if (!entry) {
        return nullptr;
    }
    offsets_.emplace(id, totalLength_);
    totalLength_ += entry->size;
    return this;
}

int gid_vec::getOffset(int id) const {
    const auto it = offsets_.find(id);
    return it == offsets_.end() ? -1 : it->second;
}

const struct_entry* gid_vec::findElement(int id) {
    return ensureSharedTables()->lookup(id);
}

gid_vec gid_vec::idsOfArea(int area) const {
    gid_vec result;
    for (int id : ids_) {
        const struct_entry* entry = findElement(id);
        if (entry && entry->area == area) {
            result.add(id);
        }
    }
    return result;
}

std::shared_ptr<const struct_list> sharedStructList() {
    SharedTables& s = shared();
    std::lock_guard lock(s.mutex);
    return s.list;
}

std::shared_ptr<const element_table> sharedElementTable() {
    SharedTables& s = shared();
    std::lock_guard lock(s.mutex);
    return s.table;
}

void resetSharedStructTablesForTests() {
    SharedTables& s = shared();
    std::lock_guard lock(s.mutex);
    s.list.reset();
    s.table.reset();
}
