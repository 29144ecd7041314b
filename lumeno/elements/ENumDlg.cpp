/*
 * Filters what the operator types into a numeric field and runs the rules of the value dialog on a
 * plain control state, with no window calls. onInit turns the element's fields into control
 * contents and has to run first, since it also loads the settings. The handlers then change the
 * edit text and the NoValue tick. onOk turns them back into `value`, either a number within the
 * limits or the no-value marker.
 */
#include "lumeno/elements/ENumDlg.h"

#include "lumeno/elements/TypedNumber.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int32_t notANumber = 30024;
constexpr int32_t valueOutOfRange = 30025;

// NaN becomes 0 and larger numbers stop at the 32-bit limits, because the spin range holds
// integers while the element's limits are doubles.
int32_t truncateTo32(double x) {
    if (!(x == x)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

} // namespace

// --- CEditNum ----------------------------------------------------------------------------------

bool CEditNum::passes(char16_t c) {
    // The comma gets in as well: on a desk that writes a decimal comma it is the separator, on
    // another the text is refused as no number rather than read without it.
    return (c >= u'0' && c <= u'9') || c == u'\b' || c == u'-' || c == u'.' || c == u',';
}

std::u16string CEditNum::afterKey(const std::u16string& before, const std::u16string& after, char16_t c) {
    if (!passes(c)) {
        return before;
    }
    // The search starts at the second character, so "-5" is kept while "5-" falls back to the text
    // before.
    if (c == u'-' && after.size() > 1 && after.find(u'-', 1) != std::u16string::npos) {
        return before;
    }
    if (c == u'.' || c == u',') {
        // Typing "." into "1.5" to get "1.5." finds a second separator and is undone. Point and
        // comma count alike, so "1,5." is refused too.
        const std::size_t point = after.find_first_of(u".,");
        if (point != std::u16string::npos && ((point + 1 < after.size() && after[point + 1] == u'-') ||
                                              after.find_first_of(u".,", point + 1) != std::u16string::npos)) {
            return before;
        }
    }
    return after;
}

std::optional<double> CEditNum::value(const std::u16string& text) {
    // With no line break the search gives npos, and the minimum then takes the whole text.
    return typedValue(std::u16string_view(text).substr(0, std::min(text.find_first_of(u"\r\n"), text.size())));
}

// --- ENumDlg -----------------------------------------------------------------------------------

std::u16string numericEditText(double x, int32_t decimals, int16_t forcedType) {
    if ((forcedType == 6 || forcedType == 7) && decimals == 0) {
        return platform::windows1252ToUtf16(platform::formatC("%e", x));
    }
    // A negative count of decimals is treated as 0, since printf would otherwise ignore the
    // precision and print six digits.
    return platform::windows1252ToUtf16(platform::formatC("%.*lf", std::max(decimals, int32_t{0}), x));
}

std::u16string ENumDlg::numericText(double x) const {
    return numericEditText(x, decimals, forcedType);
}

void ENumDlg::onInit() {
    settings_ = valuedialog::settings();
    Controls& c = controls;
    valuedialog::fillCommonControls(c, settings_, info, standard != valuedialog::noValue);
    c.unit = unit;
    c.range = range;
    c.spinLow = truncateTo32(low);
    c.spinHigh = truncateTo32(high);
    c.spinPosition = static_cast<int16_t>(truncateTo32(value));
    // A leading "&" selects the symbol font, and two characters are dropped. The minimum keeps
    // substr from throwing when the unit is just "&".
    if (!unit.empty() && unit.front() == u'&') {
        c.unit = unit.substr(std::min<std::size_t>(2, unit.size()));
        c.unitInSymbolFont = true;
    }
    c.caption = title;
    if (value == valuedialog::noValue) {
        // No number stands in for the missing value: a filler would be taken as the operator's
        // entry by an OK after unticking NoValue. The Standard button brings the standard.
        c.editText.clear();
        if (settings_.noValueAllowed) {
            c.noValueChecked = true;
            c.editEnabled = false;
        }
    } else {
        c.editText = numericText(value);
        c.noValueChecked = false;
        c.editEnabled = true;
    }
}

void ENumDlg::onNoValue() {
    // Only the field's state follows the tick; its text stays for when the tick is removed.
    controls.editEnabled = !controls.noValueChecked;
}

void ENumDlg::onStandard() {
    // Without a standard value the button selects NoValue and leaves the text alone.
    if (standard == valuedialog::noValue) {
        controls.noValueChecked = true;
        controls.editEnabled = false;
        return;
    }
    controls.editText = numericText(standard);
    controls.noValueChecked = false;
    controls.editEnabled = true;
}

void ENumDlg::onSpin(int delta) {
    // A text that is no number steps from 0, as an empty field does.
    double v = CEditNum::value(controls.editText).value_or(0.0);
    v = delta >= 0 ? v + step : v - step;
    // The result is held at the limits: with high 10 and step 3, stepping up from 9 gives 10.
    if (v < low) {
        v = low;
    } else if (v > high) {
        v = high;
    }
    value = v;
    controls.editText = numericText(v);
}

bool ENumDlg::onOk() {
    if (controls.noValueChecked) {
        value = valuedialog::noValue;
        return true;
    }
    const std::optional<double> typed = CEditNum::value(controls.editText);
    if (!typed) {
        showRuntimeMessageNr(notANumber);
        return false;
    }
    const double v = *typed;
    // Both limits are allowed values. A refused entry leaves `value` as it was.
    if (v < low || v > high) {
        showRuntimeMessageNr(valueOutOfRange);
        return false;
    }
    value = v;
    return true;
}
