#include "lumeno/elements/ENumDlg.h"

#include "lumeno/elements/ElemEdit.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int32_t notANumber = 30024;
constexpr int32_t valueOutOfRange = 30025;

// The first line of a field's text, its characters narrowed to their low byte.
std::string firstLine(const std::u16string& text) {
    return platform::utf16ToWindows1252(text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size())));
}

// The field's first line, checked as the in-place field checks its entry.
bool holdsNumber(const std::u16string& text) {
    std::string line = firstLine(text);
    return ElemEdit::holdsDigits(line);
}

int32_t truncateTo32(double x) {
    if (!(x == x)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

} // namespace

// --- CEditNum ----------------------------------------------------------------------------------

bool CEditNum::passes(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'\b' || c == u'-' || c == u'.';
}

std::u16string CEditNum::afterKey(const std::u16string& before, const std::u16string& after, char16_t c) {
    if (!passes(c)) {
        return before;
    }
    if (c == u'-' && after.size() > 1 && after.find(u'-', 1) != std::u16string::npos) {
        return before;
    }
    if (c == u'.') {
        const std::size_t point = after.find(u'.');
        if (point != std::u16string::npos &&
            ((point + 1 < after.size() && after[point + 1] == u'-') || after.find(u'.', point + 1) != std::u16string::npos)) {
            return before;
        }
    }
    return after;
}

double CEditNum::value(const std::u16string& text) {
    return platform::atofC(firstLine(text));
}

// --- ENumDlg -----------------------------------------------------------------------------------

std::u16string numericEditText(double x, int32_t decimals, int16_t forcedType) {
    if ((forcedType == 6 || forcedType == 7) && decimals == 0) {
        return platform::windows1252ToUtf16(platform::formatC("%e", x));
    }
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
    controls.editEnabled = !controls.noValueChecked;
}

void ENumDlg::onStandard() {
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
    double v = CEditNum::value(controls.editText);
    v = delta >= 0 ? v + step : v - step;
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
    if (!holdsNumber(controls.editText)) {
        showRuntimeMessageNr(notANumber);
        return false;
    }
    const double v = CEditNum::value(controls.editText);
    if (v < low || v > high) {
        showRuntimeMessageNr(valueOutOfRange);
        return false;
    }
    value = v;
    return true;
}
