#include "lumeno/elements/Head.h"

#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"

#include <string>

namespace {

// Translates into `language` and selects the language that was selected before again: the texts
// of every language are listed one after another while the views keep showing theirs.
void translateIn(LanguageTexts& texts, std::u16string& text, int16_t language) {
    const int16_t selected = texts.getLanguage();
    texts.setLanguage(language);
    texts.translate(text);
    texts.setLanguage(selected);
}

std::u16string copyTranslated(const std::u16string& text, int16_t language) {
    std::u16string out = text;
    if (LanguageTexts* texts = languageTexts()) {
        translateIn(*texts, out, language);
    }
    return out;
}

std::u16string copyVariant(const std::u16string& text, int16_t language, int16_t n) {
    const std::u16string suffix = platform::windows1252ToUtf16("_" + std::to_string(n));
    std::u16string out = text + suffix;
    if (out.find(u"RTXT") == std::u16string::npos) {
        return {};
    }
    if (LanguageTexts* texts = languageTexts()) {
        translateIn(*texts, out, language);
    }
    if (out == suffix) {
        return {};
    }
    return out;
}

} // namespace

Head::Head(std::string_view name, std::u16string_view desc, std::u16string_view info)
    : name_(name), desc_(desc), info_(info), displayName_(name), descLang_(desc), infoLang_(info) {
    LanguageTexts* texts = languageTexts();
    if (!texts) {
        return;
    }
    if (const LanguageSettings* settings = languageSettings()) {
        texts->setLanguage(settings->getVisLanguage());
    }
    texts->translate(displayName_);
    texts->translate(descLang_);
    texts->translate(infoLang_);
}

const std::u16string& Head::getDesc() {
    if (LanguageTexts* texts = languageTexts()) {
        descLang_ = desc_;
        texts->translate(descLang_);
    }
    return descLang_;
}

const std::u16string& Head::getDescLang(int16_t language) {
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
    }
    return getDesc();
}

const std::u16string& Head::getInfo() {
    if (LanguageTexts* texts = languageTexts()) {
        infoLang_ = info_;
        texts->translate(infoLang_);
    }
    return infoLang_;
}

void Head::getInfoLang(std::u16string& out, int16_t language) {
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
    }
    out = getInfo();
}

std::u16string Head::copyDesc(int16_t language) const {
    return copyTranslated(desc_, language);
}

std::u16string Head::copyInfo(int16_t language) const {
    return copyTranslated(info_, language);
}

std::u16string Head::copyDescVariant(int16_t language, int16_t n) const {
    return copyVariant(desc_, language, n);
}

std::u16string Head::copyInfoVariant(int16_t language, int16_t n) const {
    return copyVariant(info_, language, n);
}
