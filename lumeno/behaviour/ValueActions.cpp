/*
 * Carries out the actions that change, edit or copy element values, on the PC when they execute
 * and on the controller through records. ElemRefAction writes the record of an action that names
 * one element; ValueChangeAction adds checking and execution and leaves the arithmetic to the
 * change function of the derived action. PUT and COPY do the same work with fields of their own.
 * Execution looks its elements up afresh by reference, while PUT also keeps an element for
 * writing. PUT needs check to run first, as that turns its value text into the number that execute
 * and the record use.
 */
#include "lumeno/behaviour/ValueActions.h"

#include "lumeno/behaviour/ElemReference.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/QLActElement.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr uint16_t usedByAction = 2;
constexpr int binaryElementType = 2;
// Used, edited on the controller, and the selection texts and the input mask generated.
constexpr uint16_t usedByEditor = 0x703;
constexpr int16_t linkUsage = 4;
constexpr int messageUnknownSelection = 77;
constexpr int messageAssignNotWritable = 110;
constexpr int messageCopyNotOnController = 144;
constexpr int numericElement = 1;
constexpr int binaryElement = 2;
constexpr int stringElement = 3;
constexpr int16_t forcedFloat = 6;
constexpr int16_t forcedDouble = 7;

// The integer part of a value; values beyond 32 bits (the no-value mark among them) end at its
// limits rather than in an undefined conversion.
int32_t truncatedValue(double value) {
    // NaN has to be caught first: clamp does not bring it into range, and converting it to an
    // integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are exact as doubles, so the conversion below stays in range: 3e9 becomes
    // 2147483647 and -2.7 becomes -2.
    const double clamped = std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(clamped);
}

bool isReservedOnController(const Action& action, const std::string& reference) {
    // Without a surface, or on a surface of another type, the name counts as an ordinary
    // reference.
    const Surface* surface = action.getSurface();
    return surface && surface->getType() == Surface::SURFACE_CTR && isQLActElement(reference);
}

// The element of `reference` in `modul` as the operator sees it now; run-time message 10023 names
// the reference when there is none.
Element* runtimeElement(Modul* modul, const std::string& reference) {
    Modul* owner = nullptr;
    // A missing module is treated like a missing element: null and the message, with an empty
    // module name. Callers test the result and need no message of their own.
    Element* element = modul ? modul->findElementRefAtRuntime(reference, &owner) : nullptr;
    if (!element) {
        reportMessage10023(modul ? modul->getName() : std::string(), reference);
    }
    return element;
}

void flagReference(Modul* modul, const std::string& reference, uint16_t flags, const std::string& context) {
    if (modul) {
        modul->flagElementsInText(reference, flags, context);
    }
}

// A binary element's selection is its value from then on, as sent (wrapped past either end): it
// is shown so, not counted once more. Other kinds ignore the selection and count on the PC.
bool selectionIsTheValue(Element& element) {
    return element.getElemType() == binaryElementType;
}

} // namespace

// --- Every action that names one element --------------------------------------------------------

template <class Self> void ElemRefAction<Self>::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    // Starts again from the text as written, since expansion can rewrite a reference; a second
    // write would otherwise work on the result of the first.
    elemRef_ = idText_;
    const std::optional<int16_t> valueCase =
        emitActionElemRef(*writer, elemRef_, idText_, this->getContext(), Self::elemRefRules);
    // Without a value case there is no record, and beginRecord must not be reached.
    if (!valueCase) {
        return;
    }
    TargetRecord record = this->beginRecord(writer, 6, 8);
    record.putShort(record.at(4, 6), *valueCase);
    Action::writeRecord(writer, record);
}

template <class Self> void ElemRefAction<Self>::registerElemRefs(CodeWriter* writer) {
    Action::registerElemRefs(writer);
    // The same call as in writeTargetData with its result dropped: the reference goes through the
    // same rules, but no record is begun.
    emitActionElemRef(*writer, elemRef_, idText_, this->getContext(), Self::elemRefRules);
}

// The method bodies stand in this source file, so an action built on ElemRefAction needs a line
// here to link. It also has to provide elemRefRules.
template class ElemRefAction<ActionSet>;
template class ElemRefAction<ActionRes>;
template class ElemRefAction<ActionInc>;
template class ElemRefAction<ActionDec>;
template class ElemRefAction<ActionInv>;
template class ElemRefAction<ActionEdit>;

// --- SET, RES, INC, DEC, INV ---------------------------------------------------------------------

template <class Self> void ValueChangeAction<Self>::flagElemRefs(Modul* modul) {
    flagReference(modul, this->elemRef_, usedByAction, this->getContext());
    Action::flagElemRefs(modul);
}

