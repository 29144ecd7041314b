// A text definition block of the model (TEXTDEF): "ID: GR, UK;" and records of a key, a length
// and a text per language, read into the run's text store and looked up. The input is the block's
// text in UTF-8, as the model file would carry it.

#include "FuzzTarget.h"

#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"

namespace {

// Lengths counted in pixels take the width of the model's display characters.
struct SixPixelCharacters : DisplayTextMetrics {
    std::optional<int16_t> textLength() const override { return std::nullopt; }
    std::optional<int16_t> charWidth() const override { return 6; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::u16string text = platform::utf8ToUtf16(fuzz::bytesOf(data, size));

    LanguageTexts& texts = *languageTexts();
    const SixPixelCharacters metrics;
    texts.setDisplayMetrics(&metrics);
    texts.importTextDefinitions(text, "Modul", "fuzz");
    languageSettings()->setStdLanguage(1);

    std::size_t keys = 0;
    for (const auto& [key, entry] : texts.head()->texts()) {
        for (const LanguageTexts::Translation& translation : entry.translations) {
            texts.setLanguage(translation.language);
            std::u16string looked = key;
            texts.translate(looked, 1);
        }
        if (++keys == 64) {
            break;
        }
    }
    texts.rewindList();
    while (!texts.nextListEntry().empty()) {
    }
    LanguageFlags flags{};
    texts.markLanguages(flags);
    std::u16string written;
    texts.writeTextDefinitions(flags, written);
    fuzz::keep(written.size());
    return 0;
}
