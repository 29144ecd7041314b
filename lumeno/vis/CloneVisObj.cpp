#include "lumeno/vis/CloneVisObj.h"

#include "lumeno/plugin/RunBinding.h"
#include "lumeno/vis/VisAMenu.h"
#include "lumeno/vis/VisActionCondition.h"
#include "lumeno/vis/VisActionEnterExit.h"
#include "lumeno/vis/VisActionIcon.h"
#include "lumeno/vis/VisArc.h"
#include "lumeno/vis/VisCirc.h"
#include "lumeno/vis/VisCond.h"
#include "lumeno/vis/VisDisplay.h"
#include "lumeno/vis/VisElem.h"
#include "lumeno/vis/VisFill.h"
#include "lumeno/vis/VisFolder.h"
#include "lumeno/vis/VisIcon.h"
#include "lumeno/vis/VisLine.h"
#include "lumeno/vis/VisMElemArray.h"
#include "lumeno/vis/VisMNum.h"
#include "lumeno/vis/VisMenu.h"
#include "lumeno/vis/VisObj.h"
#include "lumeno/vis/VisRect.h"
#include "lumeno/vis/VisSetPos.h"
#include "lumeno/vis/VisSigCon.h"
#include "lumeno/vis/VisSize.h"
#include "lumeno/vis/VisText.h"
#include "lumeno/vis/VisTouchKey.h"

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
    return RunBinding<VisObjCopies>::currentPart();
}

std::unique_ptr<VisObj> cloneVisObj(const VisObj& source, Modul* modul) {
    const VisObjCopy copy = visObjCopies().find(source.getType());
    return copy ? copy(source, modul) : nullptr;
}
