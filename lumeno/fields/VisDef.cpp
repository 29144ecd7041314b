/*
 * Supplies the do-nothing defaults that element-field definitions override, and keeps the run's
 * definitions in one chain. Two vectors own the definitions, while the raw next pointers join them
 * for walking: built-in ones first, then the model's. Lookup by name and the name check both
 * follow that chain, so the pointers must be kept in step with the vectors.
 */
#include "lumeno/fields/VisDef.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/fields/VisNumDefs.h"

namespace {

constexpr int messageMissingName = 36;
constexpr int messageInvalidNameChars = 38;

} // namespace

// --- The definitions' base operations ---------------------------------------------------------------

void VisDef::checkAll() {
    // Along the list in a loop: a model may declare many definitions.
    ErrHandler& handler = errHandler();
    for (const VisDef* definition = this; definition; definition = definition->next) {
        if (definition->name.empty()) {
            handler.sendMessage("VisDef", definition->origin, messageMissingName);
        }
        if (hasInvalidNameChar(definition->name, "")) {
            handler.sendMessage("VisDef", definition->origin, messageInvalidNameChars);
        }
    }
}

platform::Rect VisElemDef::getRect(const ViewState&, VisElem*) {
    return {};
}

void VisElemDef::drawStatic(const DrawContext&, VisElem*, int) {}

void VisElemDef::drawValue(const DrawContext&, VisElem*, int) {}

std::optional<platform::Rect> VisElemDef::bareValueArea(const DrawContext&, VisElem&) {
    return std::nullopt;
}

int32_t VisElemDef::emitC(CodeWriter*) {
    return 0;
}

void VisElemDef::emitJava(JavaExport*, VisElem*) {}

int VisElemDef::getKind() {
    return 0;
}

void VisElemDef::checkElemField(VisElem*) {}

void VisElemDef::onClick(const ViewState&, VisElem*, int32_t, int32_t, int, int32_t) {}

// --- The list ----------------------------------------------------------------------------------------

VisDefList::VisDefList() = default;

VisDefList::~VisDefList() {
    releaseModelDefinitions();
    // The built-in ones go in the reverse order of their making.
    while (!builtIns_.empty()) {
        // Popping one by one fixes the order, which the vector's own destructor leaves
        // unspecified.
        builtIns_.pop_back();
    }
}

VisDef* VisDefList::head() const {
    // Model definitions are reachable only through the last built-in one, so without built-ins the
    // walk finds nothing.
    return builtIns_.empty() ? nullptr : builtIns_.front().get();
}

void VisDefList::link(std::unique_ptr<VisDef> definition) {
    // The tail is looked up before the push, while back() is still the predecessor. Built-ins must
    // all come before the first model definition, because a release cuts the chain behind the last
    // built-in.
    VisDef* last = !modelDefinitions_.empty() ? modelDefinitions_.back().get()
                   : !builtIns_.empty()       ? builtIns_.back().get()
                                              : nullptr;
    if (last) {
        last->next = definition.get();
    }
    (definition->ownedByList != 0 ? modelDefinitions_ : builtIns_).push_back(std::move(definition));
}

void VisDefList::releaseModelDefinitions() {
    if (!builtIns_.empty()) {
        // With built-ins A, B and model definition M, B pointed to M; cleared first, it never
        // dangles.
        builtIns_.back()->next = nullptr;
    }
    while (!modelDefinitions_.empty()) {
        modelDefinitions_.pop_back();
    }
}

VisDefList& visDefList() {
    return RunBinding<VisDefList>::current();
}

VisDef* findVisDef(std::string_view name) {
    const std::string searched = visDefSearchName(name, customFontNames());
    for (VisDef* definition = visDefList().head(); definition; definition = definition->next) {
        // The first match wins, so a built-in hides a model definition of the same name.
        if (definition->name == searched) {
            return definition;
        }
    }
    return nullptr;
}
