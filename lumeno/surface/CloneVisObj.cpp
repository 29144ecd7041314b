#include "lumeno/surface/CloneVisObj.h"

#include "lumeno/plugin/RunBinding.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionCondition.h"
#include "lumeno/actionobj/VisActionEnterExit.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/shapes/VisArc.h"
#include "lumeno/shapes/VisCirc.h"
#include "lumeno/surface/VisCond.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/shapes/VisFill.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/fields/VisMElemArray.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/actionobj/VisMenu.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/VisSetPos.h"
#include "lumeno/fields/VisSigCon.h"
#include "lumeno/surface/VisSize.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/actionobj/VisTouchKey.h"

#include <array>
#include <utility>

namespace {

// A folder end has nothing of its own: any object of its type number copies as one.
std::unique_ptr<VisObj> copyFolderEnd(const VisObj& source, Modul*) {
    auto copy = std::make_unique<VisFolderEnd>();
    copy->setOrigin(source.getOrigin());
    copy->setDid(source.getDid());
    return copy;
}

// Kinds that need no module: their copy constructor makes the whole copy.
template <typename Kind> std::unique_ptr<VisObj> copyOf(const VisObj& source, Modul*) {
    return std::make_unique<Kind>(static_cast<const Kind&>(source));
}

// Kinds whose copy may report: the model keyword and the DID stand as the context meanwhile.
template <typename Kind> std::unique_ptr<VisObj> copyInContext(const VisObj& source, Modul*) {
    const CopyContext context(Kind::modelKeyword, source.getDid());
    return std::make_unique<Kind>(static_cast<const Kind&>(source));
}

// A card shows a surface of the module that its path names from the instance.
std::unique_ptr<VisObj> copyCard(const VisObj& source, Modul* modul) {
    const CopyContext context(VisCard::keyword, source.getDid());
    auto copy = std::make_unique<VisCard>(static_cast<const VisCard&>(source));
    copy->bindToInstance(modul);
    return copy;
}

// Kinds bound to the instance as they are copied: icons and full views to the module their name
// gives, a chart to its elements (with the module's next chart number). A copy that cannot be
// bound is left out.
template <typename Kind> std::unique_ptr<VisObj> copyBound(const VisObj& source, Modul* modul) {
    auto copy = std::make_unique<Kind>(static_cast<const Kind&>(source));
    if (!copy->bindToInstance(modul)) {
        return nullptr;
    }
    return copy;
}

constexpr std::array<std::pair<int16_t, VisObjCopy>, 29> builtInCopies{{
    {VisType::Folder, &copyOf<VisFolder>},
    {VisType::Card, &copyCard},
    {VisType::FolderEnd, &copyFolderEnd},
    {VisType::MenuBegin, &copyOf<VisMenuBegin>},
    {VisType::MenuEnd, &copyOf<VisMenuEnd>},
    {VisType::Line, &copyOf<VisLine>},
    {VisType::Rect, &copyOf<VisRect>},
    {VisType::Circ, &copyOf<VisCirc>},
    {VisType::Arc, &copyOf<VisArc>},
    {VisType::Fill, &copyOf<VisFill>},
    {VisType::Size, &copyOf<VisSize>},
    {VisType::SetPos, &copyOf<VisSetPos>},
    {VisType::MElemArray, &copyOf<VisMElemArray>},
    {VisType::Text, &copyOf<VisText>},
    {VisType::Elem, &copyOf<VisElem>},
    {VisType::ActionIcon, &copyOf<VisActionIcon>},
    {VisType::TouchKey, &copyOf<VisTouchKey>},
    {VisType::AMenu, &copyInContext<VisAMenu>},
    {VisType::ActionEnter, &copyInContext<VisActionEnter>},
    {VisType::ActionExit, &copyInContext<VisActionExit>},
    {VisType::ActionPerm, &copyInContext<VisActionPerm>},
    {VisType::Cond, &copyOf<VisCond>},
    {VisType::ActionCondition, &copyInContext<VisActionCondition>},
    {VisType::Display, &copyOf<VisDisplay>},
    {VisType::Icon, &copyBound<VisIcon>},
    {VisType::Full, &copyBound<VisFull>},
    {VisType::SigIcon, &copyBound<VisSigIcon>},
    {VisType::SigCon, &copyOf<VisSigCon>},
    {VisType::MNum, &copyBound<VisMNum>},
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
    return RunBinding<VisObjCopies>::current();
}

std::unique_ptr<VisObj> cloneVisObj(const VisObj& source, Modul* modul) {
    const VisObjCopy copy = visObjCopies().find(source.getType());
    return copy ? copy(source, modul) : nullptr;
}
