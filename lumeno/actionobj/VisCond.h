#pragma once

// The conditions of a surface. IF (and PAGE) opens a bracket, ELSE turns it round, ENDIF (and
// PAGEEND) closes it; every object between them is shown only while the condition holds. On the
// PC the conditions are evaluated before each drawing of the surface; for the controller they are
// written into its surface tables, where the controller evaluates them itself.

#include "lumeno/surface/VisObj.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CodeWriter;
class Element;
class Modul;

// What a condition object keeps of its condition: the element's name, the operator with its
// constant, and the element bound to it. Shared by the bracket conditions and the action
// conditions.
struct ConditionData {
    // The name buffers of the controller's tables hold this many characters with the closing 0.
    static constexpr std::size_t nameSize = 150;

    // The name of the element, without "$" (VAR).
    std::string variableName;
    // The same name as the generation rewrites it.
    std::string targetName;
    // VAR as given, for the generation's access check.
    std::string variableText;
    // One operator character and its constant, e.g. "}10" for ">= 10".
    std::string condition;
    // Not owned; null while unbound or when the name is none of an element.
    Element* element = nullptr;
    // Whether the controller evaluates the condition at every update (UPDATE).
    int16_t updateFlag = 1;
    // 1 when the target name was a "~" reference expanded for the generation.
    int16_t tildeFlag = 0;
    // A two-character operator stood behind the start of the text: the check reports it.
    bool misplacedOperator = false;

    // VAR: a leading "$" is dropped; the name buffers keep at most 149 characters.
    void setName(std::string_view name);
    // BEDING: appends the printable characters of the text (and, after "§", any character from
    // 128 on, so selection texts keep their letters), then puts the one-character form of a
    // two-character operator at the start.
    void appendCondition(std::string_view text);

    // The operator; 0 for an empty condition.
    char op() const { return condition.empty() ? '\0' : condition[0]; }
    // The text after the operator.
    std::string_view afterOperator() const;
    // Whether the condition holds now: the element's value against the constant, or without an
    // element the simulation mode or the access level, compared as 32-bit floats.
    bool holds() const;

    // Reports the condition's faults that need no element: an operator not at the start (76) and
    // a constant that is no number (free text `faultText`, the constant in place of "%s"). With
    // `pcNamesAllowed` a condition on SIMMODE or PC_PWDLEVEL passes.
    void checkConstant(const char* faultText, bool pcNamesAllowed) const;
    // Binds the tested element as `modul` names it; message 3 under `origin` when there is none,
    // unless `pcNamesAllowed` and the name is a PC name or the condition tests SIMMODE.
    void bindElement(Modul& modul, const std::string& origin, bool pcNamesAllowed);
    // Gives the tested element the use `flags`.
    void flagElement(Modul* modul, uint16_t flags, const std::string& origin) const;
    // Reports the condition's faults against its bound element: an unknown operator (76), a key
    // assign (`keyMessage`) and a selection text the element does not know (77); a selection
    // text is replaced by its value.
    void checkAgainstElement(int keyMessage);

    // The values of the C line: the operator (a blank when there is none) and the constant in the
    // element's controller units.
    struct LineValues {
        char op;
        int32_t constant;
    };
    LineValues lineValues() const;
    // The number after the first ",": the update flag that the generation appended to an IF.
    int32_t flagAfterComma() const;
};

// The C text of an element reference as the writer's current module names it; "NULL" when it
// names none, the code to use instead then left in the writer's elemReferenceCode.
std::string conditionReference(CodeWriter& writer, std::string_view name, std::string_view context);

class VisCond : public VisObj {
public:
    enum Kind : int16_t { opening = 0, elseBranch = 1, closing = 2 };
    // The brackets that the generation of one module can hold open inside each other.
    static constexpr std::size_t maxBracketDepth = 98;
    // Longer target names do not fit the controller's tables.
    static constexpr std::size_t maxTargetName = 48;

    explicit VisCond(int16_t kind);
    // The name into both name buffers, the condition as given.
    VisCond(int16_t kind, std::string_view name, std::string_view condition);
    VisCond(const VisCond& source);

    // "VAR", "BEDING", "nummer" (a page: "=" and the page's number, named "page in surface"),
    // "UPDATE"; other names are ignored.
    void setAttr(std::string_view name, std::string_view value);

    void emitC(CodeWriter* writer) override;
    void emitCTable(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    void registerElementUse(Modul* modul) override;
    void checkCondNesting(int16_t& depth, int16_t& minimum) override;
    void check() override;
    void checkCondition() override;
    int16_t getType() const override { return VisType::Cond; }
    void checkSurfaceKind(Surface* surface) override;
    ConditionRole refreshCondition(Modul* modul) override;
    bool conditionHolds() const override { return data.holds(); }

    int16_t getKind() const { return kind_; }
    // Looks the element up again from `modul` by name, so that an indexed reference follows its
    // index elements; nothing without a module.
    void refreshElement(Modul* modul);

    ConditionData data;

private:
    // Brings the object into the writer's bracket stack before it emits: an IF opens a level,
    // ELSE and ENDIF take over the IF's condition and name. False when the stack is full.
    bool enterBrackets(CodeWriter& writer);
    // Registers the element's reference with the module's value function; answers the case.
    int registerReference(CodeWriter& writer, Modul& modul);

    int16_t kind_;
};
