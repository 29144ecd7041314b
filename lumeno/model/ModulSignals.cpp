// The function groups of a module definition, the signal functions made from its signal-flow
// surfaces, and the walks of the code export over the definitions' functions.

#include "lumeno/codegen/CommentText.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/TaskFunctionSet.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/surface/SignalCode.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view bannerStars = "********************************************************";
static_assert(bannerStars.size() == 56);

// The SIGNAL surfaces with objects of the definition's first registered instance, in list order.
std::vector<Surface*> signalSurfacesOf(const ModulDef& def) {
    std::vector<Surface*> surfaces;
    // getFirstInstance needs a text to be passed; its content isn't used here.
    std::string name;
    const Modul* instance = def.getFirstInstance(name);
    for (Surface* surface = instance ? instance->getFirstSurface() : nullptr; surface; surface = surface->getNext()) {
        if (surface->getType() == Surface::SIGNAL && surface->getFirstVisObj()) {
            surfaces.push_back(surface);
        }
    }
    return surfaces;
}

// Each pass starts every surface with a fresh context. What has to last from one pass to the next,
// such as the counter of the temporaries, is kept in the surface.
SignalCode passContext(ModulDef* def, Surface* surface) {
    SignalCode code;
    code.definition = def;
    code.surface = surface;
    return code;
}

// Every object of the surface, in chain order; the call may move objects of the chain, so the next
// one is taken only once the call is done. What each call writes into its text is added to the
// surface's code.
template <typename Call> void forEachObject(Surface& surface, Call call) {
    for (VisObj* object = surface.getFirstVisObj(); object; object = object->getNext()) {
        std::string text;
        call(*object, text);
        surface.appendCode(text);
    }
}

} // namespace

// Appends the group to the end of the chain, which then owns it; the returned pointer is for
// further work on the group. An owner that is already set stays, and a null group adds nothing.
FunctionList* ModulDef::addFunctionList(std::unique_ptr<FunctionList> group) {
    if (!group) {
        return nullptr;
    }
    FunctionList* added = group.get();
    if (!added->owner) {
        added->owner = this;
    }
    if (!functionLists_) {
        functionLists_ = std::move(group);
        return added;
    }
    FunctionList* last = functionLists_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(group));
    return added;
}

// Gives a group of functions, not a single function, and null when the definition has no groups at
// all.
FunctionList* ModulDef::getFirstCFunction() const {
    return functionLists_ ? functionLists_->findCGroup() : nullptr;
}

void ModulDef::emitSignalTempDecls() {
    // Each surface counts its temporaries from 1.
    for (ModulDef* def = this; def; def = def->getNext()) {
        for (Surface* surface : signalSurfacesOf(*def)) {
            SignalCode code = passContext(def, surface);
            forEachObject(*surface, [&](VisObj& object, std::string& text) { object.emitTempDecl(&code, text); });
            // Kept for emitSignalConnections, which would otherwise give out the same numbers
            // again within one function body.
            surface->signalTempCounter = code.tempCounter;
        }
    }
}

void ModulDef::emitSignalConnections() {
    // The temporaries of the outputs that inlined modules feed, numbered on from the first pass.
    for (ModulDef* def = this; def; def = def->getNext()) {
        for (Surface* surface : signalSurfacesOf(*def)) {
            SignalCode code = passContext(def, surface);
            // Goes on where the first pass stopped: a stored 4 continues at 4. A value below 1 is
            // raised to 1.
            code.tempCounter = surface->signalTempCounter < 1 ? int16_t{1} : surface->signalTempCounter;
            forEachObject(*surface,
                          [&](VisObj& object, std::string& text) { object.emitConnectionCode(&code, text, 0); });
            surface->signalTempCounter = code.tempCounter;
        }
    }
}

void ModulDef::emitSignalIconCode() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        for (Surface* surface : signalSurfacesOf(*def)) {
            SignalCode code = passContext(def, surface);
            // The objects get no text to write into, so this pass adds nothing to the code of the
            // surface it walks.
            forEachObject(*surface, [&](VisObj& object, std::string&) { object.emitSignalIconCode(&code); });
        }
    }
}

