#include "lumeno/elements/Element.h"

Element::Element(std::string name, int16_t byteSize, std::unique_ptr<Assign> assign)
    : name_(std::move(name)), byteSize_(byteSize), assign_(std::move(assign)) {}

Element::~Element() {
    // A module holds thousands of elements; freeing the chain one by one keeps the stack flat.
    std::unique_ptr<Element> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}
