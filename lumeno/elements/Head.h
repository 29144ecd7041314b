#pragma once

// The name and the two multilingual texts (description and information) of an element or a
// module. The texts are kept as read from the model, where they may be keys of the language
// store, and as last handed out in a language.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Head {
public:
    // Without a language store the display copies are the texts as given. With one, the
    // visualisation language is selected in the store and the copies are translated into it.
    Head(std::string_view name, std::u16string_view desc, std::u16string_view info);
    // The texts as read are `desc` and `info` where they stand, not copies: those of the definition
    // the holder is built from, which outlives it. A null text is empty. Shown as above.
    Head(std::string_view name, const std::u16string* desc, const std::u16string* info);
    // A name without texts, shown as it stands; needs no run.
    explicit Head(std::string_view name);
    ~Head();
    Head(const Head&) = delete;
    Head& operator=(const Head&) = delete;

    // As read.
    const std::string& getName() const { return name_; }
    const std::u16string& getRawDesc() const { return *desc_; }
    const std::u16string& getRawInfo() const { return *info_; }

    // Replaces the description, as read and as shown.
    void setDesc(std::u16string_view desc);
    // Replaces the information, as read and as shown.
    void setInfo(std::u16string_view info);

    // The name in the visualisation language of the construction; name lookups compare with it.
    const std::string& getDisplayName() const { return displayName_; }

    // The description in the language selected in the store (translated anew each time).
    const std::u16string& getDesc();
    // Selects `language` in the store first; it stays selected.
    const std::u16string& getDescLang(int16_t language);
    const std::u16string& getInfo();
    void getInfoLang(std::u16string& out, int16_t language);

    // The text translated into `language`; the store's selected language is left as it was.
    std::u16string copyDesc(int16_t language) const;
    std::u16string copyInfo(int16_t language) const;

    // Numbered variant `n` of a text that is a key of the store ("<key>_<n>"), translated into
    // `language`; empty for a plain text and when nothing but "_<n>" would remain.
    std::u16string copyDescVariant(int16_t language, int16_t n) const;
    std::u16string copyInfoVariant(int16_t language, int16_t n) const;

private:
    // What the holder keeps of its own: the texts as read unless they are a definition's, and each
    // text as last shown where the store translated it. A plant has an element for nearly every
    // definition, and most texts are no keys of the store: the elements' texts stay with the
    // definitions, and this part is made only for a holder that needs it.
    struct Copies {
        std::u16string desc;
        std::u16string info;
        std::optional<std::u16string> descShown;
        std::optional<std::u16string> infoShown;
    };
    Copies& copies();
    // The texts as read become the holder's own copies.
    void copyTexts();
    // Translates the texts to show into the store's selected language.
    void translateShown();

    std::string name_;
    std::string displayName_;
    // Never null: the holder's copies or the definition's texts.
    const std::u16string* desc_ = nullptr;
    const std::u16string* info_ = nullptr;
    std::unique_ptr<Copies> copies_;
};
