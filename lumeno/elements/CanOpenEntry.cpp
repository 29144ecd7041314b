/*
 * Turns an element's CANOPEN text and ComType into rows of generated C source for the controller's
 * object dictionary. parseIndex has to run before parseComType, because the first sets attrText
 * from the text and the second appends the PDO flag to it. writeCanOpenRow then combines both
 * results with the controller's line of canopenconf.txt, which shifts the index and the PDO
 * numbers. Objects end up in the writer's tables, or in the module's SDO rows in global struct
 * mode; an index outside the permitted windows or a missing access attribute is reported and
 * leaves no row.
 */
#include "lumeno/elements/CanOpenEntry.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CanOpenTables.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/AssignFields.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int assignStringTooShort = 12;

// The mark counts anywhere in the text, not only at its start, and decides the base for the whole
// field.
bool holdsHexMark(std::string_view text) {
    return text.find("0x") != std::string_view::npos || text.find("0X") != std::string_view::npos;
}

// The number at the start of the text in the base, as far as its digits go, kept in 16 bits.
uint16_t readNumber(const std::string& text, int base) {
    // A text without leading digits gives 0, and a number above 16 bits keeps its low part:
    // "70000" becomes 4464. Base 16 accepts the "0x" prefix itself.
    return static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, base));
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    // The search from the end cannot fail here, because a non-blank character was already found
    // from the front.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

uint16_t configNumber(const std::string& field) {
    return readNumber(field, holdsHexMark(field) ? 16 : 10);
}

void reportText(const std::string& text, std::string_view context) {
    errHandler().sendMessage(text, context, ErrHandler::freeText);
}

// The configuration of the controller whose id is `ctrIdText`; without an id above 0 the file is
// not read.
CanOpenConfig controllerConfig(const std::string& ctrIdText) {
    // A text that is no number gives 0 and so counts as having no id.
    const int32_t ctrId = std::atoi(ctrIdText.c_str());
    if (ctrId <= 0) {
        return {};
    }
    std::error_code ignored;
    const std::filesystem::path path = FDresolveFile("canopenconf.txt", false);
    // The error code overload keeps a failing file system query from throwing; an unreadable state
    // then counts as a missing file.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        const std::optional<std::string>& source = errHandler().getSourceName();
        // This is a warning only: generation goes on with the default bases 0x1A00 and 0x1600 and
        // no index offset.
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText, "no canopenconf.txt file in Develop directory"},
                          std::string_view(source ? *source : std::string()));
        return {};
    }
    const std::optional<std::string> text = readCanOpenConfFile(true);
    if (!text) {
        return {};
    }
    return readCanOpenConfig(*text, ctrId);
}

} // namespace

int CanOpenEntry::parseIndex(const std::string& text, std::string_view context) {
    const std::size_t marker = text.find("CANOPEN");
    if (marker == std::string::npos) {
        return 0;
    }
    // The marker and the one separator behind it.
    const std::string rest = marker + 8 <= text.size() ? text.substr(marker + 8) : std::string();
    const std::vector<std::string> fields = splitFields(rest, {","});
    if (fields.empty()) {
        errHandler().sendMessage("Assignstring", context, assignStringTooShort);
        return 0;
    }
    // Fields the text does not give leave their members as they were, so the fourth and fifth
    // texts stay "0" in a fresh entry.
    if (fields.size() > 2) {
        attrText = fields[2];
    }
    if (fields.size() > 3) {
        fourthText = fields[3];
    }
    if (fields.size() > 4) {
        fifthText = fields[4];
    }
    // For a field of blanks the search gives npos; the minimum turns that into the field's size,
    // so substr returns an empty text instead of throwing, and the index becomes 0.
    const std::string indexText = fields[0].substr(std::min(fields[0].find_first_not_of(' '), fields[0].size()));
    const int base = holdsHexMark(indexText) ? 16 : 10;
    index = readNumber(indexText, base);
    // Once the index is hexadecimal, so is the subindex: "0x2001,10" is subindex 16.
    subIndex = fields.size() > 1 ? readNumber(fields[1], base) : uint16_t{0};
    return 1;
}

