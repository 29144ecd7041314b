// The buffers that live only while one module instance is written: its element-init table, the
// second block of pending member initialisers and the module's auxiliary code.

#include "lumeno/codegen/CodeWriter.h"

void CodeWriter::addElInitSeparator() {
    if (!sections_.elInitTab.empty()) {
        sections_.elInitTab += ",\r\n\t";
    }
}

void CodeWriter::addElInitTab(std::string_view text) {
    sections_.elInitTab += text;
}

void CodeWriter::clearElInitTab() {
    sections_.elInitTab.clear();
}

void CodeWriter::flushElementDefCode2() {
    if (isVirtualModul()) {
        return;
    }
    if (emitDefinitions_) {
        sections_.modulDef += sections_.pendingElementDefs2;
    }
    sections_.pendingElementDefs2.clear();
}

void CodeWriter::clearModulAuxCode() {
    sections_.modulAuxCode.clear();
}
