#include "lumeno/behaviour/CallActions.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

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