// Reads what follows the letter: "C1R.2" gives PDO number 1, direction 1 and map position 2, and
// turns the attribute "RW" into "RW|PDO_MAP". Members are set while reading, so after a return of
// 0 they may hold part of a refused text.
int CanOpenEntry::parseComType(const std::string& text, std::string_view context) {
    std::size_t letter = text.find('c');
    if (letter == std::string::npos) {
        letter = text.find('C');
    }
    // No letter means no process data: the object is written later with an SDO range row instead
    // of a PDO mapping.
    if (letter == std::string::npos) {
        isPdo = 0;
        return 1;
    }
    isPdo = 1;
    const std::string rest = text.substr(letter + 1);
    // Trailing blanks go first so that the flag joins the attribute directly. An empty attribute
    // becomes "|PDO_MAP", which writeCanOpenRow recognises by its first character as lacking an
    // access attribute.
    while (!attrText.empty() && attrText.back() == ' ') {
        attrText.pop_back();
    }
    if (attrText.find("PDO_MAP") == std::string::npos) {
        attrText += "|PDO_MAP";
    }
    const char* const badComType = "ComType ist nicht i.O. (C<I><D>.<Y>)";
    // One message is reported per ComType: a later check overwrites the text of an earlier one, so
    // a missing direction or dot hides a PDO number of 0.
    std::string error;
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) {
        error = badComType;
    } else {
        pdoNumber = static_cast<uint16_t>(std::atoi(rest.c_str()));
        if (pdoNumber == 0) {
            error = "PDO-Nummer muss > 0 sein";
        }
    }
    // The letter may stand anywhere behind the number, and a text that holds both kinds counts as
    // receive.
    if (rest.find_first_of("rR") != std::string::npos) {
        direction = 1;
    } else if (rest.find_first_of("wWtT") != std::string::npos) {
        direction = 2;
    } else {
        error = badComType;
    }
    const std::size_t dot = rest.find('.');
    if (dot != std::string::npos) {
        mapPosition = static_cast<uint16_t>(std::atoi(rest.c_str() + dot + 1));
    } else {
        error = badComType;
    }
    if (!error.empty()) {
        reportText("CANOPEN-Elem: " + error, context);
        return 0;
    }
    return 1;
}

