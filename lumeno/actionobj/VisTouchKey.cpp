/*
 * Holds a touch area's position, text, key code and up to three pictures, and turns them into a
 * target record. Pictures are found by name while attributes are read, and may stay null; the use
 * mark and the surface check are passed on to those present. Output needs the successor and the
 * picture references before the record can be filled.
 */
#include "lumeno/actionobj/VisTouchKey.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageInvalidKey = 58;

} // namespace

// The copy points to the same pictures as its source; they are not cloned.
VisTouchKey::VisTouchKey(const VisTouchKey& source)
    : VisObj(), picture(source.picture), pressedPicture(source.pressedPicture), releasedPicture(source.releasedPicture),
      posX(source.posX), posY(source.posY), descText(source.descText), key(source.key) {
    setOrigin(source.getOrigin());
}

int VisTouchKey::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "pictid") {
        picture = findVisPict(value, getOrigin());
    } else if (name == "pressed") {
        pressedPicture = findVisPict(value, getOrigin());
    } else if (name == "released") {
        releasedPicture = findVisPict(value, getOrigin());
    } else if (name == "posx") {
        posX = readCoordinate(value, "VisTouchKey->posx: only number", controllerForm);
    } else if (name == "posy") {
        posY = readCoordinate(value, "VisTouchKey->posy: only number", controllerForm);
    } else if (name == "DescTxt") {
        descText = value;
    } else if (name == "key") {
        // The key name is first turned into a code in text form, then into a number; a result of 0
        // is reported by check().
        key = static_cast<int16_t>(platform::atoiC(keyNameToCode(std::string(value))));
    } else if (name == "DID") {
        setDid(std::string(value));
    }
    return 0;
}

void VisTouchKey::markUsed() {
    // A touch area's pictures are not in its own chain call, so each one set is marked here before
    // the base continues.
    for (VisPict* used : {picture, pressedPicture, releasedPicture}) {
        if (used) {
            used->markUsed();
        }
    }
    VisObj::markUsed();
}

void VisTouchKey::emitC(CodeWriter* writer) {
    static constexpr CLines lines{"QL_CONST CVisTouchKey QL_MROM %s_%d = {{VTYPE_TOUCHKEY, (CVisObj QL_MROM*)%s}, "
                                  "KSML_BIN_DATA(DVisTouchKey, %d)};\r\n",
                                  "QL_CONST CVisTouchKey QL_MROM %s_%d = {{VTYPE_TOUCHKEY, (CVisObj QL_MROM*)NULL}, "
                                  "KSML_BIN_DATA(DVisTouchKey, %d)};\r\n"};
    // The successor goes first, so that the link taken below can refer to it.
    emitNext(writer);
    const int32_t pictureRef = pictureRecordReference(writer, picture);
    const int32_t pressedRef = pictureRecordReference(writer, pressedPicture);
    const int32_t releasedRef = pictureRecordReference(writer, releasedPicture);
    // Positions are held in 32 bits but stored as shorts, where 40000 would not fit, so they are
    // checked before they are written.
    checkRecordCoordinate(posX, "VisTouchKey->posx", getOrigin());
    checkRecordCoordinate(posY, "VisTouchKey->posy", getOrigin());

    // Links take 2 bytes in the first layout and 4 in the second, which is why the offsets drift
    // apart from 2 and 4 to 14 and 24.
    TargetRecord record(16, 28, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.putShort(record.at(2, 4), posX);
    record.putShort(record.at(4, 6), posY);
    record.putLinkWide(record.at(6, 8),
                       static_cast<int32_t>(writer->addCtrTextW(platform::windows1252ToUtf16(descText))));
    // In the second layout the key ends at 14 and the next link starts at 16, leaving two bytes of
    // padding.
    record.putShort(record.at(8, 12), key);
    record.putLinkWide(record.at(10, 16), pictureRef);
    record.putLinkWide(record.at(12, 20), pressedRef);
    record.putLinkWide(record.at(14, 24), releasedRef);
    emitRecord(writer, record, &lines, false);
}

void VisTouchKey::check() {
    // Zero is also the default, so an area that was never given a key is reported too.
    if (key == 0) {
        errHandler().sendMessage("VisTouchKey", getOrigin(), messageInvalidKey);
    }
    VisObj::check();
}

void VisTouchKey::checkSurfaceKind(Surface* surface) {
    for (VisPict* used : {picture, pressedPicture, releasedPicture}) {
        if (used) {
            used->checkSurfaceKind(surface);
        }
    }
    VisObj::checkSurfaceKind(surface);
}
