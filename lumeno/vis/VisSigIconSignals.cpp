/*
 * Passes a signal icon's code, flow and search calls straight on to the VisObj versions.
 */
#include "lumeno/vis/VisIcon.h"

void VisSigIcon::emitSignalIconCode(SignalCode* code) {
    VisObj::emitSignalIconCode(code);
}

void VisSigIcon::emitSignalFlow(SignalCode* code, std::string& text) {
    VisObj::emitSignalFlow(code, text);
}

VisObj* VisSigIcon::findSigIcon(std::string_view name) {
    return VisObj::findSigIcon(name);
}
