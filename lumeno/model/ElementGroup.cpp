/*
 * Appends element pointers to a group and reads them back by index, bounds checked.
 */
#include "lumeno/model/ElementGroup.h"

int ElementGroup::add(Element* element) {
    elements_.push_back(element);
    return size() - 1;
}

Element* ElementGroup::at(int index) const {
    if (index < 0 || index >= size()) {
        return nullptr;
    }
    return elements_[static_cast<std::size_t>(index)];
}
