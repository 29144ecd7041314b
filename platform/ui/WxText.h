#pragma once

// Wide texts of the system (UTF-16) to and from the window toolkit's strings.

#include <wx/string.h>

#include <string>
#include <string_view>

namespace platform {

wxString toWxString(std::u16string_view text);
std::u16string fromWxString(const wxString& text);

} // namespace platform