template <class Self> void ValueChangeAction<Self>::check(Modul* modul) {
    // On a controller surface the reserved name has no model element behind it, so there is no
    // assignment to check.
    if (!isReservedOnController(*this, this->elemRef_)) {
        checkActionElemAssign(modul, this->elemRef_, this->getContext());
    }
    Action::check(modul);
}

template <class Self> void ValueChangeAction<Self>::execute(Modul* modul) {
    Element* element = runtimeElement(modul, this->elemRef_);
    // While a recording plays back the element shows a recorded value: counting on from it would
    // write what the operator never saw, so nothing is written and the operator hears why.
    if (element && element->getAssignType() > 0 && refuseWriteWhilePlayingBack(this)) {
        element = nullptr;
    }
    if (element) {
        // Read ahead of the change, because the comparison below needs the old value. INC on a
        // controller's numeric element at 4 leaves 5, which differs and is sent; SET on one that
        // already holds 1 changes nothing and sends nothing.
        const double before = element->getValue();
        Self::change(*element);
        // A binary element's selection has gone to the controller already; any other element of
        // the controller would keep its new value only on the PC until the next exchange brought
        // the old one back, so the value goes out as the operator's input does.
        const double after = element->getValue();
        if (!selectionIsTheValue(*element) && element->getAssignType() > 0 && after != before) {
            element->putValue(after);
        }
    }
    // Reached without an element and after a refusal too, so one action that could not write does
    // not stop the chain.
    Action::execute(modul);
}

template class ValueChangeAction<ActionSet>;
template class ValueChangeAction<ActionRes>;
template class ValueChangeAction<ActionInc>;
template class ValueChangeAction<ActionDec>;
template class ValueChangeAction<ActionInv>;

void ActionSet::change(Element& element) {
    // A binary element takes the selection, the other kinds take the value. Both calls carry the
    // same fixed number, so a binary element that gets both still ends at 1.
    element.setSelection(1);
    element.setValue(1);
}

void ActionRes::change(Element& element) {
    element.setSelection(0);
    element.setValue(0);
}

void ActionInc::change(Element& element) {
    // Counted in 64 bits, because 2147483647 plus 1 would overflow in 32; the result is capped
    // before it goes out as a selection.
    const int64_t next = int64_t{truncatedValue(element.getValue())} + 1;
    element.setSelection(static_cast<int>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max())));
    // A binary element at 0 has become 1 through the selection by now, and adding 1 again would
    // count twice. Other kinds still hold their old value here, fraction included, so 2.5 becomes
    // 3.5.
    if (!selectionIsTheValue(element)) {
        element.setValue(element.getValue() + 1);
    }
}

void ActionDec::change(Element& element) {
    const double value = element.getValue();
    // Zero and negative values stay as they are, and so does the no-value mark, which is no
    // quantity to count down from. Written as a negation, the test also turns NaN away, which
    // "value <= 0" would let through.
    if (!(value > 0) || value == noFloatValue) {
        return;
    }
    element.setSelection(truncatedValue(value - 1));
    if (!selectionIsTheValue(element)) {
        element.setValue(element.getValue() - 1);
    }
}

void ActionInv::change(Element& element) {
    // Worked out before either call: setSelection already changes a binary element, and a value
    // read after it would be the new one. Anything but 0 counts as on, so 5 becomes 0.
    const int selected = element.getValue() == 0 ? 1 : 0;
    element.setSelection(selected);
    element.setValue(selected);
}

// --- PUT -------------------------------------------------------------------------------------------

void ActionPut::setAttribute(std::string_view name, std::string_view value) {
    if (name == "ID") {
        elemRef_ = value;
    } else if (name == "Wert") {
        // Kept as text, because how it is read depends on the element's kind, which is known once
        // check has found the element.
        valueText_ = value;
    } else {
        ActionKind::setAttribute(name, value);
    }
}

void ActionPut::flagElemRefs(Modul* modul) {
    flagReference(modul, elemRef_, usedByAction, getContext());
    // Binds the element for emitValueCase if check has not done so; an element that is already
    // bound is kept.
    if (modul && !element_) {
        element_ = modul->findElementRef(elemRef_);
    }
    Action::flagElemRefs(modul);
}

