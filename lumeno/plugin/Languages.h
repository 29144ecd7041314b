#pragma once

// The two language objects of the library: created when it is loaded, deleted when it is
// unloaded.

class LanguageSettings;
class LanguageTexts;

// Null before the objects are created and after they are deleted.
LanguageSettings* languageSettings();
LanguageTexts* languageTexts();

// Creates whichever object is missing, then loads the language files and selects the
// visualisation language in the text store.
void createLanguageObjects();
// Reads the files of the settings' list in order until the list ends or one cannot be read.
void loadLanguageFiles();
void destroyLanguageObjects();
