/*
 * Writes an element field into the generated controller code and the Java export. For the
 * controller, the option text becomes a byte string in two text tables, a binary record refers to
 * it and to the field's definition, and a value case and pool slots are reserved before one C line
 * ties them together. Those lines form a chain through the writer's lastVisObjName, so the order
 * of emission decides the links. emitC borrows targetName_ while it expands the element reference
 * and then puts it back.
 */
#include "lumeno/fields/VisElem.h"

#include "lumeno/behaviour/ElemReference.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/DottedNameIdent.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/Modul.h"
#include "lumeno/fields/ElemFieldRecord.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/fields/VisDef.h"

namespace {

// Packs a selector and a case number into one integer: selector 2 with case 5 gives 2 * 4096 + 5 =
// 8197. The two stay separable as long as case numbers are below 4096.
constexpr int32_t selectorFactor = 4096;
constexpr int16_t proportionalFontPool = 7;

// The target reads the option string as bytes; in a UTF-8 table it would be re-encoded, so the
// string is added under the 8-bit encoding and the tables' own is put back.
uint32_t addByteString(CodeWriter& writer, const std::string& bytes, bool documentation) {
    const int32_t encoding = writer.textEncoding();
    if (encoding == 2) {
        writer.setTextEncoding(0);
    }
    const uint32_t index =
        documentation ? writer.addDocText(std::string_view(bytes)) : writer.addCtrText(std::string_view(bytes));
    if (encoding == 2) {
        writer.setTextEncoding(encoding);
    }
    return index;
}

// The value-function case of a resolved reference, or of the packed address that a reference
// behind a module pointer left.
std::string valueCaseText(CodeWriter& writer, std::string target) {
    writer.replaceNullElemRef(target);
    return "\t\t(long)" + target + ",";
}

// Registers the reference's value case; the case's code is the packed address as the expansion
// left it, read before the case text takes it.
int addReferenceCase(CodeWriter& writer, Modul& modul, const std::string& target) {
    const int32_t code = writer.elemReferenceCode;
    return modul.addValueCase(valueCaseText(writer, target), code);
}

} // namespace

