#pragma once

// The model's language text store: texts of the model (surface texts, element descriptions,
// selection texts) translated into the selected language. Sections come from the model's text
// definition blocks and from language files; the newest section is asked first.

#include "lumeno/plugin/DisplayTextMetrics.h"
#include "lumeno/plugin/LanguageList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class LanguageTexts {
public:
    struct Translation {
        int16_t language;
        std::u16string text;
    };

    struct Entry {
        std::vector<Translation> translations;
        int16_t number = -1;
        // Set by the lookups that ask for it; the entries left at 0 are listed as unused.
        int16_t used = 0;
    };

    // The texts of one language file or one text definition block.
    class Section {
    public:
        Section(std::string name, std::string origin) : name_(std::move(name)), origin_(std::move(origin)) {}

        const std::string& name() const { return name_; }
        const std::string& origin() const { return origin_; }
        const std::map<std::u16string, Entry>& texts() const { return texts_; }
        // None when the file's language line was rejected.
        const LanguageList* languages() const { return languages_.get(); }
        Section* next() const { return next_.get(); }

        // Gives the key at the position and moves on (false); at the end starts over (true).
        bool nextKey(std::u16string& key);

    private:
        friend class LanguageTexts;

        std::string name_;
        std::string origin_;
        std::map<std::u16string, Entry> texts_;
        // Map positions stay valid while entries are added; none set means the first.
        std::optional<std::map<std::u16string, Entry>::const_iterator> position_;
        std::unique_ptr<LanguageList> languages_;
        std::unique_ptr<Section> next_;
    };

    LanguageTexts() = default;
    ~LanguageTexts();
    LanguageTexts(const LanguageTexts&) = delete;
    LanguageTexts& operator=(const LanguageTexts&) = delete;

    // Numbers of 100 and above select the short texts; the embedded display decides which form
    // the project shows.
    void setLanguage(int16_t number);
    int16_t getLanguage() const { return language_; }

    // Replaces the text by its translation in the selected language; a text without one stays.
    // The sections are asked newest first, and one without texts ends the search.
    // A `mark` other than 0 marks the entry as used. Answers the entry's number field (-1).
    int16_t translate(std::u16string& text, int16_t mark = 0);
    // The 8-bit text is read and written back in the code page.
    int16_t translate(std::string& text, int16_t mark = 0);
    // 1 when a section holds the text, 0 when none does, 0xFFFF for an empty text or when a
    // section without texts comes first.
    uint16_t contains(std::u16string_view text) const;

    // Reads "..\ksml\<name>" of the project folder. 0 when it was read, 1 when it could not be
    // opened, lacks its "ID" line or holds no text; further files are then not read. A last line
    // without a line break behind it is not taken.
    int importLanguageFile(std::string_view name);
    // A TEXTDEF block of the model: "ID: GR, UK;" then records `key: 20, "Text", "Text";` (a
    // length followed by "p" counts pixels). 0 when read, 1 when it ends before the first record.
    int importTextDefinitions(std::u16string_view text, std::string_view type, std::string_view origin);
    // The end of loading, which has nothing left to do.
    void finish() {}

    const Section* head() const { return head_.get(); }
    // The first section of that name from `from` on (the newest when null).
    const Section* findSection(std::string_view name, const Section* from = nullptr) const;

    int16_t getLanguageCount() const;
    int16_t headLanguageCount() const;
    void markLanguages(LanguageFlags& flags) const;

    // The records of every section for the model export, with the flagged languages.
    void writeTextDefinitions(const LanguageFlags& flags, std::u16string& text) const;

    // The keys of the text definitions that contain "XTXT"; empty after the last.
    void rewindList() { listPosition_ = 0; }
    std::u16string nextListEntry();

    // Writes "unused.txt" into the project folder: the never used texts of each section, then
    // the unused controller bitmaps that `unusedBitmaps` appends as lines. False when the file
    // could not be written.
    bool writeUnusedList(const std::function<void(std::u16string&)>& unusedBitmaps) const;

    // The embedded displays of the model, whose text length setting chooses the language block
    // and whose character width measures texts counted in pixels; not owned, null while no model
    // tells them.
    void setDisplayMetrics(const DisplayTextMetrics* metrics) { displayMetrics_ = metrics; }

private:
    Section& pushSection(std::string name, std::string origin);
    void addEntry(Section& section, const std::u16string& key, Entry entry);
    std::u16string fitTranslation(const std::u16string& key, std::u16string translation, int maxLength, bool pixels,
                                  int16_t language) const;
    int16_t lookup(std::u16string& text, int16_t language, int16_t mark);

    // The entry that a lookup of each text finds in the sections that follow the head up to the
    // first empty one, the head included once it holds texts; kept in step as the newest section
    // is filled, and built again from the sections after a change elsewhere.
    void rebuildLookupIndex();

    int16_t language_ = 0;
    std::unique_ptr<Section> head_;
    // Views of the keys in the sections' maps, whose nodes stay while the sections do.
    std::unordered_map<std::u16string_view, Entry*> lookupIndex_;
    bool lookupIndexCurrent_ = true;
    // Every key of every section, for the report of a text defined twice.
    std::unordered_set<std::u16string_view> everyKey_;
    std::vector<std::u16string> xtxtKeys_;
    std::size_t listPosition_ = 0;
    const DisplayTextMetrics* displayMetrics_ = nullptr;
};
