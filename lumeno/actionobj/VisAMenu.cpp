/*
 * Turns a menu entry's model attributes into a target record and a C line, and marks what its
 * title refers to. Two title strings run side by side: setAttr sets them alike, the copy
 * constructor translates one, and emitC writes the untranslated one. The passes for element use,
 * module name and surface name look for a "$" mark in either string and then ask the action chain
 * which object is meant; without actions they just call the base class.
 */
#include "lumeno/actionobj/VisAMenu.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Codec.h"

namespace {

constexpr int messageNoName = 59;
constexpr int messageEmptyAction = 60;
// The element use that an edited element named in a title gets.
constexpr uint16_t titleElementUse = 0x201;

} // namespace

VisAMenu::VisAMenu(const VisAMenu& source)
    : VisActionList(source), posX(source.posX), posY(source.posY), title(source.title.substr(0, maxTitleLength)),
      modelTitle(source.modelTitle.substr(0, maxTitleLength)) {
    // The cut to maxTitleLength comes before the translation and is not repeated after it.
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(title);
    }
}

void VisAMenu::setAttr(std::string_view name, std::u16string_view value, bool controllerForm) {
    if (name == "Titel") {
        // The limit counts the UTF-16 units left after the codes are replaced, not those of the
        // model's spelling.
        title = replaceCharCodes(value).substr(0, maxTitleLength);
        modelTitle = title;
    } else if (name == "xpos") {
        posX = readCoordinate(platform::utf16ToWindows1252(value), "VisAMenu->xpos: only number", controllerForm);
    } else if (name == "ypos") {
        posY = readCoordinate(platform::utf16ToWindows1252(value), "", controllerForm);
    } else if (name == "DID") {
        setDid(platform::utf16ToWindows1252(value));
    }
}

// A translated title need not hold the same marks as the model's, so a hit in either string
// counts.
bool VisAMenu::titleHolds(std::u16string_view mark) const {
    return title.find(mark) != std::u16string::npos || modelTitle.find(mark) != std::u16string::npos;
}

void VisAMenu::emitC(CodeWriter* writer) {
    // The first pattern takes path, number, next object and block; the second, for the last object
    // of a chain, has NULL in place of the next object and so takes one argument less.
    static constexpr CLines lines{
        "QL_CONST CVisAMenu QL_MROM %s_%d = {{VTYPE_AMENU, (CVisObj QL_MROM*)%s},KSML_BIN_DATA(DVisAMenu, %d)};\r\n",
        "QL_CONST CVisAMenu QL_MROM %s_%d = {{VTYPE_AMENU, NULL},KSML_BIN_DATA(DVisAMenu, %d)};\r\n",
    };
    // 10 bytes with short links, 16 with long ones: after the link and the action reference, x
    // stands at 4 or 8, y at 6 or 10 and the text index at 8 or 12.
    TargetRecord record = beginRecord(writer, 10, 16);
    record.putShort(record.at(4, 8), posX);
    record.putShort(record.at(6, 10), posY);
    const std::size_t textIndexAt = record.at(8, 12);
    record.putLinkWide(textIndexAt, static_cast<int32_t>(writer->addCtrTextW(modelTitle)));
    emitWithDocText(writer, record, lines, textIndexAt, static_cast<int32_t>(writer->addDocTextW(modelTitle)));
}

void VisAMenu::registerElementUse(Modul* modul) {
    if (actions && modul && titleHolds(u"$DE")) {
        const std::string name = actions->getEditElemName(modul);
        if (!name.empty()) {
            modul->flagElementsInText(name, titleElementUse, getOrigin());
        }
    }
    VisActionList::registerElementUse(modul);
}

int VisAMenu::usesModuleName() {
    if (actions && titleHolds(u"$DM")) {
        if (Modul* opened = actions->getOpenModul()) {
            opened->usesModuleName = 1;
        }
    }
    return VisObj::usesModuleName();
}

int VisAMenu::usesSurfaceName() {
    if (actions && titleHolds(u"$DS")) {
        if (Surface* target = actions->getTargetSurface()) {
            target->descriptionShown = 1;
        }
    }
    return VisObj::usesSurfaceName();
}

void VisAMenu::check() {
    ErrHandler& handler = errHandler();
    if (!actions) {
        handler.sendMessage("VisAMenu", getOrigin(), messageEmptyAction);
    }
    if (title.empty() && modelTitle.empty()) {
        handler.sendMessage("VisAMenu", getOrigin(), messageNoName);
    }
    VisObj::check();
}
