#include "platform/ui/WxText.h"

#include "platform/Codec.h"

namespace platform {

wxString toWxString(std::u16string_view text) {
    return wxString::FromUTF8(utf16ToUtf8(text));
}

std::u16string fromWxString(const wxString& text) {
    return utf8ToUtf16(text.utf8_string());
}

} // namespace platform
