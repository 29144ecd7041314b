/*
 * Keeps the run's templates in one singly linked chain in which each template owns the next.
 * appendDevice adds at the tail held in ModelRoots, findDevice searches from the head, and the
 * chain-wide operations start at the template they are called on. A separate ID map serves setId's
 * duplicate check; copies made through copyBaseTo do not enter it.
 */
#include "lumeno/elements/Device.h"

#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageDuplicateDevice = 102;

} // namespace

Device::~Device() {
    // Long chains must not free themselves by recursion.
    std::unique_ptr<Device> rest = std::move(next_);
    while (rest) {
        // The move empties next_ before the old template is deleted, so that template's destructor
        // has nothing left to walk.
        rest = std::move(rest->next_);
    }
}

void Device::setId(std::string id) {
    // The context is stored with the ID and named in the duplicate report, so setContext has to
    // come before setId.
    auto& contexts = deviceIdMap().contexts;
    if (contexts.count(id) != 0) {
        reportHere(id, messageDuplicateDevice);
    } else {
        contexts.emplace(id, context_);
    }
    id_ = std::move(id);
}

void Device::setLanguage(int16_t language) {
    for (Device* device = this; device; device = device->getNext()) {
        device->setOwnLanguage(language);
    }
}

void Device::check() {
    for (Device* device = this; device; device = device->getNext()) {
        device->checkOwn();
    }
}

void Device::checkForcedType() {
    const bool warn = systemSettings().warningLevel >= 3;
    for (Device* device = this; device; device = device->getNext()) {
        if (warn && device->forcedType_ == -1) {
            errHandler().send(ErrHandler::Severity::Warning,
                              platform::formatC("Device(%s) : no forced data type", device->id_.c_str()),
                              device->context_);
        }
    }
}

void Device::writeDefines(std::string* file) {
    if (!file) {
        return;
    }
    for (Device* device = this; device; device = device->getNext()) {
        device->writeOwnDefines(*file);
    }
}

Device* Device::resetRunMarks() {
    Device* device = this;
    for (;;) {
        device->resetOwnRunMarks();
        if (!device->next_) {
            return device;
        }
        device = device->next_.get();
    }
}

void Device::copyBaseTo(Device& copy) const {
    copy.id_ = id_;
    copy.context_ = context_;
    copy.forcedType_ = forcedType_;
}

void Device::reportHere(std::string_view argument, int number) const {
    errHandler().sendMessage(argument, context_, number);
}

Device& appendDevice(std::unique_ptr<Device> device) {
    ModelRoots& roots = modelRoots();
    // Starts at the tail, so appending does not walk the whole chain; without a head or tail it
    // starts at the head. The loop moves past templates already hanging behind the starting point,
    // and deviceTail then names the new one.
    std::unique_ptr<Device>* end =
        roots.deviceChain && roots.deviceTail ? &roots.deviceTail->next_ : &roots.deviceChain;
    while (*end) {
        end = &(*end)->next_;
    }
    *end = std::move(device);
    roots.deviceTail = end->get();
    return **end;
}

Device* deviceList() {
    return modelRoots().deviceChain.get();
}

Device* findDevice(std::string_view id) {
    for (Device* device = deviceList(); device; device = device->getNext()) {
        if (device->getId() == id) {
            return device;
        }
    }
    return nullptr;
}

DeviceIdMap& deviceIdMap() {
    return RunBinding<DeviceIdMap>::current();
}
