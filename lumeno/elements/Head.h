#pragma once

// The name and the two multilingual texts (description and information) of an element or a
// module. The texts are kept as read from the model, where they may be keys of the language
// store, and as last handed out in a language.

#include <cstdint>
#include <string>
#include <string_view>

class Head {
public:
    // Without a language store the display copies are the texts as given. With one, the
    // visualisation language is selected in the store and the copies are translated into it.
    Head(std::string_view name, std::u16string_view desc, std::u16string_view info);
    // A name without texts, shown as it stands; needs no run.
    explicit Head(std::string_view name) : name_(name), displayName_(name) {}

    // As read.
    const std::string& getName() const { return name_; }
    const std::u16string& getRawDesc() const { return desc_; }
    const std::u16string& getRawInfo() const { return info_; }

    // Replaces the description, as read and as shown.
    void setDesc(std::u16string_view desc) {
        desc_ = desc;
        descLang_ = desc;
    }
    // Replaces the information, as read and as shown.
    void setInfo(std::u16string_view info) {
        info_ = info;
        infoLang_ = info;
    }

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
    std::string name_;
    std::u16string desc_;
    std::u16string info_;
    std::string displayName_;
    std::u16string descLang_;
    std::u16string infoLang_;
};
