#pragma once

// The two language objects of a run: created when the run begins, deleted when it ends.

#include <memory>

class LanguageSettings;
class LanguageTexts;

struct LanguageObjects {
    LanguageObjects();
    ~LanguageObjects();
    std::unique_ptr<LanguageSettings> settings;
    std::unique_ptr<LanguageTexts> texts;
};
// The current run's.
LanguageObjects& languageObjects();

// Null before the objects are created and after they are deleted.
LanguageSettings* languageSettings();
LanguageTexts* languageTexts();

// Creates whichever object is missing, then loads the language files and selects the
// visualisation language in the text store.
void createLanguageObjects();
// Reads the files of the settings' list in order until the list ends or one cannot be read.
void loadLanguageFiles();
void destroyLanguageObjects();
