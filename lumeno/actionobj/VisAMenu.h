#pragma once

// One entry of a controller display menu (model keyword AMENU, type 20): a title and the actions
// that the controller runs when the entry is chosen. The PC neither draws nor operates it; it is
// compiled and checked.

#include "lumeno/actionobj/VisActionList.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class VisAMenu : public VisActionList {
public:
    static constexpr std::size_t maxTitleLength = 149;
    static constexpr const char* modelKeyword = "AMENU";

    VisAMenu() = default;
    // The title translated into the current language, the actions cloned.
    VisAMenu(const VisAMenu& source);

    // "Titel" (character codes replaced), "xpos", "ypos" (coordinates), "DID"; the values as the
    // model holds them; other names are ignored.
    void setAttr(std::string_view name, std::u16string_view value, bool controllerForm);

    void emitC(CodeWriter* writer) override;
    void registerElementUse(Modul* modul) override;
    int usesModuleName() override;
    int usesSurfaceName() override;
    void check() override;
    int16_t maxEditSelLength(Modul* modul) override { return largerEditLength(modul); }
    int16_t getType() const override { return VisType::AMenu; }

    int32_t posX = 0;
    int32_t posY = 0;
    // As shown: translated in copies.
    std::u16string title;
    // As the model gives it: the key the controller gets.
    std::u16string modelTitle;

private:
    bool titleHolds(std::u16string_view mark) const;
};
