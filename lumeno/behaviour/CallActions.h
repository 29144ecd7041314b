#pragma once

// The actions that ask the user (PASSWORD, PSWD_CLR, ASKOK) and those that call functions: the
// controller's C functions (CFUNC), the numbered user functions (USERFUNC) and module procedures
// (ACN_PROC).

#include "lumeno/behaviour/ActionKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ActionPassword : public ActionKind<ActionPassword> {
public:
    static constexpr int16_t typeCode = 9;
    static constexpr std::string_view contextWord = "PASSWORD";
};

class ActionPassword_Clear : public ActionKind<ActionPassword_Clear> {
public:
    static constexpr int16_t typeCode = 10;
    static constexpr std::string_view contextWord = "PASSWORD_CLEAR";
};

class ActionAskOk : public ActionKind<ActionAskOk> {
public:
    static constexpr int16_t typeCode = 13;
    static constexpr std::string_view contextWord = "ASKOK";
};

class ActionCFunc : public ActionKind<ActionCFunc> {
public:
    static constexpr int16_t typeCode = 1;
    static constexpr std::string_view contextWord = "CFUNC";
};

class ActionUserFunc : public ActionKind<ActionUserFunc> {
public:
    static constexpr int16_t typeCode = 17;
    static constexpr std::string_view contextWord = "USERFUNC";

    std::unique_ptr<Action> clone() const override;
    // "FuncNr" is kept as written; "DID" as in every action.
    void setAttribute(std::string_view name, std::string_view value) override;
    // The number text read as a decimal integer; 0 when it starts with no number.
    int32_t functionNumber() const;

    std::string funcNrText = "0";
};

// Its attributes come as UTF-16 texts: the procedure's name and description keep characters that
// the narrow code page lacks.
class ActionACN_PROC : public ActionKind<ActionACN_PROC> {
public:
    static constexpr int16_t typeCode = 20;
    static constexpr std::string_view contextWord = "ACN_PROC";
    void setAttributeW(std::string_view name, std::u16string_view value) override;
    // The reader hands this class wide texts only; a narrow DID is kept without a model place.
    void setAttribute(std::string_view name, std::string_view value) override { Action::setAttribute(name, value); }
};
