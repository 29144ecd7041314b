/*
 * Splits NAME=VALUE texts and later sets the values on elements. add collects the pairs and the
 * names marked as held; apply is called once the caller has found the element for a name, and it
 * consults those held names, so the add calls have to come first. A refused value leaves the
 * element unchanged, is explained on standard error and sets a flag that nothing here resets.
 */
#include "SetValues.h"

#include "lumeno/elements/EStr.h"
#include "lumeno/elements/Element.h"
#include "lumeno/elements/ValueEntry.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

namespace {

// The count is negative for an element whose selections are bits, so its absolute value is taken:
// -3 lists three texts, parted by commas. A count of 0 gives an empty list.
std::string selectionList(Element& element) {
    std::string list;
    const int count = std::abs(element.getNumSel());
    for (int n = 0; n < count; ++n) {
        std::u16string selection;
        element.getSelText(selection, n);
        list += (n == 0 ? "" : ", ") + platform::utf16ToUtf8(selection);
    }
    return list;
}

std::string reason(Element& element, ValueEntry::Refusal refusal) {
    switch (refusal) {
    case ValueEntry::Refusal::NotANumber:
        return "not a number";
    case ValueEntry::Refusal::TooFine:
        // With no decimals the message speaks of whole numbers; otherwise it names the smallest
        // step, so two decimals give "finer than its resolution 0.01".
        return element.getDecimals() == 0
                   ? "not a whole number"
                   : platform::formatC("finer than its resolution %.*f", static_cast<int>(element.getDecimals()),
                                       divideByTens(1.0, element.getDecimals()));
    case ValueEntry::Refusal::OutOfRange: {
        const std::string range = platform::windows1252ToUtf8(element.getRangeText(1));
        const std::size_t first = range.find_first_not_of(' ');
        // Drops the leading blanks of the range text. A text of nothing but blanks is kept as it
        // is, since substr would throw for npos.
        return "outside its range " + (first == std::string::npos ? range : range.substr(first));
    }
    case ValueEntry::Refusal::NoSelection:
        return element.getNumSel() < 0 ? "none of its bits " + selectionList(element)
                                       : "none of its selections " + selectionList(element) + " nor their numbers";
    case ValueEntry::Refusal::None:
        break;
    }
    return {};
}

} // namespace

bool SetValues::add(std::string_view assignment, bool held) {
    // The first "=" divides the text, so "A=B=C" gives the name A and the value "B=C". An empty
    // name or value is accepted here.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    if (held) {
        // Held is remembered per name, not per entry: if a name is given twice, one held mark
        // covers both values.
        held_.insert(std::string(assignment.substr(0, equals)));
    }
    entries_.emplace_back(std::string(assignment.substr(0, equals)), std::string(assignment.substr(equals + 1)));
    return true;
}

bool SetValues::apply(Element& element, const std::string& name, const std::string& text) {
    // A text element shows the text as the controller would send it.
    if (auto* textElement = dynamic_cast<EStr*>(&element)) {
        textElement->setText(platform::utf8ToUtf16(text));
        element.updateShownValue();
        return true;
    }
    const ValueEntry entry = readValueEntry(element, platform::utf8ToUtf16(text));
    // A value the controller holds beyond the range is drawn as the controller sent it.
    if (entry.refusal == ValueEntry::Refusal::OutOfRange && held_.contains(name)) {
        double value = 0.0;
        // The whole text must be a plain number for from_chars, without blanks or a leading plus.
        // Anything else falls through to the refusal below.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) {
            element.setValue(value);
            element.updateShownValue();
            return true;
        }
    }
    if (!entry.taken()) {
        std::cerr << "lumeno-dump: the element \"" << name << "\" does not take \"" << text
                  << "\": " << reason(element, entry.refusal) << '\n';
        refused_ = true;
        return false;
    }
    element.setValue(entry.value);
    element.updateShownValue();
    return true;
}
