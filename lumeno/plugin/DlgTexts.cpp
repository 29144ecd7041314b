#include "lumeno/plugin/DlgTexts.h"

#include "fundel/Fundel.h"
#include "platform/Paths.h"

#include <mutex>

namespace {

struct TextTables {
    // The first message may come from a worker thread while the UI thread asks for a text.
    std::mutex loading;
    std::unique_ptr<CLang> dialog;
    CLang* menu = nullptr;
    CLang* mail = nullptr;
};

TextTables& tables() {
    static TextTables t;
    return t;
}

} // namespace

CLang& dlgTexts() {
    TextTables& t = tables();
    const std::lock_guard lock(t.loading);
    if (!t.dialog) {
        t.dialog = std::make_unique<CLang>("DlgTexte.txt", platform::toOsPath(FDgetenv("KSML_SYS")));
    }
    return *t.dialog;
}

void setDlgTexts(std::unique_ptr<CLang> table) {
    TextTables& t = tables();
    const std::lock_guard lock(t.loading);
    t.dialog = std::move(table);
}

void setHostMenuTexts(CLang* table) {
    tables().menu = table;
}

CLang* hostMenuTexts() {
    return tables().menu;
}

void setHostMailTexts(CLang* table) {
    tables().mail = table;
}

CLang* hostMailTexts() {
    return tables().mail;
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
