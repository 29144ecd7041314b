#pragma once

// A named list of elements, as the module debug view groups them.

#include <string>
#include <vector>

class Element;

class ElementGroup {
public:
    ElementGroup(std::u16string name, int tag) : name_(std::move(name)), tag_(tag) {}

    // Answers the index of the new entry.
    int add(Element* element);
    int getTag() const { return tag_; }
    const std::u16string& getName() const { return name_; }
    int size() const { return static_cast<int>(elements_.size()); }
    // Null outside 0 .. size() - 1.
    Element* at(int index) const;

private:
    // Not owned: the elements belong to their modules.
    std::vector<Element*> elements_;
    std::u16string name_;
    int tag_;
};
