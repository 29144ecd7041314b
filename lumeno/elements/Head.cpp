/*
 * Keeps a name and two texts as read and hands the texts out translated by the language store. The
 * text pointers lead either to strings owned elsewhere or into the separately allocated copies,
 * which are made only when something must be kept. Showing a text translates the raw text again
 * and stores the result only when it differs. The copying functions start from the raw text too,
 * but return a new string and leave the shown state alone.
 */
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
    // Only a text with RTXT in it counts as a key. With n = 2, "RTXT5" goes to the store as
    // "RTXT5_2", while "Pump" gives an empty result.
    if (out.find(u"RTXT") == std::u16string::npos) {
        return {};
    }
    if (LanguageTexts* texts = languageTexts()) {
        translateIn(*texts, out, language);
    }
    // The RTXT test has already ruled out an empty key, so this can hold only after the store has
    // rewritten the text.
    if (out == suffix) {
        return {};
    }
    return out;
}

// The text as the store shows it; none when it shows as read.
std::optional<std::u16string> shownBy(LanguageTexts& texts, const std::u16string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::u16string shown = text;
    texts.translate(shown);
    if (shown == text) {
        return std::nullopt;
    }
    return shown;
}

// `read` as shown now: translated anew by the store, if there is one, into its selected language.
// The holder's `copies` keep in `shown` a translation that differs from the text as read; they are
// made for it.
template <typename Copies>
const std::u16string& shownAnew(const std::u16string& read, std::unique_ptr<Copies>& copies,
                                std::optional<std::u16string> Copies::*shown) {
    // Without a store, a translation kept from an earlier call is still the one shown.
    if (LanguageTexts* texts = languageTexts()) {
        std::optional<std::u16string> translated = shownBy(*texts, read);
        if (translated && !copies) {
            copies = std::make_unique<Copies>();
        }
        // An empty result is assigned as well: it drops the old translation when the text shows as
        // read in the newly selected language.
        if (copies) {
            (*copies).*shown = std::move(translated);
        }
    }
    // The next call may replace or drop the kept translation, so the returned reference should not
    // be held across calls.
    return copies && (*copies).*shown ? *((*copies).*shown) : read;
}

} // namespace

Head::Head(std::string_view name, std::u16string_view desc, std::u16string_view info)
    : name_(name), displayName_(name), copies_(std::make_unique<Copies>()) {
    copies_->desc = desc;
    copies_->info = info;
    desc_ = &copies_->desc;
    info_ = &copies_->info;
    translateShown();
}

Head::Head(std::string_view name, const std::u16string* desc, const std::u16string* info)
    : name_(name), displayName_(name), desc_(desc), info_(info) {
    // A null text is pointed at an empty string of the holder's own, while the other pointer still
    // leads to the definition. Both must be set before translateShown(), which dereferences them.
    if (!desc_ || !info_) {
        copies();
        desc_ = desc_ ? desc_ : &copies_->desc;
        info_ = info_ ? info_ : &copies_->info;
    }
    translateShown();
}

Head::Head(std::string_view name) : name_(name), displayName_(name), copies_(std::make_unique<Copies>()) {
    desc_ = &copies_->desc;
    info_ = &copies_->info;
}

Head::~Head() = default;

Head::Copies& Head::copies() {
    if (!copies_) {
        copies_ = std::make_unique<Copies>();
    }
    return *copies_;
}

// Detaches both texts, even when only one is about to change. The address comparisons leave a text
// that is already owned as it is. Afterwards copies_ is not null, which setDesc() and setInfo()
// rely on.
void Head::copyTexts() {
    Copies& own = copies();
    if (desc_ != &own.desc) {
        own.desc = *desc_;
        desc_ = &own.desc;
    }
    if (info_ != &own.info) {
        own.info = *info_;
        info_ = &own.info;
    }
}

void Head::translateShown() {
    LanguageTexts* texts = languageTexts();
    if (!texts) {
        return;
    }
    if (const LanguageSettings* settings = languageSettings()) {
        texts->setLanguage(settings->getVisLanguage());
    }
    // The name is translated in place and only here, so a later change of language affects the two
    // texts but not the display name.
    texts->translate(displayName_);
    std::optional<std::u16string> desc = shownBy(*texts, *desc_);
    std::optional<std::u16string> info = shownBy(*texts, *info_);
    if (desc || info) {
        // copies() creates the part if needed, so the next line can use copies_ directly. When
        // neither text differs, nothing is allocated.
        copies().descShown = std::move(desc);
        copies_->infoShown = std::move(info);
    }
}

void Head::setDesc(std::u16string_view desc) {
    copyTexts();
    copies_->desc = desc;
    // Without this, a holder with no store at hand would go on showing the translation of the
    // replaced text.
    copies_->descShown.reset();
}

void Head::setInfo(std::u16string_view info) {
    copyTexts();
    copies_->info = info;
    copies_->infoShown.reset();
}

const std::u16string& Head::getDesc() {
    return shownAnew(*desc_, copies_, &Copies::descShown);
}

const std::u16string& Head::getDescLang(int16_t language) {
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
    }
    return getDesc();
}

const std::u16string& Head::getInfo() {
    return shownAnew(*info_, copies_, &Copies::infoShown);
}

void Head::getInfoLang(std::u16string& out, int16_t language) {
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
    }
    out = getInfo();
}

// Translates the text as read, not the shown one, because a text already translated is no longer a
// key the store could find.
std::u16string Head::copyDesc(int16_t language) const {
    return copyTranslated(*desc_, language);
}

std::u16string Head::copyInfo(int16_t language) const {
    return copyTranslated(*info_, language);
}

std::u16string Head::copyDescVariant(int16_t language, int16_t n) const {
    return copyVariant(*desc_, language, n);
}

std::u16string Head::copyInfoVariant(int16_t language, int16_t n) const {
    return copyVariant(*info_, language, n);
}
