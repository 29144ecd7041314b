#pragma once

// Element-id lists: a set of elements named by their ids in "struct.lst", and the layout of a value
// block of those elements. A value block is 8 bytes of time stamp (packed date, then milliseconds
// since midnight) followed by each listed element's value at 8 plus its offset, in its entry's size.

#include "interfaces/struct_list.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

// Every entry of the list by its element id.
class element_table {
public:
    // Stores a copy of the entry; false (and a message) for an id below 0 or above maxElementId.
    bool set(int id, const struct_entry& entry);
    // Null for an unlisted id.
    const struct_entry* lookup(int id) const;

private:
    std::vector<std::optional<struct_entry>> entries_;
};

class gid_vec {
public:
    // The first list made in the process reads "struct.lst" into the shared element table.
    gid_vec();

    // Appends the id. A listed id gets the current total as its offset (the first offset stays when
    // it comes again) and grows the total by its size. Null for an unlisted id, which takes no bytes.
    gid_vec* add(int id);

    // -1 when the id has no offset.
    int getOffset(int id) const;
    int getTotalLength() const { return totalLength_; }
    const std::vector<int>& ids() const { return ids_; }

    static const struct_entry* findElement(int id);

    // The listed ids of one recording record, in this list's order.
    gid_vec parameterIds() const { return idsOfArea(2); }
    gid_vec measurementIds() const { return idsOfArea(1); }
    gid_vec eventIds() const { return idsOfArea(3); }

private:
    gid_vec idsOfArea(int area) const;

    int totalLength_ = 0;
    std::vector<int> ids_;
    std::map<int, int> offsets_;
};

// The list and table that the first gid_vec of the process built; empty before.
std::shared_ptr<const struct_list> sharedStructList();
std::shared_ptr<const element_table> sharedElementTable();

// Forgets the shared list and table, so that the next gid_vec reads "struct.lst" again.
void resetSharedStructTablesForTests();
