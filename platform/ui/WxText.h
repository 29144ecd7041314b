#pragma once

// Wide texts of the system (UTF-16) to and from the window toolkit's strings.

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <string_view>

class wxTextCtrl;

namespace platform {

wxString toWxString(std::u16string_view text);
std::u16string fromWxString(const wxString& text);

// Keeps a multi-line field's text to `limit` characters, which the toolkit's own limit does not
// do for such a field: what goes beyond is cut as it is typed or pasted.
void cutToLength(wxTextCtrl& field, std::size_t limit);

} // namespace platform
