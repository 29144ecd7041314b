#pragma once

#include "lumeno/elements/Element.h"

#include <memory>
#include <string>
#include <string_view>

// One module instance of the module tree. A module owns its elements and its sub-modules; the
// sub-modules are chained through their next-sibling links, each owning the siblings after it.
class Modul {
public:
    // `outer` is the module that will hold this one; null for "Root".
    Modul(std::string name, Modul* outer);
    ~Modul();
    Modul(const Modul&) = delete;
    Modul& operator=(const Modul&) = delete;

    const std::string& getName() const { return name_; }
    Modul* getOuter() const { return outer_; }
    Element* getFirstElement() const { return firstElement_.get(); }
    Modul* getFirstChild() const { return firstChild_.get(); }
    Modul* getNext() const { return next_.get(); }

    // Appends at the end of the element chain and answers the element; takes the same time however
    // long the chain is.
    Element* appendElement(std::unique_ptr<Element> element);
    // Appends at the end of the sub-module list and answers the sub-module.
    Modul* appendChild(std::unique_ptr<Modul> child);

    Element* findOwnElement(std::string_view name) const;
    // "" and "this" name this module, a leading "Root" the root; the names of sub-modules follow
    // one another joined by points.
    Modul* findModulByPath(std::string_view path);
    // Module path, point, element name; a name alone is an own element.
    Element* findElementRef(std::string_view reference);
    // With a module path: the element there; otherwise, or when that module does not exist, the
    // first element of the name in the tree order of this module, its sub-modules and the
    // following siblings.
    Element* findElementInTree(std::string_view name);

private:
    Modul* root();

    std::string name_;
    Modul* outer_;
    std::unique_ptr<Element> firstElement_;
    // The end of the element chain, where the next element goes. Only appendElement changes the
    // chain, which keeps this right.
    Element* lastElement_ = nullptr;
    std::unique_ptr<Modul> firstChild_;
    std::unique_ptr<Modul> next_;
};
