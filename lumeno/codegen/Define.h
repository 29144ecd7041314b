#pragma once

// The defines of the generated C: a name, its data text and a comment, newest first. The define
// writer evaluates each define's mark.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class Define {
public:
    Define() = default;
    Define(std::string name, std::string data, std::string comment, bool mark)
        : name(std::move(name)), data(std::move(data)), comment(std::move(comment)), mark(mark) {}

    // "Name", and "Data", which written in hexadecimal with "0x" is kept as its decimal text.
    // Other names are ignored. Answers 0.
    int setAttribute(const std::string& attribute, const std::string& value);

    // The define of that name in the global list; null when there is none.
    static const Define* find(std::string_view name);
    // Its data as a number; 0x80000001 when there is no define of that name.
    static int32_t getValue(std::string_view name);

    std::string name;
    std::string data;
    std::string comment;
    bool mark = false;
    // Where the define was read; reports about it carry this place.
    std::string context;
};

// The defines of a run, newest first, with an index by name beside them: a model brings defines in
// proportion to its modules, and each added define is looked up first. The index keeps the
// newest define of each name, the one a search from the front finds first.
class DefineList {
public:
    using const_iterator = std::list<Define>::const_iterator;

    const_iterator begin() const { return defines_.begin(); }
    const_iterator end() const { return defines_.end(); }
    bool empty() const { return defines_.empty(); }
    std::size_t size() const { return defines_.size(); }
    const Define& front() const { return defines_.front(); }
    void clear();

    // Puts the define in front as it is; addDefine checks it first.
    Define& pushFront(Define define);
    // The newest define of that name; null when there is none. Only the data of a found define
    // may be changed: the index holds it by its name.
    const Define* find(std::string_view name) const;
    Define* find(std::string_view name);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::list<Define> defines_;
    std::unordered_map<std::string, Define*, NameHash, std::equal_to<>> newestByName_;
};

// Puts the define in front of the global list. The name is trimmed; an empty name is reported, a
// name that is there already is reported (message 105) and gets "_err" appended.
void addDefine(Define define);
// Gives the define of that name the data, adding it (unmarked) when the list has none; nothing
// without a run.
void addOrReplaceDefine(const std::string& name, const std::string& data);

// The current run's list, newest first.
const DefineList& defineList();
DefineList& runDefineList();