int CanOpenEntry::writeCanOpenRow(CodeWriter& writer, const std::string& name, int16_t bindataIndex, bool used,
                                  const std::string& originExpr, std::string_view context) {
    Modul* modul = writer.getCurrentModul();
    // The copies behind a module pointer have no objects of their own, nor has a definition's base
    // instance: its elements are those of the definition's real instances, whose objects would clash.
    if (!modul || modul->smType == 3 || modul->virtualBase != 0) {
        return 0;
    }
    // The configuration is read anew for every element written, so the numbers always follow the
    // controller of the current module.
    const CanOpenConfig config = controllerConfig(modul->ctrId);
    // The PDO number moves by the distance of the configured base from the default one: with a
    // transmit base of 0x1A10, PDO 1 becomes 1 + 0x10 = 17. With default bases it stays as it is.
    const uint16_t adjustedPdo = direction == 2 ? static_cast<uint16_t>(pdoNumber + config.transmitBase - 0x1A00)
                                                : static_cast<uint16_t>(pdoNumber + config.receiveBase - 0x1600);
    Element* element = writer.getCurElement();
    if (!element) {
        return 0;
    }
    // The window is checked on the shifted index, since that is the one written to the row: index
    // 0x2001 with offset 0x100 is checked as 0x2101.
    const auto objectIndex = static_cast<uint16_t>(index + config.indexOffset);
    const bool inWindow =
        (objectIndex >= 0x2000 && objectIndex <= 0x9FFF) || (objectIndex >= 0x1000 && objectIndex <= 0x11FF);
    if (!inWindow) {
        reportText(
            platform::formatC("CanOpen-Elem(%s):Index sollte zwischen 0x2000 und 0x9FFF / 0x1000 und 0x11FF liegen",
                              name.c_str()),
            context);
        return 0;
    }
    const std::string& elementName = element->getDisplayName();
    // In this mode an SDO object gets no dictionary row. It adds two struct members and, in the
    // same order, their two values; both texts must keep that order, or index and subindex change
    // places.
    if (writer.getGlobalStructMode() && !isPdo) {
        writer.addSdoMember("\tunsigned short " + elementName + "_idxSDO;\r\n\tshort " + elementName +
                            "_subidxSDO;\r\n");
        modul->sdoRows += platform::formatC("\t\t\t%d,\r\n", index) + platform::formatC("\t\t\t%d,\r\n", subIndex);
        return 0;
    }
    // Without its access attribute the row would be a C initialiser with an empty field, which no
    // controller build accepts: the model is told, and the object left out.
    const std::string attribute = trimmed(attrText);
    if (attribute.empty() || attribute.front() == '|') {
        reportText(platform::formatC("CanOpen-Elem(%s): Zugriffsattribut fehlt (CANOPEN:<Index>,<Subindex>,<Attribut>)",
                                     name.c_str()),
                   context);
        return 0;
    }
    const SystemSettings* settings = systemSettingsIfAny();
    const bool descriptorMode = settings && settings->canOpenType == 1;
    const std::string typeName = getCanOpenTypeName(element, descriptorMode);
    static constexpr const char* dataKinds[] = {"", "DENum", "DEBin", "DEStr", "DETim", "DEDat"};
    const int elementType = element->getElemType();
    // An element type outside 1 to 5 gives an empty kind instead of reading past the table.
    const char* dataKind = elementType >= 1 && elementType <= 5 ? dataKinds[elementType] : "";
    std::string setup = " NULL";
    // The reference to the setup data is written only when all these conditions hold; otherwise
    // the field stays NULL.
    if (settings && settings->eaOption != 0 && used && !modul->isInIndependent() && elementType != 2) {
        setup = platform::formatC("(unsigned char  QL_MROM*)&( KSML_BIN_DATA(%s, %d))->setup", dataKind, bindataIndex);
    }
    std::string address = dataExpr;
    // Elements of the root module are addressed by their own name, others by module path and name
    // joined with an underscore: path "Pump" and element "Temp" give "Pump_Temp".
    if (address.empty()) {
        const std::string accessName =
            writer.getModulPath() == "Root" ? elementName : writer.getModulPath() + "_" + elementName;
        address = "(unsigned char QL_MRAM*)&" + originExpr + "." + accessName;
    }
    const std::string comment = "// Element " + name + "\r\n";
    const std::string descriptorName = modul->getCName() + "_" + elementName;
    const ElementDef* definition = element->getDefinition();
    const int byteSize = definition ? definition->getByteSize() : 0;
    std::string row;
    if (descriptorMode) {
        // The row below refers to this descriptor by name, so both must build it from the same
        // descriptorName.
        writer.canOpen().descriptors +=
            platform::formatC("\r\nVALUE_DESC_T CO_CONST %s_desc[%d] = {\r\n\t{ (UNSIGNED8 *)0, %s, %s }\r\n };\r\n",
                              descriptorName.c_str(), 1, typeName.c_str(), attrText.c_str());
        row = platform::formatC("\r\n\t{ %s, (VALUE_DESC_T *)%s_desc, 0x%x, %d},", address.c_str(),
                                descriptorName.c_str(), objectIndex, 1);
    } else {
        // The element comment closes the row because it runs to the end of the line and brings the
        // line break with it.
        row = platform::formatC("\t{ 0x%x, %d, %s, %s, %d, %s, %s, %s}, %s", objectIndex, subIndex, attrText.c_str(),
                                typeName.c_str(), byteSize, setup.c_str(), address.c_str(), fifthText.c_str(),
                                comment.c_str());
    }
    const CanOpenElement described{element, name, std::string(context), modul->entryContext, attrText};
    writer.addCanOpenObject(row, objectIndex, subIndex, described);
    if (!isPdo) {
        ++writer.canOpen().sdoCount;
        // The default and the limits are printed without decimals, so 2.7 goes out as 3.
        writer.canOpen().sdoRanges +=
            platform::formatC("\r\n\t{ 0x%x, %d, %s, %s, %d, %0.f, %0.f, %0.f, %s, %s },", objectIndex, subIndex,
                              attrText.c_str(), typeName.c_str(), byteSize, element->getStdValue(), element->getLow(),
                              element->getHigh(), address.c_str(), fourthText.c_str());
    } else if (definition) {
        // The unshifted base goes along with the shifted PDO number. An element without a
        // definition has no byte size to map and gets no mapping.
        const uint16_t base = direction == 2 ? config.transmitBase : config.receiveBase;
        writer.canOpen()
            .pdo(direction, adjustedPdo, base)
            .addElement(described, objectIndex, static_cast<uint8_t>(subIndex), static_cast<int16_t>(byteSize),
                        mapPosition);
    }
    return 0;
}

