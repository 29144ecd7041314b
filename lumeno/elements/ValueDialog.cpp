#include "lumeno/elements/ValueDialog.h"

#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/run/SystemSettings.h"

namespace valuedialog {

Settings settings() {
    Settings result;
    if (const SystemSettings* run = systemSettingsIfAny()) {
        result.standardShown = run->editOption != 0;
        result.noValueAllowed = run->snsOption != 0;
    }
    return result;
}

std::u16string caption(std::string_view key) {
    return dlgTexts().getText(key);
}

std::string lowBytes(std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t c : text) {
        narrow += static_cast<char>(c & 0xFF);
    }
    return narrow;
}

std::u16string widen(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return wide;
}

} // namespace valuedialog
