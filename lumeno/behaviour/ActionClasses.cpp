#include "lumeno/behaviour/ActionClasses.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <array>
#include <utility>

void ActionACN_PROC::setAttributeW(std::string_view name, std::u16string_view value) {
    if (name == "DID") {
        takeDid(contextWord, platform::utf16ToWindows1252(value));
    }
}

std::unique_ptr<Action> ActionUserFunc::clone() const {
    auto copy = std::make_unique<ActionUserFunc>();
    copyBaseInto(*copy);
    copy->funcNrText = funcNrText;
    return copy;
}

void ActionUserFunc::setAttribute(std::string_view name, std::string_view value) {
    if (name == "FuncNr") {
        funcNrText = value;
    } else {
        ActionKind::setAttribute(name, value);
    }
}

int32_t ActionUserFunc::functionNumber() const {
    return platform::atoiC(funcNrText);
}

namespace {

using ActionMaker = std::unique_ptr<Action> (*)();

template <class Kind> std::unique_ptr<Action> makeKind() {
    return std::make_unique<Kind>();
}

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
