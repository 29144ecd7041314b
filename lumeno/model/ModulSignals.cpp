// The function groups of a module definition and the signal functions made from its signal-flow
// surfaces.

#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/SignalCode.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view bannerStars = "********************************************************";
static_assert(bannerStars.size() == 56);

// The SIGNAL surfaces with objects of the definition's first registered instance, in list order.
std::vector<Surface*> signalSurfacesOf(const ModulDef& def) {
    std::vector<Surface*> surfaces;
    std::string name;
    const Modul* instance = def.getFirstInstance(name);
    for (Surface* surface = instance ? instance->getFirstSurface() : nullptr; surface; surface = surface->getNext()) {
        if (surface->getType() == Surface::SIGNAL && surface->getFirstVisObj()) {
            surfaces.push_back(surface);
        }
    }
    return surfaces;
}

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

FunctionList* ModulDef::addFunctionList(std::unique_ptr<FunctionList> group) {
    if (!group) {
        return nullptr;
    }
    FunctionList* added = group.get();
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

FunctionList* ModulDef::getFirstCFunction() const {
    return functionLists_ ? functionLists_->findCGroup() : nullptr;
}

void ModulDef::emitSignalFunctions() {
    const std::vector<Surface*> surfaces = signalSurfacesOf(*this);

    // Temporaries between inlined modules; each surface counts its temporaries from 1.
    for (Surface* surface : surfaces) {
        SignalCode code = passContext(this, surface);
        forEachObject(*surface, [&](VisObj& object, std::string& text) { object.emitTempDecl(&code, text); });
        surface->signalTempCounter = code.tempCounter;
    }

    // Temporaries of the outputs that inlined modules feed, numbered on from the first pass.
    for (Surface* surface : surfaces) {
        SignalCode code = passContext(this, surface);
        code.tempCounter = surface->signalTempCounter < 1 ? int16_t{1} : surface->signalTempCounter;
        forEachObject(*surface, [&](VisObj& object, std::string& text) { object.emitConnectionCode(&code, text, 0); });
        surface->signalTempCounter = code.tempCounter;
    }

    // The inlined code of the virtual sub-modules.
    for (Surface* surface : surfaces) {
        SignalCode code = passContext(this, surface);
        forEachObject(*surface, [&](VisObj& object, std::string&) { object.emitSignalIconCode(&code); });
    }

    // The functions themselves.
    for (Surface* surface : surfaces) {
        FunctionList* group = getFirstCFunction();
        if (!group) {
            auto made = std::make_unique<FunctionList>();
            made->lang = "C";
            group = addFunctionList(std::move(made));
        }
        VisObj* first = surface->getFirstVisObj();
        auto made = std::make_unique<Function>();
        made->setKind(Function::signalFunction);
        made->args = "(void)";
        made->desc = getNumberedText(6) + getName();
        made->name = "executeSignal" + surface->getName();
        made->ret = "void";
        made->typ = surface->getTypText();
        made->context = first->getOrigin();
        Function* function = group->addFunction(std::move(made));

        function->appendCodeRaw("\r\n{");
        {
            const ErrHandler::PlaceScope place(errHandler(), first->getOrigin());
            std::string marker;
            errHandler().appendMarker(marker);
            function->appendCodeRaw(marker);
        }
        function->appendCodeRaw("\r\n");
        function->headerComment = "\r\n\r\n\r\n/" + std::string(bannerStars) + "\r\n * " +
                                  " Signalfunction module: " + getName() + "\r\n *" + "\r\n * " + getInfoText() +
                                  "\r\n " + std::string(bannerStars) + "/";
        function->setIndent(1);
        function->appendCode(surface->getCode());
        SignalCode code = passContext(this, surface);
        code.function = function;
        std::string unused;
        first->emitSignalFlow(&code, unused);
        function->setIndent(0);
        function->appendCode("}\r\n");
    }
}