void VisElem::emitC(CodeWriter* writer) {
    // The following objects go first because the line written below points at lastVisObjName. A
    // field that returns early leaves that name alone, so the chain passes over it.
    emitNext(writer);
    Modul* modul = writer->getCurrentModul();
    auto* definition = dynamic_cast<VisElemDef*>(definition_);
    if (!modul || !modul->isElemAccessible(nameText_) || !element_ || !definition) {
        return;
    }
    const std::string option =
        encodeOptionBytes(rewriteFieldOptions(optionText_, subTextD, subTextU, subTextV, element_->getPwdLevel()));
    // Drops the last byte of the encoded text. An empty encoding stays empty: size() - 1 then
    // wraps to npos and substr yields an empty string.
    const std::string optionString = option.substr(0, option.size() - 1);
    const uint16_t kind =
        fieldKindCode(definition->name == "VNTextWinFonts" ? definitionName_ : definition->name, definition->getKind());

    const uint32_t ctrOptionIndex = addByteString(*writer, optionString, false);
    const int32_t definitionBlock = definition->emitC(writer);
    // Each at() pair holds a field's place in the two layouts: a two-byte link sits at 6, a wide
    // one at 8, which moves the definition block from 8 to 12 and the colours from 10 and 11 to 16
    // and 17.
    TargetRecord record(12, 20, TargetLayout::ofRun());
    record.putShort(0, posX);
    record.putShort(2, posY);
    record.putShort(4, kind);
    record.putLinkWide(record.at(6, 8), static_cast<int32_t>(ctrOptionIndex));
    record.putLinkWide(record.at(8, 12), definitionBlock);
    record.putByte(record.at(10, 16), colorNameToIndex(textColor, 1));
    record.putByte(record.at(11, 17), colorNameToIndex(bkColor, 0));
    const int32_t block = writer->writeCtrBinData(record.bytes());
    setBinDataOffset(block);
    const uint32_t docOptionIndex = addByteString(*writer, optionString, true);
    // The record is reused for the documentation data with just its option link replaced, since
    // the string may have another index in that table. The places 8 and 6 must match the at(6, 8)
    // used above.
    if (record.longLinks()) {
        record.putPcLong(8, static_cast<int32_t>(docOptionIndex));
    } else {
        record.putPcShort(6, static_cast<int32_t>(docOptionIndex));
    }
    writer->writeDocBinData(record.bytes());

    const std::string savedTarget = targetName_;
    const std::string elementName = nameText_.substr(0, nameSize - 1);
    std::string reference = elementName;
    targetName_ = expandElemReference(*writer, reference, getOrigin());
    const SystemSettings* settings = systemSettingsIfAny();
    // The suffix has to be added before the case is registered, so that the case text carries it.
    if (settings && settings->ukeOption != 0 && !modul->isInIndependent()) {
        Modul* owner = nullptr;
        modul->findElementRefIndexed(elementName, &owner, getOrigin());
        if (owner && owner->isInIndependent()) {
            targetName_ += "_";
        }
    }
    // Must follow expandElemReference with no other expansion in between, as the case's code is
    // read from what that call left in the writer.
    const int caseNumber = addReferenceCase(*writer, *modul, targetName_);
    const int32_t valueReference = selector_ * selectorFactor + caseNumber;

    const std::string valueSlot = writer->varPool().allocate(varPoolTypeOf(element_), false);
    const std::string fontSlot = writer->varPool().allocate(proportionalFontPool, false);
    const std::string cName = modul->buildCNameString();
    const std::string number = std::to_string(writer->nextVisObjNumber());
    writer->addVisCode("QL_CONST CVisElem QL_MROM " + cName + "_" + number + " = {{VTYPE_ENUM, (CVisObj QL_MROM*)" +
                       writer->lastVisObjName + "},KSML_BIN_DATA(DVisElem, " + std::to_string(block) + "), " +
                       std::to_string(valueReference) + " , " + valueSlot + "\r\n#ifdef QL_PROPFONT\r\n\t\t\t\t\t\t, " +
                       fontSlot + "\r\n#endif // QL_PROPFONT\r\n\t\t\t\t};\r\n");
    writer->lastVisObjName = "&" + cName + "_" + number;
    targetName_ = savedTarget;
}

void VisElem::emitCTable(CodeWriter* writer) {
    VisObj::emitCTable(writer);
    Modul* modul = writer->getCurrentModul();
    if (!modul || !modul->isElemAccessible(nameText_) || !element_) {
        return;
    }
    if (elementName_.rfind("$~", 0) == 0) {
        expandDollarTildeReference(*writer, elementName_);
    }
    dottedNameToIdent(elementName_);
    const std::string tableTarget = elementName_;
    targetName_ = elementName_;
    std::string reference = nameText_.substr(0, nameSize - 1);
    addReferenceCase(*writer, *modul, expandElemReference(*writer, reference, getOrigin()));
    // Leaves targetName_ as the identifier form, not as the expanded reference for which the case
    // was registered.
    targetName_ = tableTarget;
}

void VisElem::emitJava(JavaExport* writer) {
    javaOffset_ = {writer->offsetX, writer->offsetY};
    writer->offsetX -= posX;
    writer->offsetY -= posY;
    // A negative number marks an element not yet exported. The first field that shows it draws the
    // next number and writes the summary line; later fields find the number set and skip both.
    if (element_ && element_->getVisNumber() < 0) {
        element_->setVisNumber(++elemFieldState().nextJavaNumber);
        element_->writeSummaryLine(writer);
    }
    if (auto* definition = dynamic_cast<VisElemDef*>(definition_)) {
        definition->emitJava(writer, this);
    }
    writer->offsetX = javaOffset_.x;
    writer->offsetY = javaOffset_.y;
}
