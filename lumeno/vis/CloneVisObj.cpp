#include "lumeno/vis/CloneVisObj.h"

#include "lumeno/plugin/RunBinding.h"
#include "lumeno/vis/VisObj.h"
#include "lumeno/vis/VisText.h"

#include <array>
#include <utility>

namespace {

std::unique_ptr<VisObj> copyFolderEnd(const VisObj& source, Modul*) {
    auto copy = std::make_unique<VisFolderEnd>();
    copy->setOrigin(source.getOrigin());
    copy->setDid(source.getDid());
    return copy;
}

std::unique_ptr<VisObj> copyText(const VisObj& source, Modul*) {
    auto copy = std::make_unique<VisText>(static_cast<const VisText&>(source));
    copy->setOrigin(source.getOrigin());
    copy->setDid(source.getDid());
    return copy;
}

constexpr std::array<std::pair<int16_t, VisObjCopy>, 2> builtInCopies{{
    {VisType::FolderEnd, &copyFolderEnd},
    {VisType::Text, &copyText},
}};

} // namespace

VisObjCopies::VisObjCopies() {
    for (const auto& [type, copy] : builtInCopies) {
        copies_[type] = copy;
    }
}

VisObjCopy VisObjCopies::find(int16_t type) const {
    const auto row = copies_.find(type);
    return row == copies_.end() ? nullptr : row->second;
}

void VisObjCopies::set(int16_t type, VisObjCopy copy) {
    copies_[type] = copy;
}

VisObjCopies& visObjCopies() {
    return RunBinding<VisObjCopies>::currentPart();
}

std::unique_ptr<VisObj> cloneVisObj(const VisObj& source, Modul* modul) {
    const VisObjCopy copy = visObjCopies().find(source.getType());
    return copy ? copy(source, modul) : nullptr;
}
