#pragma once

// What the actions that name an element share: the check that the element's assign lets an action
// write it, and the emission of the reference as a case of the current module's value function,
// whose number the action's controller record carries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CodeWriter;
class Element;
class Modul;

// Whether an action may write an element of this assign type: neither a local, an evaluated, a
// process input or output, a counter nor a constant.
bool isActionWritableAssign(int16_t assignType);

// Checks that an action may write the element of `reference`: a "~" or "$~" reference searches the
// whole tree and only takes the controller's own data (message 115), any other is bound in
// `modul` like every link of the model (a plain name still missing waits for the rest of the
// model) and must not have an assign that the controller keeps to itself (message 110). Both
// under `context`. Without a module only tree references are checked.
void checkActionElemAssign(Modul* modul, std::string_view reference, std::string_view context);

// How an action's reference is emitted.
struct ActionElemRefRules {
    // The argument of message 89: the class that names an IN element in its own module.
    std::string_view className;
    // The current-value element's reserved name is no model element and is not reported missing.
    bool reservedNameExempt = true;
    // A missing element ends the emission: no value case and no record.
    bool endWhenMissing = false;
};

// The value case of `reference` in the writer's current module. A missing element is a fatal
// error of the run; a module that may not name `accessName` gets nothing (the action then writes
// no record); an IN element named without a path in its own module is reported. `reference` is
// expanded in place. Nothing without a current module.
std::optional<int16_t> emitActionElemRef(CodeWriter& writer, std::string& reference, std::string_view accessName,
                                         std::string_view context, const ActionElemRefRules& rules);

// What an action keeps of its reference's C text once it is computed: the text and the code of the
// module pointer and instance that resolving it left.
struct ExpandedElemRef {
    std::string text;
    int32_t code = 0;
};

// The same for an element bound before (null: missing); the C text is computed only while `kept`
// is empty and then kept there.
std::optional<int16_t> emitBoundElemRef(CodeWriter& writer, Element* element, std::string& reference,
                                        std::string_view accessName, std::string_view context,
                                        const ActionElemRefRules& rules, ExpandedElemRef& kept);
