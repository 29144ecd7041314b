/*
 * Turns a module icon on a signal-flow surface into generated code. emitSignalFlow hands a virtual
 * definition to its function list for inlining, and for any other writes a banner and calls into
 * the current function. For the inlining, emitSignalIconCode takes the code of the definition's
 * first method and replaces its `$name` references by the far ends or temporaries of the
 * connections found along the chain of surface objects. This shares state with those connections:
 * one that is served without a temporary has its pending flag cleared.
 */
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/SignalCode.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/fields/VisIcon.h"

#include <string>

namespace {

// Where the name of an element reference in a method's code ends.
constexpr const char* referenceEnd = " =<>);,[]";

// The target that an inlined method writes instead of a reference `connection` serves: the end at
// the other side, or the connection's temporary. A temporary that stands for an output is copied
// to that output once the method is done.
std::string connectedTarget(VisObj& connection, const std::string& reference, std::string& epilogue) {
    // An index below 1 means no temporary. The inlined statement then names the far end itself, so
    // the connection must give up its own assignment or the same transfer would be written twice.
    // With a temporary its pending state is left alone.
    const int temp = connection.getTempIndex();
    if (temp < 1) {
        connection.clearConnectionPending();
        return connection.getOtherEnd(reference);
    }
    const std::string name = "temp" + std::to_string(temp);
    const std::string assign = connection.getTempName();
    // Index 3 with the assign text `$A.in = ` returns `temp3` and adds `$A.in = temp3;` to the
    // epilogue. An empty assign text adds nothing.
    if (!assign.empty()) {
        epilogue += assign + name + ";\r\n\t";
    }
    return name;
}

// The search starts behind `after`, so the connection just served is not found again and the
// caller's loop ends with the chain.
VisObj* nextConnection(VisObj& after, const std::string& reference) {
    VisObj* rest = after.getNext();
    return rest ? rest->findConnection(reference) : nullptr;
}

} // namespace

// Does nothing unless the definition is virtual, its first function list has a method and there is
// a chain to search. The replacements are made in a copy of the method's code, which then goes to
// addLocalVariable of the same method.
void VisSigIcon::emitSignalIconCode(SignalCode* code) {
    Modul* module = getModul();
    ModulDef* def = module ? module->getDefinition() : nullptr;
    FunctionList* group = def && def->getVirtualFlag() != 0 ? def->getFirstFunctionList() : nullptr;
    Function* method = group ? group->getFirstFunction() : nullptr;
    VisObj* head = code ? code->chainHead() : nullptr;
    if (!method || !head) {
        return;
    }
    std::string text = method->getCodeWithLeadingNewline();
    std::string epilogue = "\r\n\t";
    for (std::size_t p = text.find('$'); p != std::string::npos; p = text.find('$', p + 1)) {
        std::size_t end = text.find_first_of(referenceEnd, p + 1);
        if (end == std::string::npos) {
            end = text.size();
        }
        // In a module `M` the code `$out = 1;` gives the name `out` and the reference `M.out`,
        // which is what the chain is searched for.
        const std::string name = text.substr(p + 1, end - p - 1);
        const std::string reference = module->getName() + "." + name;
        VisObj* connection = head->findConnection(reference);
        if (!connection) {
            // A reference that no connection serves is reported and stays in the text as it is;
            // the search goes on behind its `$`.
            errHandler().sendMessage(reference, getOrigin(), 84);
            continue;
        }
        const bool viaTemp = connection->getTempIndex() >= 1;
        const std::string target = connectedTarget(*connection, reference, epilogue);
        // A temporary is a plain variable, so it replaces the `$` too; a far end keeps the `$` and
        // remains an element reference.
        if (viaTemp) {
            text.replace(p, name.size() + 1, target);
        } else {
            text.replace(p + 1, name.size(), target);
        }
        // An output that feeds several inputs assigns the value to each of them in one statement.
        for (VisObj* further = nextConnection(*connection, reference); further;
             further = nextConnection(*further, reference)) {
            // Without temporaries, `M.out` feeding `A.in` and `B.in` turns `$out = 1;` first into
            // `$A.in = 1;` and then into `$B.in = $A.in = 1;`. Moving p by the inserted length
            // keeps it on the first target, so the next search does not meet the inserted `$`.
            const bool furtherViaTemp = further->getTempIndex() >= 1;
            std::string assigned = connectedTarget(*further, reference, epilogue);
            if (!furtherViaTemp) {
                assigned.insert(0, "$");
            }
            assigned += " = ";
            text.insert(p, assigned);
            p += assigned.size();
        }
    }
    text += epilogue;
    method->addLocalVariable(std::move(text));
}

void VisSigIcon::emitSignalFlow(SignalCode* code, std::string& text) {
    Modul* module = getModul();
    ModulDef* def = module ? module->getDefinition() : nullptr;
    FunctionList* group = def ? def->getFirstFunctionList() : nullptr;
    Function* function = code ? code->function : nullptr;
    if (group && function) {
        if (def->getVirtualFlag() != 0) {
            group->addSignalIconCode(*function, module->getName(), def->getInfoText(), getOrigin());
        } else {
            function->appendCode("\r\n\r\n");
            function->appendCode("/********************************************************\r\n");
            function->appendCode(" * Signalicon: ");
            function->appendCodeRaw(module->getName());
            function->appendCodeRaw("\r\n");
            function->appendCode(" * ");
            function->appendCodeRaw(def->getInfoText());
            function->appendCodeRaw("\r\n");
            function->appendCode(" ********************************************************/\r\n");
            {
                // The place holds only while the marker is built; the braces end it before the
                // calls are written.
                const ErrHandler::PlaceScope place(errHandler(), getOrigin());
                std::string marker;
                errHandler().appendMarker(marker);
                function->appendCodeRaw(marker);
            }
            for (const Function* method = group->getFirstFunction(); method; method = method->getNext()) {
                const int16_t kind = method->getKind();
                // In a module `M` a method `Step` gives `$M.Step();`. Methods of another typ or
                // kind get no call.
                if (method->typ == "SIGNAL" &&
                    (kind == Function::cFunction || kind == Function::activity || kind == Function::stateMachine)) {
                    function->appendCode("$");
                    function->appendCodeRaw(module->getName());
                    function->appendCodeRaw(".");
                    function->appendCodeRaw(method->name);
                    function->appendCodeRaw("();\r\n");
                }
            }
            for (const Surface* surface = module->getFirstSurface(); surface; surface = surface->getNext()) {
                if (surface->getType() == Surface::SIGNAL && surface->getTypText() == "SIGNAL") {
                    function->appendCode("$");
                    function->appendCodeRaw(module->getName());
                    function->appendCodeRaw(".executeSignal");
                    function->appendCodeRaw(surface->getName());
                    function->appendCodeRaw("();\r\n");
                }
            }
        }
    }
    // Runs in every case, even when there was no definition or no function to write to.
    VisObj::emitSignalFlow(code, text);
}

VisObj* VisSigIcon::findSigIcon(std::string_view name) {
    Modul* module = getModul();
    if (module) {
        // `M.a.b` splits at the first dot into the instance `M` and the element `a.b`; a name
        // without a dot gives an empty element. A matching instance is not enough: the module or
        // its definition must also know the element, otherwise the base class answers.
        const std::size_t dot = name.find('.');
        const std::string_view instance = name.substr(0, dot);
        const std::string element(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
        const ModulDef* def = module->getDefinition();
        if (instance == module->getName() &&
            (module->findElementRef(element) || (def && def->findElementDef(element)))) {
            return this;
        }
    }
    return VisObj::findSigIcon(name);
}
