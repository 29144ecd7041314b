/*
 * Lets actions name model elements, in two separate jobs. checkActionElemAssign judges whether the
 * element's assign type lets an action write it and reports through messages alone. The emit
 * functions turn the reference into C text, add it to the current module as a value case and
 * return the case number, or an empty optional when there is none to use. emitActionElemRef looks
 * the element up by its reference first; emitBoundElemRef does the rest for both kinds of caller.
 */
#include "lumeno/behaviour/ActionElemRef.h"

#include "lumeno/behaviour/ElemReference.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/QLActElement.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"

namespace {

constexpr int fatalElementNotFound = 3;
constexpr int messageInEditedInOwnModule = 89;
constexpr int messageAssignNotWritable = 110;
constexpr int messageTildeAssign = 115;
constexpr int16_t linkUsage = 4;
constexpr int16_t inputAssign = 18;

// The data that the controller keeps in its own tree-wide structures: parameters, flags, system,
// IN, OUT, IO and the real-time clock.
bool isTreeDataAssign(int16_t type) {
    return type == 1 || (type >= 16 && type <= 20) || type == 31;
}

// The mark counts in the first or second place, whatever stands before it, so both "~Speed" and
// "$~Speed" are tree references.
bool isTreeReference(std::string_view reference) {
    return (!reference.empty() && reference[0] == '~') || (reference.size() > 1 && reference[1] == '~');
}

} // namespace

bool isActionWritableAssign(int16_t assignType) {
    switch (assignType) {
    case 0:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 25:
        return false;
    default:
        return true;
    }
}

void checkActionElemAssign(Modul* modul, std::string_view reference, std::string_view context) {
    checkElemRefLength(reference, context);
    if (!modul) {
        return;
    }
    if (isTreeReference(reference)) {
        // The search takes the name after the first tilde: "$~Speed" looks for "Speed". An element
        // that is not found gives no message here.
        Element* element = modul->getRoot()->findElementDeep(reference.substr(reference.find('~') + 1));
        if (element && element->getAssign() && !isTreeDataAssign(element->getAssignType())) {
            errHandler().sendMessage("VisCond", context, messageTildeAssign);
        }
        return;
    }
    Element* element = nullptr;
    // The slot is this call's own: a link still waiting must not write into it later.
    modul->resolveElementLink(reference, context, linkUsage, &element, 0, false);
    // A link that is still waiting leaves the pointer null, and the assign is then not judged.
    if (element && element->getAssign() && !isActionWritableAssign(element->getAssignType())) {
        errHandler().sendMessage("Action", context, messageAssignNotWritable);
    }
}

std::optional<int16_t> emitBoundElemRef(CodeWriter& writer, Element* element, std::string& reference,
                                        std::string_view accessName, std::string_view context,
                                        const ActionElemRefRules& rules, ExpandedElemRef& kept) {
    Modul* current = writer.getCurrentModul();
    if (!current) {
        return std::nullopt;
    }
    if (!element) {
        if (!rules.reservedNameExempt || !isQLActElement(reference)) {
            reportFatalError(fatalElementNotFound, reference, std::string(context), false);
        }
        // Without this rule a missing element does not stop the emission: the reference is still
        // expanded and can get a case. The access test below applies to found elements alone.
        if (rules.endWhenMissing) {
            return std::nullopt;
        }
    } else {
        if (!current->isElemAccessible(accessName)) {
            return std::nullopt;
        }
        if (reference.find_first_of("._") == std::string::npos && element->getAssignType() == inputAssign) {
            errHandler().sendMessage(rules.className, context, messageInEditedInOwnModule);
        }
    }
    // The code must be read straight after the expansion, because it is built from the pointer
    // number and instance index that the expansion leaves in the writer.
    if (kept.text.empty()) {
        kept.text = expandElemReference(writer, reference, context);
        kept.code = writer.elemPointerNumber + writer.elemInstanceIndex;
    }
    writer.replaceNullElemRef(kept.text);
    // Zero is a valid answer without a value case, unlike the empty optional, which tells the
    // caller to write no record.
    if (kept.text.empty()) {
        return int16_t{0};
    }
    return static_cast<int16_t>(current->addValueCase(kept.text, kept.code));
}

std::optional<int16_t> emitActionElemRef(CodeWriter& writer, std::string& reference, std::string_view accessName,
                                         std::string_view context, const ActionElemRefRules& rules) {
    Modul* current = writer.getCurrentModul();
    if (!current) {
        return std::nullopt;
    }
    ExpandedElemRef expanded;
    return emitBoundElemRef(writer, current->findElementRef(reference), reference, accessName, context, rules,
                            expanded);
}
