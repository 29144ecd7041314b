#include "lumeno/elements/ElementRecords.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/SystemSettings.h"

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
