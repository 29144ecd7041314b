#pragma once

// Every module instance gets copies of its definition's surface objects, bound to the instance.
// Each kind that can be copied has a row in a table by its type number; a kind without a row
// cannot be copied. The kinds live in the rooms above the surfaces, which fill the rows.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

class Modul;
class VisObj;

// Makes the kind's copy of `source`, with no next object, and binds it to `modul` where the kind
// needs a module (null: the copy stays unbound). Null when the binding fails; the copy reports
// why.
using VisObjCopy = std::unique_ptr<VisObj> (*)(const VisObj& source, Modul* modul);

// Holds the model keyword and the object's DID as the error context while an object is copied.
class CopyContext {
public:
    CopyContext(std::string_view keyword, std::string_view did);
    ~CopyContext();
    CopyContext(const CopyContext&) = delete;
    CopyContext& operator=(const CopyContext&) = delete;
};

// The copies of a run by type number; made empty, the run adds the rows of every kind.
class VisObjCopies {
public:
    // Null for a kind that cannot be copied.
    VisObjCopy find(int16_t type) const;
    // Adds the row of a kind, or replaces it.
    void set(int16_t type, VisObjCopy copy);

private:
    std::map<int16_t, VisObjCopy> copies_;
};
// The current run's.
VisObjCopies& visObjCopies();

// The copy of `source` made by its kind's row; null when the kind cannot be copied or the copy
// could not be bound.
std::unique_ptr<VisObj> cloneVisObj(const VisObj& source, Modul* modul);
