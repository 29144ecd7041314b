#pragma once

// The defines of the generated C: a name, its data text and where it came from, newest first. The
// define writer places each by its two flags (DefineWriter.h).

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class Define {
public:
    Define() = default;
    // `context` is the model place that reports about the define name.
    Define(std::string name, std::string data, std::string context, bool optionHeader)
        : name(std::move(name)), data(std::move(data)), context(std::move(context)), optionHeader(optionHeader) {}

    // "Name", and "Data", which written in hexadecimal with "0x" is kept as its decimal text.
    // Other names are ignored. Answers 0.
    int setAttribute(const std::string& attribute, const std::string& value);

    // The define of that name in the global list; null when there is none.
    static const Define* find(std::string_view name);
    // Its data as a number; 0x80000001 when there is no define of that name.
    static int32_t getValue(std::string_view name);
    // Gives the define of that name the data and answers 0; 0x80000001, and nothing added, when
    // there is none.
    static int32_t setValue(std::string_view name, std::string data);

    std::string name;
    std::string data;
    // Where the define was read; reports about it carry this place.
    std::string context;
    // The define's line goes into the option header qlnum.h rather than project.io.
    bool optionHeader = false;
    // The define's line is wrapped in an #ifndef of its name.
    bool guarded = false;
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

// Puts the define in front of the global list. The name is trimmed; an empty name is reported and
// nothing is added; a name that is there already is reported (message 105) and gets "_err"
// appended. DISP_GRA and DISP_TXT with data other than 0 go into the option header; with 0 (or no
// number) they get "0" appended, so that the switch stays undefined in the generated C.
void addDefine(Define define);
// Gives the define of that name the data, keeping its flags; a name the list lacks is added with
// the flags given. Nothing without a run.
void addOrReplaceDefine(const std::string& name, const std::string& data, bool optionHeader = false,
                        bool guarded = false);
// Adds the define with the flags only when the list has none of that name.
void addDefineIfMissing(const std::string& name, const std::string& data, bool optionHeader = false,
                        bool guarded = false);

// The current run's list, newest first.
const DefineList& defineList();
DefineList& runDefineList();
