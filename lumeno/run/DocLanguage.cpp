/*
 * Reads the documentation language afresh at each call and hands it to the lookups as an argument,
 * so the dialog table's own language setting stays untouched.
 */
#include "lumeno/run/DocLanguage.h"

#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/SystemSettings.h"

int16_t documentationLanguage() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings ? settings->getDokuLanguage() : int16_t{1};
}

std::string getNumberedText(int n) {
    return getNumberedText(n, documentationLanguage());
}

std::u16string documentationDialogText(std::string_view key, std::u16string_view absent) {
    std::u16string text = dlgTexts().getText(key, documentationLanguage());
    // An empty text counts as missing.
    return text.empty() ? std::u16string(absent) : text;
}
