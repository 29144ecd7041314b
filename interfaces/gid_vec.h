#pragma once

// Element-id lists: a set of elements named by their ids in "struct.lst", and the layout of a value
// block of those elements. A value block is 8 bytes of time stamp (packed date, then milliseconds
// since midnight) followed by each listed element's value at 8 plus its offset, in its entry's size.

#include "interfaces/struct_list.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
template <typename Part, typename Tag> class Binding;
}

// Every entry of the list by its element id.
class element_table {
public:
    // `sink` gets the complaints about entries that cannot be stored.
    explicit element_table(StructListMessageSink sink = {});

    // Stores a copy of the entry; false (and a message) for an id below 0 or above maxElementId.
    bool set(int id, const struct_entry& entry);
    // Null for an unlisted id.
    const struct_entry* lookup(int id) const;

private:
    StructListMessageSink sink_;
    std::vector<std::optional<struct_entry>> entries_;
};

// The element list of a run and the table of its entries by id, which every gid_vec of the run
// looks its ids up in. The run of the main program holds one; while it lives, gid_vec uses it.
// The list is read from "struct.lst" when it is first needed, on the user-interface thread before
// the exchange threads start; later lookups only read. One lives at a time in each program or
// library that links this code: making a second while one lives is refused with std::logic_error.
class struct_tables {
public:
    // `sink` gets what the reading of the list complains about beyond the log.
    explicit struct_tables(StructListMessageSink sink = {});
    ~struct_tables();
    struct_tables(const struct_tables&) = delete;
    struct_tables& operator=(const struct_tables&) = delete;

    // Reads "struct.lst" the first time; every later call answers the same table.
    std::shared_ptr<const element_table> table();
    // The list that table() read; null before.
    std::shared_ptr<const struct_list> list() const;

    // The living one; throws platform::NotBound (a std::logic_error) while none lives.
    static struct_tables& current();
    static bool exists();

private:
    StructListMessageSink sink_;
    mutable std::mutex mutex_;
    std::shared_ptr<const struct_list> list_;
    std::shared_ptr<const element_table> table_;
    // Made last and so ended first: the tables are whole while they are current.
    std::unique_ptr<platform::Binding<struct_tables, struct_tables>> binding_;
};

// An element-id list needs a living struct_tables: without one, making a list or looking up an id
// throws std::logic_error, since an answer from no list at all would silently read every id as
// unlisted.
class gid_vec {
public:
    // Makes the struct_tables read "struct.lst" if nothing has asked for it yet.
    gid_vec();
    // Looks its ids up in `table` instead: a host that keeps its own table.
    explicit gid_vec(std::shared_ptr<const element_table> table);

    // Appends the id. A listed id gets the current total as its offset (the first offset stays when
    // it comes again) and grows the total by its size. Null for an unlisted id, which takes no bytes.
    gid_vec* add(int id);

    // -1 when the id has no offset.
    int getOffset(int id) const;
    int getTotalLength() const { return totalLength_; }
    const std::vector<int>& ids() const { return ids_; }

    static const struct_entry* findElement(int id);
    // The entry as this list's own table has it; null for an unlisted id.
    const struct_entry* findEntry(int id) const;

    // The listed ids of one recording record, in this list's order.
    gid_vec parameterIds() const { return idsOfArea(2); }
    gid_vec measurementIds() const { return idsOfArea(1); }
    gid_vec eventIds() const { return idsOfArea(3); }

private:
    gid_vec idsOfArea(int area) const;

    std::shared_ptr<const element_table> table_;
    int totalLength_ = 0;
    std::vector<int> ids_;
    std::map<int, int> offsets_;
};
