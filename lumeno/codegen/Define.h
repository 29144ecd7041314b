#pragma once

// The defines of the generated C: a name, its data text and a comment, newest first. The define
// writer evaluates each define's mark.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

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

// Puts the define in front of the global list. The name is trimmed; an empty name is reported, a
// name that is there already is reported (message 105) and gets "_err" appended.
void addDefine(Define define);

// The current run's list, newest first.
const std::list<Define>& defineList();
std::list<Define>& runDefineList();
