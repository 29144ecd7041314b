/*
 * Gives access to the current run's text tables. The dialog table is owned here and loaded on
 * first request, while the menu and mail tables are borrowed pointers that may be null. A language
 * switch loads the dialog table if need be, then passes on to whichever host tables are set.
 */
#include "lumeno/plugin/DlgTexts.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Paths.h"

CLang& dlgTexts() {
    DlgTextTables& t = dlgTextTables();
    const std::lock_guard lock(t.loading);
    if (!t.dialog) {
        t.dialog = std::make_unique<CLang>("DlgTexte.txt", platform::toOsPath(FDgetenv("KSML_SYS")));
    }
    return *t.dialog;
}

void setDlgTexts(std::unique_ptr<CLang> table) {
    DlgTextTables& t = dlgTextTables();
    const std::lock_guard lock(t.loading);
    // The former table is destroyed here, so references handed out by dlgTexts() earlier must no
    // longer be used.
    t.dialog = std::move(table);
}

void setHostMenuTexts(CLang* table) {
    dlgTextTables().menu = table;
}

CLang* hostMenuTexts() {
    return dlgTextTables().menu;
}

void setHostMailTexts(CLang* table) {
    dlgTextTables().mail = table;
}

CLang* hostMailTexts() {
    return dlgTextTables().mail;
}

void switchTextTables(int32_t language) {
    dlgTexts().setLanguage(language);
    if (CLang* menu = hostMenuTexts()) {
        menu->setLanguage(language);
    }
    if (CLang* mail = hostMailTexts()) {
        mail->setLanguage(language);
    }
}

int32_t dialogLanguage() {
    // The table keeps its language 0-based.
    return dlgTexts().getLanguage() + 1;
}

DlgTextTables& dlgTextTables() {
    return RunBinding<DlgTextTables>::current();
}
