#pragma once

#include "lumeno/elements/Assign.h"

#include <cstdint>
#include <memory>
#include <string>

// One variable of a module. The elements of a module form a chain in which each element owns the
// rest.
class Element {
public:
    Element(std::string name, int16_t byteSize, std::unique_ptr<Assign> assign);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& getName() const { return name_; }
    // Null for an element without a role on the controller.
    Assign* getAssign() const { return assign_.get(); }
    int16_t getByteSize() const { return byteSize_; }

    // Where the value lies in the host's value block, and the element's id in "struct.lst".
    int32_t getImageOffset() const { return imageOffset_; }
    void setImageOffset(int32_t offset) { imageOffset_ = offset; }
    int32_t getElementId() const { return elementId_; }
    void setElementId(int32_t id) { elementId_ = id; }

    Element* getNext() const { return next_.get(); }

private:
    // The module that holds the chain keeps a pointer to its end; only it may relink.
    friend class Modul;
    void setNext(std::unique_ptr<Element> next) { next_ = std::move(next); }

    std::string name_;
    int16_t byteSize_;
    std::unique_ptr<Assign> assign_;
    std::unique_ptr<Element> next_;
    int32_t imageOffset_ = 0;
    int32_t elementId_ = 0;
};