void ModulDef::createSignalFunctions() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        for (Surface* surface : signalSurfacesOf(*def)) {
            def->createSignalFunction(*surface);
        }
    }
}

// Covers this definition and those after it in the chain, so it has to be called on the first one
// to reach all. createSignalFunctions comes last because it copies the code that the passes before
// it gathered in the surfaces.
void ModulDef::emitSignalFunctions() {
    // A virtual module's icon takes the code that the virtual definition's functions queued, so
    // every definition ends one pass before any starts the next.
    emitSignalTempDecls();
    emitSignalConnections();
    emitSignalIconCode();
    createSignalFunctions();
}

// Turns one surface into a C function "executeSignal" plus the surface's name. The body is the
// code gathered in the surface, followed by the signal flow that starts at the first object. The
// surface must have an object.
void ModulDef::createSignalFunction(Surface& surface) {
    FunctionList* group = getFirstCFunction();
    if (!group) {
        auto made = std::make_unique<FunctionList>();
        made->lang = "C";
        group = addFunctionList(std::move(made));
    }
    VisObj* first = surface.getFirstVisObj();
    auto made = std::make_unique<Function>();
    made->setKind(Function::signalFunction);
    made->args = "(void)";
    made->desc = getNumberedText(6) + getName();
    made->name = "executeSignal" + surface.getName();
    made->ret = "void";
    made->typ = surface.getTypText();
    made->context = first->getOrigin();
    // The group owns the function from here on, and the rest is filled in through the returned
    // pointer.
    Function* function = group->addFunction(std::move(made));

    function->appendCodeRaw("\r\n{");
    {
        // The place applies to this block alone; the braces end it before the rest of the body is
        // written.
        const ErrHandler::PlaceScope place(errHandler(), first->getOrigin());
        markFunctionCode(errHandler(), *function);
    }
    function->appendCodeRaw("\r\n");
    // As this header isn't empty, writeFunctionTable keeps it and doesn't set one of its own. The
    // " * " passed to commentBlockText is the line start of the comment block, for an info text of
    // several lines.
    function->headerComment = "\r\n\r\n\r\n/" + std::string(bannerStars) + "\r\n * " +
                              " Signalfunction module: " + getName() + "\r\n *" + "\r\n * " +
                              commentBlockText(getInfoText(), " * ") + "\r\n " + std::string(bannerStars) + "/";
    function->setIndent(1);
    function->appendCode(surface.getCode());
    SignalCode code = passContext(this, &surface);
    // The signal flow is given the function itself to write into; whatever lands in `unused` is
    // dropped.
    code.function = function;
    std::string unused;
    first->emitSignalFlow(&code, unused);
    // The indent goes back to 0 before the closing brace, which belongs to the outermost level.
    function->setIndent(0);
    function->appendCode("}\r\n");
}

// --- Walks of the code export -----------------------------------------------------------------------

void ModulDef::collectFunctionTyps(TaskFunctionSet& tasks) {
    for (ModulDef* def = this; def; def = def->getNext()) {
        // The same test as in writeTaskCalls: the two must agree, or calls would be written for
        // definitions whose functions were never collected. A definition without a generated
        // instance takes no part.
        if (def->getFirstGeneratedInstance() && def->functionLists_) {
            def->functionLists_->collectTyps(tasks);
        }
    }
}

void ModulDef::writeTaskCalls(TaskFunctionSet& tasks) {
    for (ModulDef* def = this; def; def = def->getNext()) {
        if (def->getFirstGeneratedInstance() && def->functionLists_) {
            def->functionLists_->writeCallCode(tasks, *def);
        }
    }
}

// Unlike the two walks above, this one asks for no generated instance.
void ModulDef::writeFunctionDeclarations(std::string& file) const {
    for (const ModulDef* def = this; def; def = def->getNext()) {
        if (def->functionLists_) {
            def->functionLists_->writeDeclarations(file);
        }
    }
}

