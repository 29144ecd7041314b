#include "lumeno/elements/ElementRecords.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ElementUse.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

bool writeRecordPointer(CodeWriter& writer, const RecordPointer& record) {
    const SystemSettings& settings = systemSettings();
    const bool pointers = settings.nepOption == 0;
    if (record.declares && settings.eaOption == 1 && pointers) {
        const std::string member = std::string("\t\tQL_CONST ") + record.recordType + " QL_MROM *p" + record.name;
        writer.addElementDefs(member + ";\r\n");
        if (record.useFlag) {
            writer.addElementDefs(member + "_;\r\n");
        }
    }
    if (!record.written) {
        if (pointers) {
            writer.addElementDefCode("\t\t0,//" + record.name + "\r\n");
            if (record.useFlag) {
                writer.addElementDefCode("\t\t0,//" + record.name + "_\r\n");
            }
        }
        return false;
    }
    const std::string recordName = record.prefix + record.cName;
    if (pointers) {
        writer.addElementDefCode("\t\t&" + recordName + ",\r\n");
        if (record.useFlag) {
            writer.addElementDefCode(record.globalPath.empty() ? std::string("\t\tNULL,\r\n")
                                                               : "\t\t&" + recordName + "_,\r\n");
        }
    }
    const std::string declaration =
        "extern " + record.constQualifier + " " + record.recordType + " QL_MROM " + recordName;
    writer.writeProjectIoHmi(declaration + ";\r\n");
    if (record.useFlag && !record.globalPath.empty()) {
        writer.writeProjectIoHmi(declaration + "_;\r\n");
    }
    return true;
}

void beginElementConstants(CodeWriter& writer, Element& element, CodeWriter::DeclaredElement& declared) {
    declared.name = element.getDisplayName();
    declared.index = element.getElIdx() > 0 ? element.getElIdx() : 0;
    declared.address = element.getCAddress(&writer);
    declared.description = platform::utf16ToWindows1252(element.getDesc());
    declared.docDescription = declared.description;
    declared.summary = element.getSummary();
    declared.used = isElementUsed(writer.getCurrentModul(), declared.name);
    writer.setElement(&declared);
    // In a global struct's head part the members a derived definition takes over from its base
    // come first, from offset 0, as they stand in the base; the definition's own follow them.
    const ElementDef* definition = element.getDefinition();
    writer.setElementPlacement(definition ? definition->notInBaseCount : int16_t{0});
    writer.setCurElement(&element);
}

std::string independentGlobalPath(Modul& modul, const std::string& cName, const std::string& name, Assign& assign,
                                  CodeWriter& writer) {
    std::string access = modul.getGlobalAccessName();
    const std::string own = access.substr(0, access.find("__Global"));
    const std::size_t ownAt = own.empty() ? std::string::npos : cName.find(own);
    const std::string lead = ownAt == std::string::npos ? std::string() : cName.substr(0, ownAt);
    const std::size_t dot = access.rfind('.');
    access.insert(dot == std::string::npos ? 0 : dot + 1, lead);
    if (CanOpenEntry* entry = assign.getCanOpenEntry()) {
        entry->dataExpr = "(unsigned char QL_MRAM*)&" + access + name + " ";
    }
    writer.setElementAddress(access + name);
    return access + name;
}

bool blockTakesRowNumber(int16_t assignType) {
    switch (assignType) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 21:
        return true;
    default:
        return false;
    }
}

bool addImageInit(CodeWriter& writer, int16_t assignType, std::string_view init, std::string_view name,
                  bool communicated) {
    switch (assignType) {
    case 1:
        writer.addParamInit(init, name);
        return true;
    case 17:
        writer.addSystemInit(init, name);
        return true;
    case 24:
        writer.addProcInit(init, name);
        return true;
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
        writer.addFlagInit(init, name, communicated);
        return true;
    default:
        return false;
    }
}
