#pragma once

// The twenty classes of actions that the model lists: each answers its type code, takes its DID
// under its own context word and clones itself with the rest of the chain. The reader makes them
// from their tags.

#include "lumeno/behaviour/Action.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// What the classes share: the type code, the DID under the class's context word, the clone.
template <class Self> class ActionKind : public Action {
public:
    int16_t getType() const override { return Self::typeCode; }
    std::unique_ptr<Action> clone() const override {
        auto copy = std::make_unique<Self>();
        copyBaseInto(*copy);
        return copy;
    }
    void setAttribute(std::string_view name, std::string_view value) override {
        if (name == "DID") {
            takeDid(Self::contextWord, value);
        }
    }
};

class ActionCFunc : public ActionKind<ActionCFunc> {
public:
    static constexpr int16_t typeCode = 1;
    static constexpr std::string_view contextWord = "CFUNC";
};

class ActionSet : public ActionKind<ActionSet> {
public:
    static constexpr int16_t typeCode = 2;
    static constexpr std::string_view contextWord = "SET";
};

class ActionOpen : public ActionKind<ActionOpen> {
public:
    static constexpr int16_t typeCode = 3;
    static constexpr std::string_view contextWord = "OPEN";
};

class ActionClose : public ActionKind<ActionClose> {
public:
    static constexpr int16_t typeCode = 4;
    static constexpr std::string_view contextWord = "CLOSE";
};

class ActionRes : public ActionKind<ActionRes> {
public:
    static constexpr int16_t typeCode = 5;
    static constexpr std::string_view contextWord = "RES";
};

class ActionInc : public ActionKind<ActionInc> {
public:
    static constexpr int16_t typeCode = 6;
    static constexpr std::string_view contextWord = "INC";
};

class ActionDec : public ActionKind<ActionDec> {
public:
    static constexpr int16_t typeCode = 7;
    static constexpr std::string_view contextWord = "DEC";
};

class ActionPut : public ActionKind<ActionPut> {
public:
    static constexpr int16_t typeCode = 8;
    static constexpr std::string_view contextWord = "PUT";
};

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

class ActionInv : public ActionKind<ActionInv> {
public:
    static constexpr int16_t typeCode = 11;
    static constexpr std::string_view contextWord = "INV";
};

class ActionEdit : public ActionKind<ActionEdit> {
public:
    static constexpr int16_t typeCode = 12;
    static constexpr std::string_view contextWord = "AEDIT";
};

class ActionAskOk : public ActionKind<ActionAskOk> {
public:
    static constexpr int16_t typeCode = 13;
    static constexpr std::string_view contextWord = "ASKOK";
};

class ActionGotoPage : public ActionKind<ActionGotoPage> {
public:
    static constexpr int16_t typeCode = 14;
    static constexpr std::string_view contextWord = "GOTOPAGE";
};

class ActionGotoSurface : public ActionKind<ActionGotoSurface> {
public:
    static constexpr int16_t typeCode = 15;
    static constexpr std::string_view contextWord = "GOTOSUR";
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

class ActionCallSurface : public ActionKind<ActionCallSurface> {
public:
    static constexpr int16_t typeCode = 18;
    static constexpr std::string_view contextWord = "CALLSURFACE";
};

class ActionReturn : public ActionKind<ActionReturn> {
public:
    static constexpr int16_t typeCode = 19;
    static constexpr std::string_view contextWord = "RETURN";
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

class ActionCopy : public ActionKind<ActionCopy> {
public:
    static constexpr int16_t typeCode = 21;
    static constexpr std::string_view contextWord = "COPY";
};

// A new action of the class that the model tag names; null for any other tag.
std::unique_ptr<Action> makeAction(std::string_view tag);