void ActionPut::check(Modul* modul) {
    if (modul) {
        checkElemRefLength(elemRef_, getContext());
        Element* found = nullptr;
        // The reserved name is no model element: on the controller's surface there is nothing to
        // bind it to, now or later.
        if (!isReservedOnController(*this, elemRef_)) {
            modul->resolveElementLink(elemRef_, getContext(), linkUsage, &found, 0, false);
        }
        // Covers the reserved name, which skipped the link, and a reference for which the link
        // gave no element. If this finds nothing either, element_ and value_ keep what they had.
        if (!found) {
            found = modul->findElementRef(elemRef_);
        }
        if (found) {
            // The type matters for an element that has an assignment; one without passes.
            if (found->getAssign() && !isActionWritableAssign(found->getAssignType())) {
                errHandler().sendMessage("ActionPut", getContext(), messageAssignNotWritable);
            }
            // Has to happen here: execute and writeTargetData take value_ as it stands and do not
            // read the text again.
            readValue(*found);
            element_ = found;
        }
    }
    Action::check(modul);
}

void ActionPut::readValue(Element& element) {
    const int kind = element.getElemType();
    const int16_t forced = element.getForcedType();
    // value_ is a 32-bit integer, so the fraction is lost on the way to such an element: "2.7"
    // arrives as 2.
    if (kind == numericElement && (forced == forcedFloat || forced == forcedDouble)) {
        errHandler().send(ErrHandler::Severity::Warning,
                          platform::formatC("ActionPut-Elem(%s) ist erzw. Float/Double: Bei ActionPut ist der Wert "
                                            "\"long\" => Datenverlust",
                                            element.getName().c_str()),
                          getContext());
    }
    if (kind == stringElement) {
        const Surface* surface = getSurface();
        if (surface && surface->getType() == Surface::SURFACE_CTR) {
            errHandler().sendMessage(
                platform::formatC("ActionPut:ESTR-Elems(%s) supported only in SURFACE_VIS!", element.getName().c_str()),
                getContext(), ErrHandler::freeText);
        }
        // value_ stays untouched for a string, since execute sends the text itself.
        return;
    }
    // The plain number stands for kinds that have no parser below and for an element whose cast to
    // its class fails.
    value_ = platform::atoiC(valueText_);
    // The value text is held in single-byte Windows-1252, while the elements' parsers take UTF-16.
    const std::u16string text = platform::windows1252ToUtf16(valueText_);
    if (kind == binaryElement) {
        if (const auto* binary = dynamic_cast<const EBin*>(&element)) {
            uint32_t parsed = 0;
            if (binary->parseValueText(text, parsed)) {
                value_ = static_cast<int32_t>(parsed);
            } else {
                // The controller would write whatever was left: a text that names no selection
                // writes 0.
                value_ = 0;
                errHandler().sendMessage("ActionPut", getContext(), messageUnknownSelection);
            }
        }
    } else if (kind == numericElement) {
        if (const auto* numeric = dynamic_cast<const ENum*>(&element)) {
            double parsed = 0.0;
            const bool valid = numeric->parseValueText(text, parsed);
            // Taken from an invalid text as well: value_ is then whatever the parser left in
            // parsed, 0 if it wrote nothing there.
            value_ = truncatedValue(parsed);
            if (!valid) {
                errHandler().send(ErrHandler::Severity::Warning,
                                  platform::formatC("ActionPut:Elems(%s) invalid value!", element.getName().c_str()),
                                  getContext());
            }
        }
    }
}

void ActionPut::execute(Modul* modul) {
    if (Element* element = runtimeElement(modul, elemRef_)) {
        if (element->getElemType() == stringElement) {
            if (auto* text = dynamic_cast<EStr*>(element)) {
                text->putText(platform::windows1252ToUtf16(valueText_));
            }
        } else {
            // Unlike in ValueChangeAction there is no comparison with the old value, so PUT sends
            // a value that the element already shows.
            element->setSelection(value_);
            element->setValue(value_);
            element->putValue(value_);
        }
    }
    Action::execute(modul);
}

std::optional<int16_t> ActionPut::emitValueCase(CodeWriter* writer) {
    // Holds the reference as it stands before the call, which is given elemRef_ as well. element_
    // comes from check or flagElemRefs and is null if neither found it.
    const std::string accessName = elemRef_;
    return emitBoundElemRef(*writer, element_, elemRef_, accessName, getContext(), {"ActionPut"}, expandedRef_);
}

void ActionPut::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    const std::optional<int16_t> valueCase = emitValueCase(writer);
    if (!valueCase) {
        return;
    }
    TargetRecord record = beginRecord(writer, 12, 16);
    // The four-byte value comes first, at 4 or 8, a multiple of four in either layout; the value
    // case follows right behind it at 8 or 12.
    record.putLong(record.at(4, 8), value_);
    record.putShort(record.at(8, 12), *valueCase);
    writeRecord(writer, record);
}

