#pragma once

// What the diagram library reads of the model's XML: one element with its tag, its attributes,
// the text of its first CDATA section and its element children in document order. The plug-in
// library hands out elements that it copied out of the import's document, so a diagram and its
// highlight stay valid after the document itself is given back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class DomElement {
public:
    virtual ~DomElement() = default;

    virtual std::u16string_view name() const = 0;
    // Element children only (texts, comments and CDATA sections are not counted), in document order.
    virtual std::size_t childCount() const = 0;
    virtual const DomElement& child(std::size_t index) const = 0;
    // Nothing when the element has no attribute of that name (names compare exactly).
    virtual std::optional<std::u16string_view> attribute(std::u16string_view name) const = 0;
    // The data of the first CDATA section among the element's children; plain text does not count.
    virtual std::u16string_view cdataText() const = 0;
    // Two views of the same element answer the same identity; a view that wraps another kind of
    // node answers the wrapped node's.
    virtual const void* identity() const { return this; }
};

// Whether both stand for the same element; a null element is the same as no other.
inline bool sameElement(const DomElement* a, const DomElement* b) {
    return a && b && a->identity() == b->identity();
}
