/*
 * Turns a model tag into a new action object: makeAction searches a fixed table of tag and factory
 * pairs and calls the factory that stands beside the tag. The object comes back with its default
 * values, so attributes, surface and successor are still to be set.
 */
#include "lumeno/behaviour/ActionClasses.h"

#include <array>
#include <utility>

namespace {

using ActionMaker = std::unique_ptr<Action> (*)();

template <class Kind> std::unique_ptr<Action> makeKind() {
    return std::make_unique<Kind>();
}

// The size is written out: adding an entry needs a higher count, and a count above the entries
// would leave a null maker under an empty tag.
const std::array<std::pair<std::string_view, ActionMaker>, 20> actionTags = {{
    {"SET", &makeKind<ActionSet>},
    {"RES", &makeKind<ActionRes>},
    {"INV", &makeKind<ActionInv>},
    {"INC", &makeKind<ActionInc>},
    {"DEC", &makeKind<ActionDec>},
    {"PUT", &makeKind<ActionPut>},
    {"PASSWORD", &makeKind<ActionPassword>},
    {"PSWD_CLR", &makeKind<ActionPassword_Clear>},
    {"OPEN", &makeKind<ActionOpen>},
    {"CLOSE", &makeKind<ActionClose>},
    {"GOTOPAGE", &makeKind<ActionGotoPage>},
    {"GOTOSURFACE", &makeKind<ActionGotoSurface>},
    {"CALLSURFACE", &makeKind<ActionCallSurface>},
    {"RETURN", &makeKind<ActionReturn>},
    {"ASKOK", &makeKind<ActionAskOk>},
    {"CFUNC", &makeKind<ActionCFunc>},
    {"ACN_PROC", &makeKind<ActionACN_PROC>},
    {"USERFUNC", &makeKind<ActionUserFunc>},
    {"AEDIT", &makeKind<ActionEdit>},
    {"COPY", &makeKind<ActionCopy>},
}};

} // namespace

std::unique_ptr<Action> makeAction(std::string_view tag) {
    for (const auto& [name, maker] : actionTags) {
        if (name == tag) {
            return maker();
        }
    }
    return nullptr;
}
