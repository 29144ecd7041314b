#include "lumeno/model/Modul.h"

#include "lumeno/vis/Surface.h"

Modul::Modul(std::string_view name, std::u16string_view desc, std::u16string_view info, Modul* outer, ModulDef* def)
    : Head(name, desc, info), outer_(outer), definition_(def) {}

Modul::Modul(std::string name, Modul* outer) : Head(name), outer_(outer) {}

Modul::~Modul() {
    std::unique_ptr<Modul> rest = std::move(firstChild_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

Surface* Modul::appendSurface(std::unique_ptr<Surface> surface) {
    if (!surfaces_) {
        surfaces_ = std::move(surface);
        return surfaces_.get();
    }
    Surface* last = surfaces_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(surface));
    return last->getNext();
}

void Modul::setSurfaces(std::unique_ptr<Surface> first) {
    surfaces_ = std::move(first);
}

Element* Modul::appendElement(std::unique_ptr<Element> element) {
    Element* appended = element.get();
    if (!appended) {
        return nullptr;
    }
    if (lastElement_) {
        lastElement_->setNext(std::move(element));
    } else {
        firstElement_ = std::move(element);
    }
    // A new element has no followers: only a module links elements, and it never lets one go.
    lastElement_ = appended;
    return appended;
}

Modul* Modul::appendChild(std::unique_ptr<Modul> child) {
    std::unique_ptr<Modul>* slot = &firstChild_;
    while (*slot) {
        slot = &(*slot)->next_;
    }
    *slot = std::move(child);
    return slot->get();
}

Modul* Modul::root() {
    Modul* m = this;
    while (m->outer_) {
        m = m->outer_;
    }
    return m;
}
