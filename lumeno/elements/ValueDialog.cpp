/*
 * Reads the dialog settings afresh from the current run on each call and looks captions up by key.
 */
#include "lumeno/elements/ValueDialog.h"

#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/run/SystemSettings.h"

namespace valuedialog {

Settings settings() {
    Settings result;
    // Without a run both flags stay true.
    if (const SystemSettings* run = systemSettingsIfAny()) {
        result.standardShown = run->editOption != 0;
        result.noValueAllowed = run->snsOption != 0;
    }
    return result;
}

std::u16string caption(std::string_view key) {
    return dlgTexts().getText(key);
}

} // namespace valuedialog
