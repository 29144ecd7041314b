/*
 * Turns the entries of struct.lst into a table indexed by element id, and lets id lists work out
 * where each element's value lies in a packed value block. The table is built on the first request
 * and then shared; an id list keeps its own reference to the table it was made with, so its
 * offsets and lookups stay consistent with each other.
 */
#include "interfaces/gid_vec.h"

#include "platform/Binding.h"

#include <stdexcept>

template <> struct platform::BindingName<struct_tables> {
    static constexpr std::string_view text = "the element-id tables (struct_tables)";
};

namespace {

std::shared_ptr<const element_table> currentTable() {
    return struct_tables::current().table();
}

} // namespace

element_table::element_table(StructListMessageSink sink) : sink_(std::move(sink)) {}

bool element_table::set(int id, const struct_entry& entry) {
    if (id < 0 || id > maxElementId) {
        // The literal is split after \xDF because a hex escape would otherwise take the following
        // "e" as another digit.
        reportStructListProblem(sink_, "Element-Id " + std::to_string(id) +
                                           " liegt au\xDF"
                                           "erhalb von 0 bis " +
                                           std::to_string(maxElementId) + " und wird nicht aufgenommen");
        return false;
    }
    const auto index = static_cast<std::size_t>(id);
    // The id is the index, so storing id 7 in an empty table makes eight places, and the skipped
    // ones stay empty.
    if (index >= entries_.size()) {
        entries_.resize(index + 1);
    }
    entries_[index] = entry;
    return true;
}

// The pointer leads into the table's own storage; a later set() that grows the table can
// invalidate it.
const struct_entry* element_table::lookup(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= entries_.size() || !entries_[static_cast<std::size_t>(id)]) {
        return nullptr;
    }
    return &*entries_[static_cast<std::size_t>(id)];
}

gid_vec::gid_vec() : table_(currentTable()) {}

gid_vec::gid_vec(std::shared_ptr<const element_table> table) : table_(std::move(table)) {
    if (!table_) {
        throw std::logic_error("element-id list made without a table");
    }
}

// An unknown id still joins the list but gets no offset, and the answer is null. In a fresh list,
// elements of sizes 4 and 2 get offsets 0 and 4, total 6.
gid_vec* gid_vec::add(int id) {
    ids_.push_back(id);
    const struct_entry* entry = table_->lookup(id);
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
    return currentTable()->lookup(id);
}

const struct_entry* gid_vec::findEntry(int id) const {
    return table_->lookup(id);
}

// Offsets are packed anew from the start, so they differ from this list's; unknown ids drop out.
gid_vec gid_vec::idsOfArea(int area) const {
    gid_vec result(table_);
    for (int id : ids_) {
        const struct_entry* entry = table_->lookup(id);
        if (entry && entry->area == area) {
            result.add(id);
        }
    }
    return result;
}

struct_tables::struct_tables(StructListMessageSink sink)
    : sink_(std::move(sink)),
      binding_(std::make_unique<platform::Binding<struct_tables>>(*this, platform::Nesting::refused)) {}

struct_tables::~struct_tables() = default;

std::shared_ptr<const element_table> struct_tables::table() {
    // Held during the load, so simultaneous first callers read the list once.
    std::lock_guard lock(mutex_);
    if (!table_) {
        auto list = std::make_shared<const struct_list>("struct.lst", nullptr, sink_);
        auto table = std::make_shared<element_table>(sink_);
        for (const struct_entry& entry : list->entries()) {
            table->set(entry.id, entry);
        }
        // Assigned only after the build is complete; if it throws, the next call starts over.
        list_ = std::move(list);
        table_ = std::move(table);
    }
    return table_;
}

// Null until table() has loaded the list.
std::shared_ptr<const struct_list> struct_tables::list() const {
    std::lock_guard lock(mutex_);
    return list_;
}

struct_tables& struct_tables::current() {
    return platform::Binding<struct_tables>::current();
}

bool struct_tables::exists() {
    return platform::Binding<struct_tables>::isBound();
}
