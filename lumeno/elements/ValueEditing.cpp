// The value editors of numeric, time, date and text elements: in place over the value field when
// the Desk setting DE is on, else the element's value dialog. What the operator accepted goes to
// the controller, or straight into a local element.

#include "lumeno/elements/EDat.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/elements/ETimDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "lumeno/elements/TypedNumber.h"
#include "lumeno/elements/Utf8Encode.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/model/TimeTexts.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Trim.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int32_t valueByEquation = 30032;
constexpr int32_t notANumber = 30024;
constexpr int32_t valueOutOfRange = 30025;
constexpr int32_t valueRoundedToStep = 30070;
constexpr int32_t notATime = 30054;
constexpr int32_t notADate = 30055;
constexpr int16_t analogOut = 9;
// The controller counts the years of its dates from 1980.
constexpr int32_t controllerDateBase = 1980 << 16;
// The in-place field's text buffer holds 19 characters and the zero.
constexpr std::size_t inPlaceChars = 19;

bool inPlaceEditing() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->inPlaceEdit != 0;
}

bool hasEquation(const Element& element) {
    const Assign* assign = element.getAssign();
    return assign && assign->getEquationKind() != 0;
}

// The rectangle of the in-place field.
platform::Rect fieldRect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

std::string narrowedEntry(const std::u16string& text) {
    return platform::utf16ToWindows1252(std::u16string_view(text).substr(0, std::min(text.size(), inPlaceChars)));
}

std::u16string trailingBlanksRemoved(std::u16string_view text) {
    text = text.substr(0, std::min(text.find(u'\0'), text.size()));
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return std::u16string(text);
}

} // namespace

// --- ENum --------------------------------------------------------------------------------------

void ENum::writeSteppedValue(double typed) {
    const double sent = snapToStep(typed);
    writeEditedValue(sent);
    // What goes out is the nearest point of the step grid; the operator hears of it when that is
    // not what was typed, so that no value reaches the controller unnoticed.
    if (!isNoValue(typed) && std::abs(sent - typed) > 1e-9 * std::max(1.0, std::abs(typed))) {
        showRuntimeMessageWide(valueRoundedToStep, platform::trimmed(formatValue(sent, 1, 0, 0)));
    }
}

void ENum::writeEditedValue(double x) {
    if (getAssignType() != 0) {
        putValue(x);
        const SystemSettings* settings = systemSettingsIfAny();
        if (getAssignType() == analogOut && settings && settings->forceMode != 0) {
            setForceFlag(1);
        }
        return;
    }
    shownValue_ = x;
    setValue(x);
}

void ENum::openValueEditor(int, int, int left, int top, int right, int bottom) {
    if (inPlaceEditing()) {
        std::unique_ptr<ElemEdit> edit = lumenoHost().makeInPlaceEdit();
        if (!edit) {
            return;
        }
        if (showsNoValue(value_)) {
            edit->text = u"-----";
        } else {
            std::u16string text(platform::trimmed(numericEditText(value_, getDecimals(), getForcedType())));
            text.resize(std::min<std::size_t>(text.size(), 20));
            edit->text = text;
        }
        if (hasEquation(*this)) {
            showRuntimeMessageNr(valueByEquation);
            return;
        }
        if (edit->run(fieldRect(left, top, right + 8, bottom), ElemEdit::idNumber, 0) != 1 || !getAssign()) {
            return;
        }
        // The whole text is read: a number the field cut or read only in part would be one the
        // operator never typed.
        const std::optional<double> typed = typedValue(edit->text);
        if (!typed) {
            showRuntimeMessageNr(notANumber);
            return;
        }
        const double x = *typed;
        if (!isNoValue(x) && (x < low_ || x > high_ || !typeHoldsValue(x))) {
            showRuntimeMessageNr(valueOutOfRange);
            return;
        }
        writeSteppedValue(x);
        return;
    }
    if (!getAssign()) {
        return;
    }
    if (hasEquation(*this)) {
        showRuntimeMessageNr(valueByEquation);
        return;
    }
    std::unique_ptr<ENumDlg> dialog = lumenoHost().makeNumDialog();
    if (!dialog) {
        return;
    }
    dialog->title = getDesc();
    dialog->info = getInfo();
    dialog->unit = getUnit(0);
    dialog->range = platform::windows1252ToUtf16(getRangeText(0));
    // The controller's own value, also outside Low ... High: a limit in its place would be written
    // back by an OK the operator did not mean as a change.
    dialog->value = isNoValue(value_) ? noFloatValue : value_;
    dialog->low = low_;
    dialog->high = high_;
    dialog->standard = isNoValue(stdValue_) ? noFloatValue : stdValue_;
    dialog->decimals = getDecimals();
    dialog->step = step_;
    dialog->forcedType = getForcedType();
    if (dialog->doModal() != valuedialog::idOk) {
        return;
    }
    if (dialog->value == noFloatValue) {
        // No value is no point of the step grid.
        writeEditedValue(noValueToWrite());
        return;
    }
    // The dialog holds Low..High only.
    if (!typeHoldsValue(snapToStep(dialog->value))) {
        showRuntimeMessageNr(valueOutOfRange);
        return;
    }
    writeSteppedValue(dialog->value);
}

