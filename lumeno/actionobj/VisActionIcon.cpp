/*
 * Carries an action icon from its model attributes through drawing and key input to its record for
 * the controller. A matching key press ends in runActions, which runs the chain and may then open
 * the remark. The global key list is shared state: copying an icon moves the source's entry to the
 * copy, and check binds the object to the list. emitIconRecord serves the derived enter and exit
 * objects too, which hand it their own y and text and ask for no pictures.
 */
#include "lumeno/actionobj/VisActionIcon.h"

#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/actionobj/UserFunctionOpen.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageInvalidKey = 58;
constexpr int messageEmptyAction = 60;
// The description stands this far above the picture's centre.
constexpr int32_t descriptionRise = 5;
constexpr int32_t descriptionHeight = 11;

} // namespace

int32_t pictureRecordReference(CodeWriter* writer, VisPict* picture) {
    return picture ? pictureReference(writer, picture) : -1;
}

void checkRecordCoordinate(int32_t value, std::string_view what, const std::string& origin) {
    // Negative numbers and the controller's position code both fit the field's 16 bits; cutting
    // anything else would move the object on the controller without a word.
    if (value < -32768 || value > 65535) {
        // Reports without stopping the caller, which goes on to fill the field; of 70000 the low
        // 16 bits would leave 4464.
        errHandler().sendMessage(std::string(what) + ": " + std::to_string(value) + " does not fit 16 bits", origin,
                                 ErrHandler::freeText);
    }
}

VisActionIcon::VisActionIcon(const VisActionIcon& source)
    : VisActionList(source), picture(source.picture), pressedPicture(source.pressedPicture),
      releasedPicture(source.releasedPicture), posX(source.posX), posY(source.posY),
      text(source.text.substr(0, maxTextLength)), descText(source.descText), remark(source.remark), key(source.key),
      keyword(source.keyword) {
    // Copying changes this shared list although the source is const. The call text comes from the
    // copy's own actions, which the base class has cloned by now.
    ActionKeyList& keys = actionKeyList();
    if (keys.first) {
        keys.replaceObject(&source, this, actions ? actions->getCallSurfaceText() : std::string());
    }
}

VisActionIcon::VisActionIcon(const VisActionIcon& source, PlacementOnly)
    : VisActionList(source), posX(source.posX), posY(source.posY), text(source.text.substr(0, maxTextLength)),
      key(source.key) {}

int VisActionIcon::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "text") {
        // The field holds no more than a copy keeps.
        text = value.substr(0, maxTextLength);
        // The picture is looked up by the whole value, not by the cut text: a name of 160
        // characters is searched in full while text keeps 149.
        picture = findVisPict(value, getOrigin());
    } else if (name == "pressed") {
        pressedPicture = findVisPict(value, getOrigin());
    } else if (name == "released") {
        releasedPicture = findVisPict(value, getOrigin());
    } else if (name == "DescTxt") {
        descText = value;
    } else if (name == "REM") {
        remark = value;
    } else if (name == "posx") {
        posX = readCoordinate(value, "VisActionIcon->xpos: only number", controllerForm);
    } else if (name == "posy") {
        posY = readCoordinate(value, "", controllerForm);
    } else if (name == "key") {
        // A key that comes out as 0 is accepted here and reported by check().
        key = platform::atoiC(keyNameToCode(std::string(value)));
    } else if (name == "DID") {
        setDid(std::string(value));
    }
    return 0;
}

void VisActionIcon::runActions(Modul* modul) {
    if (!actions) {
        return;
    }
    // The actions have finished before the remark is opened.
    actions->execute(modul);
    // Just the head of the chain is tested for a user function. The answer of the opener is
    // dropped because a failure has already sent its message.
    if (const auto* userFunction = dynamic_cast<const ActionUserFunc*>(actions.get())) {
        openUserFunctionTarget(userFunction->functionNumber(), remark);
    }
}

void VisActionIcon::markUsed() {
    for (VisPict* used : {picture, pressedPicture, releasedPicture}) {
        if (used) {
            used->markUsed();
        }
    }
    VisObj::markUsed();
}

void VisActionIcon::halveCoordinates() {
    // Keys have no place on the surface; their positions stay as the controller reads them.
    if (isIcon()) {
        posX = decodeX(posX);
        posY = decodeY(posY);
    }
    VisObj::halveCoordinates();
}

