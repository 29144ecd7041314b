/*
 * Passes C output on to the next object and table output to VisObj.
 */
#include "lumeno/vis/VisElem.h"

// (being written)

void VisElem::emitC(CodeWriter* writer) {
    emitNext(writer);
}

void VisElem::emitCTable(CodeWriter* writer) {
    VisObj::emitCTable(writer);
}

void VisElem::emitJava(JavaExport*) {}
