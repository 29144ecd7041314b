#include "lumeno/model/PlugInSystem.h"

#include "lumeno/import/RunModel.h"
#include "lumeno/plugin/RunBinding.h"

PlugInSystem::PlugInSystem(std::u16string title) : title_(std::move(title)) {}

PlugInSystem::~PlugInSystem() {
    freePendingLinks();
}

HelpElem* PlugInSystem::addPendingLink(Modul* modul, Element** slot, std::string context, int16_t flags,
                                       std::string reference) {
    auto link = std::make_unique<HelpElem>(modul, slot, std::move(context), flags, std::move(reference));
    HelpElem* added = link.get();
    if (lastPendingLink_) {
        lastPendingLink_->setNext(std::move(link));
    } else {
        pendingLinks_ = std::move(link);
    }
    lastPendingLink_ = added;
    return added;
}

bool PlugInSystem::resolvePendingLinks() {
    bool allBound = true;
    for (HelpElem* link = pendingLinks_.get(); link; link = link->getNext()) {
        if (link->resolve() != 0) {
            allBound = false;
            break;
        }
    }
    freePendingLinks();
    linksClosed_ = 1;
    return allBound;
}

void PlugInSystem::freePendingLinks() {
    pendingLinks_.reset();
    lastPendingLink_ = nullptr;
}

PlugInSystem* plugInSystem() {
    if (!RunBinding<RunModel>::isBound()) {
        return nullptr;
    }
    return runModel().system.get();
}

Element* PlugInSystem::findSystemElement(std::string_view name) {
    if (name == "ActTime") {
        return &actTime_;
    }
    if (name == "ActDate") {
        return &actDate_;
    }
    if (name == "ActModName") {
        return &actModName_;
    }
    if (name == "ActConfFile") {
        return &actConfFile_;
    }
    if (name == "ActDataFile") {
        return &actDataFile_;
    }
    return nullptr;
}
