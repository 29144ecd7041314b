/*
 * Fills the dialog's controls from its fields in onInit and takes the edited text back into value
 * in onOk, both times cut to maxChar.
 */
#include "lumeno/elements/EStrDlg.h"

#include <algorithm>
#include <string_view>

namespace {

void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    // Searching on behind the inserted text keeps it from being matched again.
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// A negative maxChar counts as 0 and gives an empty text.
std::u16string cutTo(std::u16string text, int32_t maxChar) {
    text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(maxChar, int32_t{0}))));
    return text;
}

} // namespace

void EStrDlg::onInit() {
    controls.okText = valuedialog::caption("OK");
    controls.cancelText = valuedialog::caption("Abbrechen");
    controls.valueLabel = valuedialog::caption("AktWert");
    controls.infoLabel = valuedialog::infoCaption(info);
    controls.info = info;
    controls.editLimit = maxChar;
    controls.editText = cutTo(value, maxChar);
    // Both forms are two characters long, so the swap keeps the text within maxChar.
    replaceAll(controls.editText, u"//", u"\r\n");
    controls.caption = title;
}

void EStrDlg::onOk() {
    std::u16string text = controls.editText;
    replaceAll(text, u"\r\n", u"//");
    value = cutTo(std::move(text), maxChar);
}
