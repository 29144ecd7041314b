/*
 * Converts between UTF-16 and the toolkit's strings by way of UTF-8, and limits a text field's
 * length from its change event.
 */
#include "platform/ui/WxText.h"

#include "platform/Codec.h"

#include <wx/textctrl.h>

namespace platform {

wxString toWxString(std::u16string_view text) {
    return wxString::FromUTF8(utf16ToUtf8(text));
}

std::u16string fromWxString(const wxString& text) {
    return utf8ToUtf16(text.utf8_string());
}

void cutToLength(wxTextCtrl& field, std::size_t limit) {
    field.Bind(wxEVT_TEXT, [&field, limit](wxCommandEvent& event) {
        const std::u16string text = fromWxString(field.GetValue());
        if (text.size() > limit) {
            // ChangeValue sends no text event, so this handler does not set itself off again.
            field.ChangeValue(toWxString(std::u16string_view(text).substr(0, limit)));
            field.SetInsertionPointEnd();
        }
        // Lets the field's other handlers see the event too.
        event.Skip();
    });
}

} // namespace platform
