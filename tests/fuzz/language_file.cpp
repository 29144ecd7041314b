// A language file of the project ("..\ksml\<name>"): its language line and its lines of a key and
// translations, read into the run's text store, then looked up in every language it names.

#include "FuzzTarget.h"

#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"

namespace {

constexpr std::size_t maxKeys = 64;

// Looks up each key of the store's sections in each of the given languages, long and short form.
void lookUpEverything(LanguageTexts& texts, const std::vector<int16_t>& languages) {
    std::vector<std::u16string> keys;
    for (const LanguageTexts::Section* s = texts.head(); s && keys.size() < maxKeys; s = s->next()) {
        for (const auto& [key, entry] : s->texts()) {
            if (keys.size() == maxKeys) {
                break;
            }
            keys.push_back(key);
        }
    }
    for (const int16_t language : languages) {
        for (const int16_t number : {language, static_cast<int16_t>(language + 100)}) {
            texts.setLanguage(number);
            for (const std::u16string& key : keys) {
                std::u16string text = key;
                texts.translate(text, 1);
                std::string narrow(key.begin(), key.end());
                texts.translate(narrow);
                texts.contains(key);
            }
        }
    }
    LanguageFlags flags{};
    texts.markLanguages(flags);
    std::u16string written;
    texts.writeTextDefinitions(flags, written);
    fuzz::keep(written.size());
    fuzz::keep(static_cast<uint64_t>(texts.getLanguageCount() + texts.headLanguageCount()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    fuzz::writeFile(fuzz::processFolder() / "ksml" / "lang.txt", fuzz::bytesOf(data, size));

    LanguageTexts& texts = *languageTexts();
    texts.importLanguageFile("lang.txt");
    std::vector<int16_t> languages;
    if (const LanguageList* list = texts.head() ? texts.head()->languages() : nullptr) {
        for (int16_t i = 0; i < list->count(); ++i) {
            languages.push_back(list->numberAt(static_cast<std::size_t>(i)));
        }
    }
    languages.push_back(0);
    // The standard language is the fall-back of a missing translation.
    languageSettings()->setStdLanguage(2);
    lookUpEverything(texts, languages);
    return 0;
}
