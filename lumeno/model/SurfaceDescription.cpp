/*
 * Builds the text in two steps whose order matters: the module's description replaces the marks
 * first, and the result then goes through the text table as a whole, so the table meets the text
 * without the marks it replaced.
 */
#include "lumeno/model/SurfaceDescription.h"

#include "lumeno/model/Modul.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/surface/Surface.h"

#include <string_view>

std::u16string shownSurfaceDescription(const Modul& modul, const Surface& surface) {
    constexpr std::u16string_view moduleMark = u"$DM";
    // Without language settings the module's description is taken for language 0.
    const LanguageSettings* settings = languageSettings();
    const std::u16string moduleText = modul.copyDesc(settings ? settings->getVisLanguage() : 0);
    std::u16string text = surface.getDescription();
    // Searched on after each replacement, so a description that itself holds "$DM" stays as it is.
    for (std::size_t at = text.find(moduleMark); at != std::u16string::npos;
         at = text.find(moduleMark, at + moduleText.size())) {
        text.replace(at, moduleMark.size(), moduleText);
    }
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(text);
    }
    return text;
}