void ActionPut::registerElemRefs(CodeWriter* writer) {
    Action::registerElemRefs(writer);
    // Goes through emitValueCase as the write does, so both passes treat the reference alike.
    emitValueCase(writer);
}

// --- AEDIT -----------------------------------------------------------------------------------------

std::string ActionEdit::getEditElemName(Modul*) {
    return elemRef_;
}

void ActionEdit::flagElemRefs(Modul* modul) {
    // 0x703 includes the bit of usedByAction, so the editor's flags add to the ordinary mark and
    // do not replace it.
    flagReference(modul, elemRef_, usedByEditor, getContext());
    Action::flagElemRefs(modul);
}

void ActionEdit::check(Modul* modul) {
    checkActionElemAssign(modul, elemRef_, getContext());
    Action::check(modul);
}

int16_t ActionEdit::getEditBufferSize(Modul* modul) {
    int16_t size = 0;
    // Sets the reference back to the written text, as writeTargetData does, because an earlier
    // pass may have left another form in it.
    elemRef_ = idText_;
    if (modul) {
        Element* element = nullptr;
        modul->resolveElementLink(elemRef_, errHandler().getContextPath(), linkUsage, &element, 0, false);
        if (element) {
            // Each selection takes one place more than the input mask is long: 4 selections with a
            // mask of 6 characters need 4 x 7 = 28.
            const auto width = static_cast<int64_t>(element->getInputMask().size()) + 1;
            size = static_cast<int16_t>(static_cast<int64_t>(element->getNumSel()) * width);
        }
    }
    if (getNext()) {
        // The answer is the largest need along the chain, not the sum. An action whose element is
        // not found counts as 0.
        return std::max(size, getNext()->getEditBufferSize(modul));
    }
    return size;
}

// --- COPY ------------------------------------------------------------------------------------------

void ActionCopy::setAttribute(std::string_view name, std::string_view value) {
    if (name == "Dst") {
        // Kept twice: dstRef_ is the working reference that expansion may change, dstText_ the
        // original that writeTargetData goes back to. Src is held the same way.
        dstRef_ = value;
        dstText_ = value;
    } else if (name == "Src") {
        srcRef_ = value;
        srcText_ = value;
    } else {
        ActionKind::setAttribute(name, value);
    }
}

void ActionCopy::flagElemRefs(Modul* modul) {
    flagReference(modul, srcRef_, usedByAction, getContext());
    flagReference(modul, dstRef_, usedByAction, getContext());
    Action::flagElemRefs(modul);
}

void ActionCopy::check(Modul* modul) {
    checkActionElemAssign(modul, srcRef_, getContext());
    checkActionElemAssign(modul, dstRef_, getContext());
    Action::check(modul);
}

void ActionCopy::execute(Modul* modul) {
    // The message names the reference that is missing, Src first.
    Element* source = runtimeElement(modul, srcRef_);
    Element* target = source ? runtimeElement(modul, dstRef_) : nullptr;
    if (source && target) {
        try {
            if (target->getElemType() == stringElement) {
                if (auto* text = dynamic_cast<EStr*>(target)) {
                    // A string target takes the source's value text, whatever kind the source is;
                    // other targets take its number. Fetching the text once makes sure that what
                    // is set is also what is sent.
                    const std::u16string shown = source->getValueText(0);
                    text->setText(shown);
                    text->putText(shown);
                }
            } else {
                target->setValue(source->getValue());
                target->putValue(source->getValue());
            }
        } catch (const std::exception&) {
            // A copy that fails leaves the elements as they were; the chain goes on.
        }
    }
    Action::execute(modul);
}

void ActionCopy::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    // Sent on each write, and the record is still made after it.
    errHandler().sendMessage("ActionCopy", getContext(), messageCopyNotOnController);
    dstRef_ = dstText_;
    srcRef_ = srcText_;
    const ActionElemRefRules rules{"ActionCopy", false, false};
    const std::optional<int16_t> source = emitActionElemRef(*writer, srcRef_, srcText_, getContext(), rules);
    // Without a source the method ends before the target's reference is touched.
    if (!source) {
        return;
    }
    const std::optional<int16_t> target = emitActionElemRef(*writer, dstRef_, dstText_, getContext(), rules);
    if (!target) {
        return;
    }
    // Taken only when the record is written, so that no predecessor links to a record that never
    // came.
    TargetRecord record = beginRecord(writer, 8, 12);
    record.putShort(record.at(4, 6), *source);
    record.putShort(record.at(6, 8), *target);
    writeRecord(writer, record);
}