void ModulDef::assignFunctionCNames() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        for (FunctionList* group = def->functionLists_.get(); group; group = group->getNext()) {
            for (Function* f = group->getFirstFunction(); f; f = f->getNext()) {
                // An inherited function that isn't overridden has its body in a base, so its name
                // must carry that base's name: if "Pump" takes a function over from "Device", the
                // name starts with "CModulDevice_". writeFunctionTable chooses its prefix by the
                // same rule. When no base is found, the definition's own name is used.
                const ModulDef* holder = f->inherited && !f->overriding ? def->findDefiningBase(f->name) : nullptr;
                f->cName = f->makeCName((holder ? holder : def)->getName());
            }
        }
    }
}

void ModulDef::generateSequenceDiagrams() {
    std::vector<DeferredFatal> fatal;
    for (ModulDef* def = this; def; def = def->getNext()) {
        if (def->functionLists_) {
            def->functionLists_->generateSequenceDiagrams(fatal);
        }
    }
    // A broken reference ends the run, but only once every body is built: the log then shows all
    // of them.
    for (DeferredFatal& error : fatal) {
        reportFatalError(static_cast<int16_t>(ErrHandler::freeText), error.text, std::move(error.context), false);
    }
}

void ModulDef::clearFunctionMarks() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        def->functionMark = 0;
        if (def->functionLists_) {
            def->functionLists_->clearMarks();
        }
    }
}

// Looks at this definition alone, and one without functions counts as fully marked.
bool ModulDef::allFunctionsMarked() const {
    return !functionLists_ || functionLists_->allMarked();
}

// Takes the base's function groups over, matched by language. A language this definition lacks is
// copied as a whole group, so the base keeps its own; resolveFunctions then runs on copied and
// existing groups alike.
void ModulDef::mergeFunctions(ModulDef& base) {
    for (const FunctionList* group = base.functionLists_.get(); group; group = group->getNext()) {
        FunctionList* own = functionLists_ ? functionLists_->findByLang(group->lang) : nullptr;
        if (!own) {
            own = addFunctionList(std::make_unique<FunctionList>(*group));
        }
        own->derivationLevel = derivationDepth;
        own->resolveFunctions(*group, base);
    }
}

// Sets the flag in this definition and in all bases that can be reached, not just along the first
// base. writeFunctionTable writes a pointer member only for functions with the flag, so the
// marking must be done before the structures are written.
void ModulDef::markFunctionUsed(std::string_view name) {
    // A worklist: bases that lead back to each other must not recurse for ever.
    std::vector<ModulDef*> pending{this};
    std::vector<const ModulDef*> visited{this};
    while (!pending.empty()) {
        ModulDef* def = pending.back();
        pending.pop_back();
        for (FunctionList* group = def->functionLists_.get(); group; group = group->getNext()) {
            if (Function* f = group->getFirstFunction() ? group->getFirstFunction()->findByName(name) : nullptr) {
                f->needsFunctionPointer = true;
            }
        }
        for (ModulDef* base : def->bases) {
            if (base && std::find(visited.begin(), visited.end(), base) == visited.end()) {
                // Noted when queued, not when handled, so a base reached over two derivations is
                // queued once.
                visited.push_back(base);
                pending.push_back(base);
            }
        }
    }
}

// The nearest base along the first-base chain that holds the function as its own, not as an
// inherited one. This definition itself isn't searched, and null tells the caller to stay with it.
ModulDef* ModulDef::findDefiningBase(std::string_view functionName) const {
    std::vector<const ModulDef*> seen{this};
    for (ModulDef* base = getBaseDef(); base; base = base->getBaseDef()) {
        // A chain that leads back to a definition already seen ends the search without a result.
        if (std::find(seen.begin(), seen.end(), base) != seen.end()) {
            break;
        }
        seen.push_back(base);
        for (const FunctionList* group = base->functionLists_.get(); group; group = group->getNext()) {
            for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
                if (f->name == functionName && !f->inherited) {
                    return base;
                }
            }
        }
    }
    return nullptr;
}

void ModulDef::registerCodeUses(Modul& module) const {
    if (functionLists_) {
        functionLists_->registerCodeUses(module);
    }
}
