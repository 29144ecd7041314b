#pragma once

// The values that --set gives elements of the drawn surface, each checked as an operator's entry
// into that element is checked before it is taken.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Element;

class SetValues {
public:
    // "NAME=VALUE"; false when there is no "=". A value `held` is one the controller holds: it is
    // taken outside the element's range too, as the controller may send it.
    bool add(std::string_view assignment, bool held = false);
    bool empty() const { return entries_.empty(); }
    // NAME and VALUE, in the order given.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

    // Sets the element that `name` reached to `text` when the element takes it as an entry;
    // otherwise says on standard error which element refuses which value and why, and answers false.
    bool apply(Element& element, const std::string& name, const std::string& text);
    // Whether apply refused a value: the dump then ends as a usage error.
    bool refusedAValue() const { return refused_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::set<std::string> held_;
    bool refused_ = false;
};
