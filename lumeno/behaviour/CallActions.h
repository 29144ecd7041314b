#pragma once

// The actions that ask the user (PASSWORD, PSWD_CLR, ASKOK) and those that call functions: the
// controller's C functions (CFUNC), the numbered user functions (USERFUNC) and module procedures
// (ACN_PROC).

#include "lumeno/behaviour/ActionKind.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The controller's display asks for the password of an access level; the PC asks nothing.
class ActionPassword : public ActionKind<ActionPassword> {
public:
    static constexpr int16_t typeCode = 9;
    static constexpr std::string_view contextWord = "PASSWORD";

    // "Level" and "NumJump" as decimal numbers; "DID" as in every action.
    void setAttribute(std::string_view name, std::string_view value) override;
    void writeTargetData(CodeWriter* writer) override;

    int16_t accessLevel = 0;
    // Passed to the controller as it stands.
    int16_t numJump = 0;
};

// Drops the operator's access level.
class ActionPassword_Clear : public ActionKind<ActionPassword_Clear> {
public:
    static constexpr int16_t typeCode = 10;
    static constexpr std::string_view contextWord = "PASSWORD_CLEAR";

    void writeTargetData(CodeWriter* writer) override;
    // Tells the operator, drops the level to 0 wherever it is held, then runs the rest of the chain.
    void execute(Modul* modul) override;
};

// The controller's display asks for a confirmation that `paramText` describes; the PC only tells
// the operator and goes on.
class ActionAskOk : public ActionKind<ActionAskOk> {
public:
    static constexpr int16_t typeCode = 13;
    static constexpr std::string_view contextWord = "ASKOK";
    // The controller's buffer holds no more.
    static constexpr std::size_t longestParamText = 149;

    // "DISTANCE" and "TYPE", joined into `paramText` as "<distance>,<type>" whichever comes first;
    // "DID" as in every action.
    void setAttribute(std::string_view name, std::string_view value) override;
    void writeTargetData(CodeWriter* writer) override;
    void execute(Modul* modul) override;

    // DISTANCE and a comma with DISTANCE alone, TYPE alone with TYPE alone.
    std::string paramText = "0,0";

private:
    std::string distance_;
    std::string type_;
    bool distanceSeen_ = false;
    bool typeSeen_ = false;
};

class ActionCFunc : public ActionKind<ActionCFunc> {
public:
    static constexpr int16_t typeCode = 1;
    static constexpr std::string_view contextWord = "CFUNC";

    // "FuncNr" as a decimal number; "DID" as in every action.
    void setAttribute(std::string_view name, std::string_view value) override;
    // The diagnosis and calibration functions need their options among the system code's defines.
    void check(Modul* modul) override;
    void writeTargetData(CodeWriter* writer) override;

    int16_t funcNr = 0;
};

class ActionUserFunc : public ActionKind<ActionUserFunc> {
public:
    static constexpr int16_t typeCode = 17;
    static constexpr std::string_view contextWord = "USERFUNC";
    // The private messages of a view that switch its focus frame on and off.
    static constexpr uint32_t focusOnMessage = 0x11113;
    static constexpr uint32_t focusOffMessage = 0x11114;

    // "FuncNr" is kept as written; "DID" as in every action.
    void setAttribute(std::string_view name, std::string_view value) override;
    // The number text read as a decimal integer; 0 when it starts with no number.
    int32_t functionNumber() const;
    // A number text without any digit or sign is reported.
    void check(Modul* modul) override;
    void writeTargetData(CodeWriter* writer) override;
    // By the number modulo 256: 1 to 5 ask the main program for that mode, 6 and 7 switch the focus
    // frame of the module's view of this surface on and off, 100 to 255 run that controller
    // function over the current connection; the others do nothing here. The rest of the chain runs
    // in every case.
    void execute(Modul* modul) override;

    std::string funcNrText = "0";
};

// Its attributes come as UTF-16 texts: the procedure's name and description keep characters that
// the narrow code page lacks.
class ActionACN_PROC : public ActionKind<ActionACN_PROC> {
public:
    static constexpr int16_t typeCode = 20;
    static constexpr std::string_view contextWord = "ACN_PROC";

    // "Proc" and "DID" are narrowed to the code page, "Desc" stays UTF-16.
    void setAttributeW(std::string_view name, std::u16string_view value) override;
    // The reader hands this class wide texts only; a narrow DID is kept without a model place.
    void setAttribute(std::string_view name, std::string_view value) override { Action::setAttribute(name, value); }
    // A blank before the call's opening bracket is reported.
    void check(Modul* modul) override;
    // Adds the call to the writer's doACNPROC function (or finds it there) and writes the record
    // with its case number. The element references among the arguments are expanded in `procText`.
    void writeTargetData(CodeWriter* writer) override;

    // The call as the model writes it, e.g. "go($Speed)".
    std::string procText;
    // The call's case in doACNPROC.
    int16_t procNr = 0;
    std::u16string descText;

private:
    void expandArguments(Modul& modul);
    void checkSubnode(Modul& modul) const;
    // The call text that the case returns; false when it is not to be written.
    bool buildCall(Modul* modul, CodeWriter& writer, std::string& call) const;
    bool pathCall(Modul& modul, std::string& call) const;
};
