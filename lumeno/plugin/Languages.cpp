#include "lumeno/plugin/Languages.h"

#include "interfaces/CLang.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/RunBinding.h"

#include <string>

namespace {

// The plug-in's text tables fall back to the project's standard language. The main program's tables ask for it too,
// also before the library's run begins or after it ended: then there is no project language.
int projectStandardLanguage() {
    if (!RunBinding<LanguageObjects>::isBound()) {
        return -1;
    }
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->getStdLanguage() : -1;
}

} // namespace

LanguageObjects::LanguageObjects() = default;
LanguageObjects::~LanguageObjects() = default;

LanguageSettings* languageSettings() {
    return languageObjects().settings.get();
}

LanguageTexts* languageTexts() {
    return languageObjects().texts.get();
}

void createLanguageObjects() {
    LanguageObjects& o = languageObjects();
    if (!o.settings) {
        o.settings = std::make_unique<LanguageSettings>();
    }
    if (!o.texts) {
        o.texts = std::make_unique<LanguageTexts>();
    }
    CLang::setStandardLanguageSource(&projectStandardLanguage);
    loadLanguageFiles();
}

void loadLanguageFiles() {
    LanguageObjects& o = languageObjects();
    if (!o.settings || !o.texts) {
        return;
    }
    std::string name;
    while (o.settings->nextLanguageFile(name) == 0) {
        if (o.texts->importLanguageFile(name) == 1) {
            break;
        }
    }
    o.texts->finish();
    o.texts->setLanguage(o.settings->getVisLanguage());
}

void destroyLanguageObjects() {
    LanguageObjects& o = languageObjects();
    o.texts.reset();
    o.settings.reset();
}

LanguageObjects& languageObjects() {
    return RunBinding<LanguageObjects>::current();
}
