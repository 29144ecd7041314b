#pragma once

// The rows of the element-index tables, collected per controller module while the elements are
// walked and written at the end: the pointer tables ("QLI_PntTab.c"), the offset tables
// ("QLI_OffTab.c"), the type and meta tables ("QLI_Meta.c") and the language texts ("QLI_Text.c").
// With instance arrays (Ctr UKE) every module has a second entry, keyed with its trimmed
// controller identifier and "_", that holds only pointer rows.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class ElemIdxRegistry;

// The text as the inside of a C string literal of the index texts: characters below 256 as their
// byte, quotes, backslashes and control characters escaped, every other character as "\x" and four
// hex digits that close the literal and open a new wide one (so no following character extends the
// escape). Cut at 3000 bytes, never inside an escape.
std::string toCLiteralText(std::u16string_view text);
class ExportFile;

// The table rows of one controller module.
struct ElemIdxEntry {
    // Element kinds as the type table numbers them.
    enum Kind { numeric = 1, selection = 2, text = 3, time = 4, date = 5 };

    std::map<uint16_t, std::string> pntRows;
    std::map<uint16_t, std::string> instancePntRows;
    std::map<uint16_t, std::string> offRows;
    std::map<uint16_t, std::string> typeRows;
    // The meta rows by kind (index kind - 1).
    std::array<std::map<uint16_t, std::string>, 5> metaRows;
    // The index names of the elements that give a numeric element its upper and lower limit.
    std::map<uint16_t, std::pair<std::string, std::string>> limits;
    std::string label;
    std::string cName;
    std::string instanceName;
    std::string targetKey;
    bool instance = false;
};

// The range of indices that the Ctr setting RP leaves out of the tables: lo <= index < hi.
struct ExcludedRange {
    int32_t lo = 0;
    int32_t hi = 0;
};
// "lo-hi", or "n" for 0-n; nothing for an empty text. A text that is no range excludes nothing and
// is reported as a warning.
std::optional<ExcludedRange> parseExcludedRange(const std::string& text);

class ElemIdxTables {
public:
    // The largest index a table row can have.
    static constexpr int32_t maxIndex = 0xFFFF;

    ElemIdxTables() = default;
    // Table files still open are dropped: a run that broke off leaves the files before it.
    ~ElemIdxTables();
    ElemIdxTables(const ElemIdxTables&) = delete;
    ElemIdxTables& operator=(const ElemIdxTables&) = delete;

    // Creates the three table files and writes their banners; a file that cannot be made is
    // reported (-31) and its tables are left out.
    void openFiles();
    bool isOpen(int file) const { return files_[file] != nullptr; }

    // The entries of a controller module; with instance arrays (`instanceArrays`) also its instance
    // entry.
    void addModul(const std::string& instanceName, const std::string& targetKey, bool instanceArrays);
    void addModulEntry(const std::string& label, const std::string& cName, const std::string& targetKey);
    void joinLists();

    // Rows of the element walk, for the entry whose target key is `key`: with instance arrays a key
    // holding "_" goes to the instance entry, which keeps only pointer rows.
    void addPntRow(const std::string& key, int32_t index, const std::string& row);
    void addOffRow(const std::string& key, int32_t index, const std::string& row);
    // `kind` as ElemIdxEntry::Kind; other kinds store nothing.
    void addTypeMeta(const std::string& key, int32_t index, int kind, const std::string& row);
    void addNumMeta(const std::string& key, int32_t index, const std::string& upperLimitName,
                    const std::string& lowerLimitName);
    // A pointer row of the module sources, for the first entry of that instance name; it replaces
    // a row of the same index.
    void addElement(const std::string& instanceName, int32_t index, const std::string& row);

    void addText(const std::string& key, const std::string& text) { texts_[key] = text; }
    void addSelText(const std::string& key, const std::string& text, int32_t count) { selTexts_[key] = {text, count}; }

    // "QLI_Text.c" with `languages` columns per text and `subtexts` subtexts per selection text. A
    // key that is no C name is reported as a warning and left out.
    bool writeTextFile(int32_t languages, int32_t subtexts) const;
    // The pointer, offset and meta tables of every entry; `registry` gives the limit elements'
    // indices and `excluded` the indices left out.
    void writeTables(const ElemIdxRegistry& registry, std::optional<ExcludedRange> excluded);
    // False when a file could not be written (each reported).
    bool closeFiles();
    void freeEntries();

    const std::list<ElemIdxEntry>& entries() const { return entries_; }
    const std::map<std::string, std::string>& texts() const { return texts_; }

private:
    ElemIdxEntry* entryFor(const std::string& key);
    void write(int file, const std::string& text);

    std::array<ExportFile*, 3> files_{};
    std::list<ElemIdxEntry> entries_;
    // The entries of the module being walked until joinLists appends them.
    std::list<ElemIdxEntry> pending_;
    ElemIdxEntry* current_ = nullptr;
    ElemIdxEntry* currentInstance_ = nullptr;
    std::map<std::string, std::string> texts_;
    struct SelText {
        std::string names;
        int32_t count = 0;
    };
    std::map<std::string, SelText> selTexts_;
};

// The table files, by their place in ElemIdxTables.
enum ElemIdxTableFile { qliPntTabFile = 0, qliOffTabFile = 1, qliMetaFile = 2 };
