/*
 * Fills a value dialog's controls from an element's value and reads the operator's choice back.
 * The sign of numSel picks the mode: zero or less shows one check box per bit of the value, a
 * positive count shows a list with one line per offered selection. onInit must run first, since it
 * stores whether "no value" may be chosen, which lineOf and onOk depend on. onStandard changes
 * only the controls; value takes the choice in onOk.
 */
#include "lumeno/elements/EBinDlg.h"

#include "lumeno/elements/DBin.h"
#include "lumeno/elements/ValueDialog.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// Each match shrinks to one space, so the search resumes just behind that space.
void replaceAll(std::u16string& text, std::u16string_view written) {
    for (std::size_t at = text.find(written); at != std::u16string::npos; at = text.find(written, at + 1)) {
        text.replace(at, written.size(), 1, u' ');
    }
}

} // namespace

void replaceEscapedLineBreaks(std::u16string& text) {
    // The pair goes first; otherwise the single replacements would turn one line break into two
    // spaces.
    replaceAll(text, u"\\r\\n");
    replaceAll(text, u"\\r");
    replaceAll(text, u"\\n");
}

// --- The dialog's rules ------------------------------------------------------------------------

bool EBinDlg::isOffered(int32_t entry) const {
    // The mask has 32 bits and the entry wraps: entry 33 is governed by bit 1.
    return (offeredMask >> (static_cast<uint32_t>(entry) % 32U) & 1U) != 0;
}

int32_t EBinDlg::bitCount() const {
    // A numSel of -12 means 12 bits; the cap of 32 matches the boxes and the mask.
    return std::min(numSel < 0 ? -numSel : numSel, int32_t{32});
}

std::u16string EBinDlg::selText(int32_t entry) const {
    std::u16string text = device ? device->copySelTxt(static_cast<int16_t>(entry)) : std::u16string();
    replaceEscapedLineBreaks(text);
    return text;
}

std::u16string EBinDlg::descText(int32_t entry) const {
    std::u16string text = device ? device->copyDescTxt(static_cast<int16_t>(entry)) : std::u16string();
    replaceEscapedLineBreaks(text);
    return text;
}

int EBinDlg::lineOf(int32_t entry) const {
    int line = noValueAllowed_ ? 1 : 0;
    for (int32_t i = 0; i < numSel; ++i) {
        if (!isOffered(i)) {
            continue;
        }
        if (i == entry) {
            return line;
        }
        ++line;
    }
    // An entry that is not offered or out of range falls back to the first line.
    return 0;
}

void EBinDlg::onInit() {
    const valuedialog::Settings settings = valuedialog::settings();
    noValueAllowed_ = settings.noValueAllowed;
    Controls& c = controls;
    c.okText = valuedialog::caption("OK");
    c.cancelText = valuedialog::caption("Abbrechen");
    c.valueLabel = valuedialog::caption("AktWert");
    c.lastStateLabel = valuedialog::caption("LetzStat");
    c.infoLabel = valuedialog::infoCaption(info);
    c.standardText = valuedialog::caption("Standard");
    c.info = info;
    c.lastState = valueText;
    if (numSel <= 0) {
        const int32_t n = bitCount();
        c.listVisible = false;
        // The step through int64_t lets a negative value keep its bit pattern: -1 sets all 32
        // bits.
        const uint32_t working = value == valuedialog::noValue ? 0U : static_cast<uint32_t>(static_cast<int64_t>(value));
        for (int32_t i = 0; i < 32; ++i) {
            Controls::Box& box = c.boxes[i];
            if (i >= n) {
                box.visible = false;
                continue;
            }
            box.caption = platform::windows1252ToUtf16(platform::formatC("%2d-", i)) + selText(i);
            box.checked = isOffered(i) && (working >> i & 1U) != 0;
            box.visible = isOffered(i);
        }
        // For no bit at all the remainder counts as 7, so that the boxes' whole area goes.
        c.shrinkPixels = 76 * (3 - (n - 1) / 8) + 16 * (3 - std::min(((n - 1) % 8 + 8) % 8, 3));
    } else {
        c.shrinkPixels = 280;
        // Tested before the fallback below can overwrite standard with 0, which would hide that
        // there was none.
        if (standard == valuedialog::noValue && !noValueAllowed_) {
            c.standardEnabled = false;
        }
        c.lines.clear();
        std::optional<int32_t> current;
        if (noValueAllowed_) {
            c.lines.push_back(valuedialog::caption("NOVAL"));
            if (value != valuedialog::noValue) {
                current = static_cast<int32_t>(value);
            }
        } else {
            if (value == valuedialog::noValue) {
                value = standard;
                if (standard == valuedialog::noValue) {
                    value = 0.0;
                    standard = 0.0;
                }
            }
            current = static_cast<int32_t>(value);
        }
        for (int32_t i = 0; i < numSel; ++i) {
            if (isOffered(i)) {
                c.lines.push_back(selText(i) + u" (" + descText(i) + u")");
            }
        }
        c.chosenLine = current ? lineOf(*current) : 0;
    }
    c.standardVisible = settings.standardShown;
    c.caption = desc;
}

void EBinDlg::onStandard() {
    if (numSel <= 0) {
        const uint32_t working =
            standard == valuedialog::noValue ? 0U : static_cast<uint32_t>(static_cast<int64_t>(standard));
        for (int32_t i = 0; i < bitCount(); ++i) {
            controls.boxes[i].checked = isOffered(i) && (working >> i & 1U) != 0;
        }
        return;
    }
    if (standard == valuedialog::noValue) {
        controls.chosenLine = 0;
        return;
    }
    controls.chosenLine = lineOf(static_cast<int32_t>(standard));
}

void EBinDlg::onOk() {
    if (numSel <= 0) {
        uint32_t mask = 0;
        for (int32_t i = 0; i < bitCount(); ++i) {
            // Boxes 0 and 3 checked give 9.
            if (controls.boxes[i].checked) {
                mask |= 1U << i;
            }
        }
        value = mask;
        return;
    }
    const int p = controls.chosenLine;
    if (noValueAllowed_) {
        value = p == 0 ? valuedialog::noValue : static_cast<double>(p - 1);
    } else {
        value = p;
    }
}
