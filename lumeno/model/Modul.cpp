/*
 * Builds, extends and frees the module tree. The constructor with a definition argument takes
 * defaults from it, counts the module and registers it there; the short one does none of this.
 * Neither links the module into its outer one: appendChild does, and from then on the outer module
 * owns it.
 */
#include "lumeno/model/Modul.h"

#include "lumeno/run/RunModel.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/surface/Surface.h"

Modul::Modul(std::string_view name, std::u16string_view desc, std::u16string_view info, Modul* outer, ModulDef* def)
    : Head(name, desc, info), outer_(outer), definition_(def) {
    if (def) {
        virt = def->getVirtualFlag();
        // An unused definition (-1) gives no global data.
        globalData = def->getSingleInstance() > 0 ? def->getSingleInstance() : 0;
    }
    // Counted for the run and, once a system object exists, there as well. The destructor takes
    // nothing back, so both count modules made, not modules alive.
    RunModel& model = runModel();
    ++model.modulCount;
    system = model.system.get();
    if (system) {
        ++system->modulCount;
    }
    if (def) {
        def->registerInstance(this);
    }
}

Modul::Modul(std::string name, Modul* outer) : Head(name), outer_(outer) {}

Modul::~Modul() {
    std::unique_ptr<Modul> rest = std::move(firstChild_);
    // Sub-modules are freed one at a time without their siblings, so the recursion grows with the
    // nesting depth, not with the length of the chain.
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

int Modul::countSmType2And11() const {
    int count = 0;
    // An explicit stack replaces recursion. Only children are pushed, so this module's own
    // siblings stay out of the count.
    std::vector<const Modul*> pending{this};
    while (!pending.empty()) {
        const Modul* m = pending.back();
        pending.pop_back();
        if (m->smType == 2 || m->smType == 11) {
            ++count;
        }
        for (const Modul* child = m->getFirstChild(); child; child = child->getNext()) {
            pending.push_back(child);
        }
    }
    return count;
}

Modul* Modul::appendChild(std::unique_ptr<Modul> child) {
    return appendChild(std::move(child), nullptr);
}

Modul* Modul::appendChild(std::unique_ptr<Modul> child, Modul* last) {
    // `last` only shortens the walk: followers it already has are still passed. A null child
    // changes neither chain, count nor name index.
    std::unique_ptr<Modul>* slot = last ? &last->next_ : &firstChild_;
    while (*slot) {
        slot = &(*slot)->next_;
    }
    *slot = std::move(child);
    Modul* appended = slot->get();
    if (appended) {
        appended->chainPlace_ = childCount_++;
        // emplace keeps an existing key, so of several sub-modules with one name the first stays
        // the one found. The key is only a view of the name, which therefore must not change.
        childrenByName_.emplace(appended->getDisplayName(), appended);
    }
    return appended;
}

Modul* Modul::root() {
    Modul* m = this;
    while (m->outer_) {
        m = m->outer_;
    }
    return m;
}