// Counts pieces from 1 until the count reaches ctrId, so an id of 0 or less, or one past the end
// of the text, gives the defaults.
CanOpenConfig readCanOpenConfig(std::string_view fileText, int32_t ctrId) {
    // Lines are taken 99 characters at a time: a longer line counts as several.
    constexpr std::size_t pieceLength = 99;
    int32_t line = 0;
    std::size_t at = 0;
    while (at < fileText.size()) {
        const std::size_t lineEnd = fileText.find('\n', at);
        const std::size_t stop =
            std::min(lineEnd == std::string_view::npos ? fileText.size() : lineEnd + 1, at + pieceLength);
        if (++line == ctrId) {
            CanOpenConfig config;
            const std::vector<std::string> fields = splitFields(fileText.substr(at, stop - at), {",;"});
            // The first field of the line is passed over, so "x,0x100,0x1A10,0x1610" sets offset
            // 0x100, transmit base 0x1A10 and receive base 0x1610.
            uint16_t* const targets[] = {nullptr, &config.indexOffset, &config.transmitBase, &config.receiveBase};
            for (std::size_t i = 0; i < fields.size() && i < 4; ++i) {
                const std::string field = trimmed(fields[i]);
                // An empty field ends the reading: it and the fields behind it keep their
                // defaults.
                if (field.empty()) {
                    break;
                }
                if (targets[i]) {
                    *targets[i] = configNumber(field);
                }
            }
            return config;
        }
        at = stop;
    }
    return {};
}

std::string getCanOpenTypeName(Element* element, bool descriptorMode) {
    if (!element) {
        return {};
    }
    std::string cType;
    element->getCType(cType);
    struct Name {
        const char* cType;
        const char* plain;
        const char* descriptor;
    };
    static constexpr Name names[] = {
        {"short", "INTEGER16", "CO_TYPEDESC_INTEGER16"},
        {"long", "INTEGER32", "CO_TYPEDESC_INTEGER32"},
        {"unsigned char", "UNSIGNED8", "CO_TYPEDESC_UNSIGNED8"},
        {"unsigned short", "UNSIGNED16", "CO_TYPEDESC_UNSIGNED16"},
        {"unsigned long", "UNSIGNED32", "CO_TYPEDESC_UNSIGNED32"},
        {"float", "FLOAT", "FLOAT"},
        {"double", "FLOAT", "FLOAT"},
    };
    // Must come before the general char case below, which would turn a string element into an
    // 8-bit integer.
    if (cType == "char" && element->getElemType() == 3) {
        return descriptorMode ? "CO_TYPEDESC_VISSTRING" : "VISIBLE_STRING";
    }
    if (cType == "char" || cType == "signed char") {
        return descriptorMode ? "CO_TYPEDESC_INTEGER8" : "INTEGER8";
    }
    for (const Name& name : names) {
        if (cType == name.cType) {
            return descriptorMode ? name.descriptor : name.plain;
        }
    }
    // A C type without an entry in the table goes into the row under its own name.
    return cType;
}
