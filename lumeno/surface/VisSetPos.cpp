/*
 * Holds a pair of coordinates read from the model and writes it for the controller as a binary
 * record with a matching line of C. The rest of the chain is always handled through the base
 * class.
 */
#include "lumeno/surface/VisSetPos.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/TargetRecord.h"

// The base cannot be copied, so the copy starts with a fresh one, linked to no chain and without a
// binary record.
VisSetPos::VisSetPos(const VisSetPos& source)
    : VisObj(), debugId(source.debugId), posX(source.posX), posY(source.posY) {
    setOrigin(source.getOrigin());
}

void VisSetPos::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "DID") {
        debugId = value;
    } else if (name == "PosX") {
        posX = readCoordinate(value, "VisSetPos->PosX: only number", controllerForm);
    } else if (name == "PosY") {
        posY = readCoordinate(value, "VisSetPos->PosY: only number", controllerForm);
    }
}

void VisSetPos::halveCoordinates() {
    // Decoded before the rest of the chain, because relative coordinates count from the last
    // position decoded.
    posX = decodeX(posX);
    posY = decodeY(posY);
    VisObj::halveCoordinates();
}

void VisSetPos::emitC(CodeWriter* writer) {
    static constexpr CLines lines{"QL_CONST CVisSetPos QL_MROM %s_%d = {{VTYPE_SETPOS, (CVisObj QL_MROM*)%s}, "
                                  "KSML_BIN_DATA(DVisSetPos, %d)};\r\n",
                                  "QL_CONST CVisSetPos QL_MROM %s_%d = {{VTYPE_SETPOS, (CVisObj QL_MROM*)NULL}, "
                                  "KSML_BIN_DATA(DVisSetPos, %d)};\r\n"};
    emitNext(writer);
    // The controller knows the setter by its place in the chain: its record has no type field.
    TargetRecord record(6, 8, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    // The offsets leave room for a link of 2 or 4 bytes; with two shorts behind it the record
    // takes 6 or 8.
    record.putShort(record.at(2, 4), posX);
    record.putShort(record.at(4, 6), posY);
    emitRecord(writer, record, &lines, false);
}
