#pragma once

// The actions that change element values on the PC and on the controller: SET, RES, INC, DEC,
// INV and PUT, the element editor AEDIT and COPY.
//
// On the PC each acts on the element of the module instance whose object was operated. For the
// controller each registers its element's C access text as a case of the module's value function
// and writes a record that names the case, so that the display run-time performs the same change.

#include "lumeno/behaviour/ActionElemRef.h"
#include "lumeno/behaviour/ActionKind.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Element;

// An action that names one element by its ID attribute. `elemRef` is the working copy that the
// design compilation rewrites in place (a "$" prefix dropped, a "$" index replaced); `idText`
// keeps the attribute as read, from which each compilation starts again. The record names the
// element's value case, emitted by the class's `elemRefRules`.
template <class Self> class ElemRefAction : public ActionKind<Self> {
public:
    void writeTargetData(CodeWriter* writer) override;
    void registerElemRefs(CodeWriter* writer) override;
    void setAttribute(std::string_view name, std::string_view value) override {
        if (name == "ID") {
            elemRef_ = value;
            idText_ = value;
        } else {
            ActionKind<Self>::setAttribute(name, value);
        }
    }

    const std::string& getElemRef() const { return elemRef_; }
    const std::string& getIdText() const { return idText_; }

protected:
    std::string elemRef_;
    std::string idText_;
};

// SET, RES, INC, DEC and INV: one layout, told apart by what they do to the element.
template <class Self> class ValueChangeAction : public ElemRefAction<Self> {
public:
    void flagElemRefs(Modul* modul) override;
    void check(Modul* modul) override;
    void execute(Modul* modul) override;
};

class ActionSet : public ValueChangeAction<ActionSet> {
public:
    static constexpr int16_t typeCode = 2;
    static constexpr std::string_view contextWord = "SET";
    static constexpr ActionElemRefRules elemRefRules{"ActionSet"};
    static void change(Element& element);
};

class ActionRes : public ValueChangeAction<ActionRes> {
public:
    static constexpr int16_t typeCode = 5;
    static constexpr std::string_view contextWord = "RES";
    static constexpr ActionElemRefRules elemRefRules{"ActionRes"};
    static void change(Element& element);
};

class ActionInc : public ValueChangeAction<ActionInc> {
public:
    static constexpr int16_t typeCode = 6;
    static constexpr std::string_view contextWord = "INC";
    static constexpr ActionElemRefRules elemRefRules{"ActionInc"};
    static void change(Element& element);
};

// Counts down to 0 and no further.
class ActionDec : public ValueChangeAction<ActionDec> {
public:
    static constexpr int16_t typeCode = 7;
    static constexpr std::string_view contextWord = "DEC";
    static constexpr ActionElemRefRules elemRefRules{"ActionDec"};
    static void change(Element& element);
};

// 0 becomes 1, anything else 0.
class ActionInv : public ValueChangeAction<ActionInv> {
public:
    static constexpr int16_t typeCode = 11;
    static constexpr std::string_view contextWord = "INV";
    static constexpr ActionElemRefRules elemRefRules{"ActionInv"};
    static void change(Element& element);
};

// Writes the fixed value of its Wert attribute. The value is read for the element's kind when the
// model is checked; the element and the C text of the reference are kept once found.
class ActionPut : public ActionKind<ActionPut> {
public:
    static constexpr int16_t typeCode = 8;
    static constexpr std::string_view contextWord = "PUT";

    void setAttribute(std::string_view name, std::string_view value) override;
    void flagElemRefs(Modul* modul) override;
    void check(Modul* modul) override;
    void execute(Modul* modul) override;
    void writeTargetData(CodeWriter* writer) override;
    void registerElemRefs(CodeWriter* writer) override;

    const std::string& getElemRef() const { return elemRef_; }
    const std::string& getValueText() const { return valueText_; }
    int32_t getValue() const { return value_; }
    Element* getElement() const { return element_; }
    const std::string& getExpandedRef() const { return expandedRef_.text; }

private:
    std::optional<int16_t> emitValueCase(CodeWriter* writer);
    // The value text read for the element's kind.
    void readValue(Element& element);

    std::string elemRef_;
    std::string valueText_;
    int32_t value_ = 0;
    // The instance's element; not owned.
    Element* element_ = nullptr;
    ExpandedElemRef expandedRef_;
};

// Marks the element that a controller display lets the operator edit. It does nothing on the PC;
// for the controller it gives the room that the element's selection texts need in the edit buffer.
class ActionEdit : public ElemRefAction<ActionEdit> {
public:
    static constexpr int16_t typeCode = 12;
    static constexpr std::string_view contextWord = "AEDIT";

    // The controller's editor needs the element; without it there is nothing to edit.
    static constexpr ActionElemRefRules elemRefRules{"ActionEdit", false, true};

    // The edited element's reference as it stands; the rest of the chain is not asked.
    std::string getEditElemName(Modul* modul) override;
    void flagElemRefs(Modul* modul) override;
    void check(Modul* modul) override;
    int16_t getEditBufferSize(Modul* modul) override;
};

// Copies the value of the Src element into the Dst element.
class ActionCopy : public ActionKind<ActionCopy> {
public:
    static constexpr int16_t typeCode = 21;
    static constexpr std::string_view contextWord = "COPY";

    void setAttribute(std::string_view name, std::string_view value) override;
    void flagElemRefs(Modul* modul) override;
    void check(Modul* modul) override;
    void execute(Modul* modul) override;
    void writeTargetData(CodeWriter* writer) override;

    const std::string& getSrcRef() const { return srcRef_; }
    const std::string& getDstRef() const { return dstRef_; }
    const std::string& getSrcText() const { return srcText_; }
    const std::string& getDstText() const { return dstText_; }

private:
    std::string srcRef_;
    std::string dstRef_;
    std::string dstText_;
    std::string srcText_;
};