void VisActionIcon::emitIconRecord(CodeWriter* writer, const CLines& lines, const RecordFields& fields) {
    // The objects behind this one come first, and their reference stays pending until linkedRecord
    // takes it below; the actions are written on a level of their own in between.
    emitNext(writer);
    const int32_t actionRef = emitActionData(writer);
    // 0 stays in the fields of a record without pictures; an icon that merely lacks one of its
    // pictures gets -1 there.
    int32_t pictureRefs[3] = {0, 0, 0};
    if (fields.pictures) {
        pictureRefs[0] = pictureRecordReference(writer, picture);
        pictureRefs[1] = pictureRecordReference(writer, pressedPicture);
        pictureRefs[2] = pictureRecordReference(writer, releasedPicture);
    }
    checkRecordCoordinate(posX, "VisActionIcon->posx", getOrigin());
    // Tests the y that goes into the record, which the enter and exit objects hand over negated,
    // and not the member.
    checkRecordCoordinate(fields.posY, "VisActionIcon->posy", getOrigin());

    // The link is taken once the pictures are written: a picture may leave a reference pending.
    TargetRecord record = linkedRecord(writer, actionRef, 18, 32);
    record.putShort(record.at(4, 8), posX);
    record.putShort(record.at(6, 10), fields.posY);
    const std::size_t textIndexAt = record.at(8, 12);
    record.putLinkWide(textIndexAt, static_cast<int32_t>(writer->addCtrTextW(fields.text)));
    const uint32_t docIndex = writer->addDocTextW(fields.text);
    // The key takes 2 bytes at 10 or 16. In the long layout 2 more bytes stay free behind it, so
    // that the picture references start at 20, a multiple of 4, and end at 32.
    record.putShort(record.at(10, 16), key);
    record.putLinkWide(record.at(12, 20), pictureRefs[0]);
    record.putLinkWide(record.at(14, 24), pictureRefs[1]);
    record.putLinkWide(record.at(16, 28), pictureRefs[2]);
    emitWithDocText(writer, record, lines, textIndexAt, static_cast<int32_t>(docIndex));
    // Inside a nested data reference cName keeps the value it had.
    if (writer->getDataRefDepth() == 0) {
        cName = writer->lastVisObjName;
    }
}

void VisActionIcon::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisActionIcon QL_MROM %s_%d = {{VTYPE_ACTIONICON, (CVisObj QL_MROM*)%s}, "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
        "QL_CONST CVisActionIcon QL_MROM %s_%d = {{VTYPE_ACTIONICON, (CVisObj QL_MROM*)NULL}, "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n"};
    // The record carries the description, since text serves an icon as the name of its picture;
    // the enter and exit objects hand over text instead.
    emitIconRecord(writer, lines, {posY, platform::windows1252ToUtf16(descText), true});
}

void VisActionIcon::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    if (isIcon() && picture) {
        beginDraw(dc, posX, posY, 100);
        picture->drawStatic(ctx);
        // Without language texts the picture is drawn but the description is not.
        if (LanguageTexts* texts = languageTexts()) {
            // Translated in a local copy, so that descText stays the model's text, which emitC
            // writes and the next draw translates again.
            std::string shown = descText;
            texts->translate(shown);
            const std::u16string description = platform::windows1252ToUtf16(shown);
            // The picture's own rectangle and not the icon's getRect(), which adds posX and posY;
            // beginDraw has already been given that position.
            const platform::Rect rect = picture->getRect(view);
            const int32_t width = textExtent(dc, description, faceArial, descriptionHeight).cx;
            const platform::BkMode previousMode = dc.setBkMode(platform::BkMode::Transparent);
            const platform::Color previousText =
                dc.setTextColor(static_cast<platform::Color>(systemSettings().foregroundColor));
            // The text is centred on the picture by its measured width: with left 10, right 50 and
            // width 24 it starts at 30 - 12 = 18. With top 0 and bottom 40 its y is 20 + 5 = 25.
            drawText(dc, (rect.left + rect.right) / 2 - width / 2, (rect.top + rect.bottom) / 2 + descriptionRise,
                     description, faceArial, descriptionHeight, 0);
            // Colour and mode go back to their previous values because the same device context
            // serves the objects drawn after this one.
            dc.setTextColor(previousText);
            dc.setBkMode(previousMode);
        }
        endDraw(dc);
    }
    VisObj::drawStatic(ctx);
}

void VisActionIcon::check() {
    ActionKeyList& keys = actionKeyList();
    if (keys.first) {
        keys.bind(this);
    }
    // Enter and exit objects share the class but are reached without a key.
    if (static_cast<int16_t>(key) == 0 && getType() == VisType::ActionIcon) {
        // The key is tested by its low 16 bits, the part that the record's field holds, so 65536
        // counts as no key.
        errHandler().sendMessage("VisActionIcon", getOrigin(), messageInvalidKey);
    }
    if (!actions) {
        errHandler().sendMessage("VisActionIcon", getOrigin(), messageEmptyAction);
    }
    VisObj::check();
}

platform::Rect VisActionIcon::getRect(const ViewState& view) {
    if (!picture) {
        // Without a picture the rectangle has no extent but still gives the position.
        return {posX, posY, posX, posY};
    }
    const platform::Rect rect = picture->getRect(view);
    // A picture rectangle of 0, 0, 20, 10 at position 100, 50 becomes 100, 50, 120, 60.
    return {rect.left + posX, rect.top + posY, rect.right + posX, rect.bottom + posY};
}

void VisActionIcon::checkSurfaceKind(Surface* surface) {
    for (VisPict* used : {picture, pressedPicture, releasedPicture}) {
        if (used) {
            used->checkSurfaceKind(surface);
        }
    }
    VisActionList::checkSurfaceKind(surface);
}

void VisActionIcon::onKeyDown(const DrawContext&, Modul* modul, int16_t virtualKey, std::string_view) {
    // Either match is enough: the first test sees the key cut to 16 bits, the second compares all
    // of it. The keyword is not asked, so AKEY objects react as well as icons.
    if (isActionKey(virtualKey, static_cast<int16_t>(key)) || virtualKey == key) {
        runActions(modul);
    }
}