// --- ETim and EDat -----------------------------------------------------------------------------

void TimeDateElement::writeEditedText(const std::string& text) {
    const bool isTime = getElemType() == 4;
    const int16_t assignType = getAssignType();
    int32_t parsed = 0;
    if (isTime) {
        parseTimeText(text, assignType == 0 ? 1 : 0, parsed);
    } else {
        parseDateText(text, parsed);
        if (assignType != 0) {
            parsed -= controllerDateBase;
        }
    }
    if (assignType != 0) {
        putValue(parsed);
        const SystemSettings* settings = systemSettingsIfAny();
        if (assignType == analogOut && settings && settings->forceMode != 0) {
            setForceFlag(1);
        }
        return;
    }
    shownValue_ = parsed;
    setValue(parsed);
}

void TimeDateElement::openValueEditor(int, int, int left, int top, int right, int bottom) {
    const bool isTime = getElemType() == 4;
    if (inPlaceEditing()) {
        std::unique_ptr<ElemEdit> edit = lumenoHost().makeInPlaceEdit();
        if (!edit) {
            return;
        }
        edit->text = getShownValueText(0);
        if (hasEquation(*this)) {
            showRuntimeMessageNr(valueByEquation);
            return;
        }
        if (edit->run(fieldRect(left, top, right, bottom), ElemEdit::idNumber, 0) != 1 || !getAssign()) {
            return;
        }
        const std::string entry = narrowedEntry(edit->text);
        if (isTime ? !ElemEdit::isTime(entry) : !ElemEdit::isDate(entry)) {
            showRuntimeMessageNr(isTime ? notATime : notADate);
            return;
        }
        writeEditedText(entry);
        return;
    }
    if (!getAssign()) {
        return;
    }
    if (hasEquation(*this)) {
        showRuntimeMessageNr(valueByEquation);
        return;
    }
    const std::string shown = platform::utf16ToWindows1252(getShownValueText(0));
    const std::string standard = platform::utf16ToWindows1252(getStdValueText());
    // The picker's text when the operator confirmed it; none when no dialog could be shown or it
    // was cancelled.
    const auto run = [&](auto dialog) -> std::optional<std::string> {
        if (!dialog) {
            return std::nullopt;
        }
        dialog->title = getDesc();
        dialog->info = getInfo();
        dialog->value = shown;
        dialog->standard = standard;
        if (dialog->doModal() != valuedialog::idOk) {
            return std::nullopt;
        }
        return dialog->value;
    };
    const std::optional<std::string> result =
        isTime ? run(lumenoHost().makeTimeDialog(static_cast<const ETim*>(this)->getTimeType()))
               : run(lumenoHost().makeDateDialog(static_cast<const EDat*>(this)->hasLongYear() ? 1 : 0));
    if (result) {
        writeEditedText(*result);
    }
}

// --- EStr --------------------------------------------------------------------------------------

void EStr::openValueEditor(int, int, int left, int top, int right, int bottom) {
    const std::u16string current = trailingBlanksRemoved(valueBuffer_);
    std::u16string entered;
    if (inPlaceEditing()) {
        std::unique_ptr<ElemEdit> edit = lumenoHost().makeInPlaceEdit();
        if (!edit) {
            return;
        }
        edit->text = current;
        if (edit->run(fieldRect(left, top, right, bottom), ElemEdit::idText, maxChar_) != 1) {
            return;
        }
        entered = edit->text.substr(0, static_cast<std::size_t>(std::max(maxChar_ - 1, int32_t{0})));
    } else {
        std::unique_ptr<EStrDlg> dialog = lumenoHost().makeStrDialog();
        if (!dialog) {
            return;
        }
        dialog->title = getDesc();
        dialog->info = getInfo();
        dialog->maxChar = maxChar_;
        dialog->value = current;
        if (dialog->doModal() != valuedialog::idOk) {
            return;
        }
        entered = dialog->value;
    }
    if (!getAssign()) {
        return;
    }
    std::u16string text = current;
    if (getAssignType() != 0) {
        writeElementValue(getElementId(), getEiText(), controllerText(entered));
    } else {
        text = entered;
    }
    while (static_cast<int64_t>(text.size()) <= maxChar_ / 2) {
        text += u' ';
    }
    setText(text);
}
