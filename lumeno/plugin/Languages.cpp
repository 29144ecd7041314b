#include "lumeno/plugin/Languages.h"

#include "interfaces/CLang.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"

#include <memory>
#include <string>

namespace {

struct LanguageObjects {
    std::unique_ptr<LanguageSettings> settings;
    std::unique_ptr<LanguageTexts> texts;
};

LanguageObjects& objects() {
    static LanguageObjects o;
    return o;
}

// The plug-in's text tables fall back to the project's standard language.
int projectStandardLanguage() {
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->getStdLanguage() : -1;
}

// The objects live as long as the library.
struct LibraryLanguages {
    LibraryLanguages() { createLanguageObjects(); }
    ~LibraryLanguages() { destroyLanguageObjects(); }
};
const LibraryLanguages libraryLanguages;

} // namespace

LanguageSettings* languageSettings() {
    return objects().settings.get();
}

LanguageTexts* languageTexts() {
    return objects().texts.get();
}

void createLanguageObjects() {
    LanguageObjects& o = objects();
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
    LanguageObjects& o = objects();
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
    LanguageObjects& o = objects();
    o.texts.reset();
    o.settings.reset();
}
