/*
 * Looks up the copy function for an object's type number in the current run's table and calls it;
 * a type without a row gives null instead of a copy.
 */
#include "lumeno/surface/CloneVisObj.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/surface/VisObj.h"

CopyContext::CopyContext(std::string_view keyword, std::string_view did) {
    ErrHandler& handler = errHandler();
    handler.pushContext(keyword);
    handler.pushAttribute("DID", did);
}

// One pop for the keyword and one for the DID attribute, matching the constructor's two pushes.
CopyContext::~CopyContext() {
    ErrHandler& handler = errHandler();
    handler.popContext();
    handler.popContext();
}

VisObjCopy VisObjCopies::find(int16_t type) const {
    const auto row = copies_.find(type);
    return row == copies_.end() ? nullptr : row->second;
}

void VisObjCopies::set(int16_t type, VisObjCopy copy) {
    copies_[type] = copy;
}

VisObjCopies& visObjCopies() {
    return RunBinding<VisObjCopies>::current();
}

std::unique_ptr<VisObj> cloneVisObj(const VisObj& source, Modul* modul) {
    const VisObjCopy copy = visObjCopies().find(source.getType());
    return copy ? copy(source, modul) : nullptr;
}
