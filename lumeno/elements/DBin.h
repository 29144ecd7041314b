#pragma once

// The selection template: the selection texts, descriptions and C define names of a selection
// element, the defines of "dev_def.h", and the widths and columns in which the texts are shown.
// A negative NumSel makes a multiselective template: a bit set of |NumSel| bits.

#include "lumeno/elements/Device.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DBin : public Device {
public:
    static constexpr std::size_t maxTextLength = 127;
    static constexpr int16_t maxColumns = 10;

    // Unknown names are ignored. Answers 0.
    int setAttr(std::string_view name, std::string_view value);
    // "SelTxt", "DescTxt" or "Define" of entry n. An entry that the tables set up by "NumSel" do
    // not hold is refused with message 83. Answers 0.
    int setEntryAttr(std::string_view name, std::u16string_view value, int16_t n);
    // The value read in the code page.
    int setEntryAttrText(std::string_view name, std::string_view value, int16_t n);

    Device* clone() const override;
    int16_t getType() const override { return 2; }

    int32_t getNumSel() const { return numSel_; }
    // |NumSel|.
    std::size_t entryCount() const;
    // Whether "NumSel" set up the entry tables.
    bool hasEntries() const { return tables_; }
    // The number of entries that the model file holds, given before the attributes; -1 unknown.
    void setExpectedEntryCount(int32_t count) { expectedEntries_ = count; }
    int32_t getExpectedEntryCount() const { return expectedEntries_; }

    // --- Entries (an n beyond the entries gives an empty text) --------------------------------

    std::u16string getSelTxt(int16_t n) const;
    // SelTxt, "_" and k: the key of a numbered sub-text.
    std::u16string getSelTxtNumbered(int16_t n, int k) const;
    // SelTxt translated into the language selected in the text store.
    std::u16string copySelTxt(int16_t n) const;
    // The shown selection text, translated.
    std::u16string getShownSelTxt(int16_t n) const;
    std::u16string getDescTxt(int16_t n) const;
    std::u16string copyDescTxt(int16_t n) const;
    std::u16string getShownDescTxt(int16_t n) const;
    std::string getDefine(int16_t n) const;

    // --- Widths and columns; they leave other languages selected in the text store -----------

    void computeShownColumns();
    void computeCtrColumns();
    int32_t columnLayoutWidth() const;
    // Pads or cuts the shown selection texts to the widest translation.
    int32_t computeShownSelWidth();
    int32_t computeCtrSelWidth() const;

    std::u16string defaultText;
    int32_t shownWidth = 0;
    // Set by the first element that writes this template's tables in a target export.
    uint8_t generated = 0;
    std::array<int16_t, 4> generatedNumbers{};
    int16_t columnCount = 0;
    std::array<int16_t, maxColumns> columnWidths{};
    std::array<int16_t, maxColumns> columnFlags{};

protected:
    void setOwnLanguage(int16_t language) override;
    void checkOwn() override;
    void writeOwnDefines(std::string& file) const override;
    void resetOwnRunMarks() override { generated = 0; }

private:
    struct Entry {
        std::u16string shownSel;
        std::u16string sel;
        std::u16string shownDesc;
        std::u16string desc;
        std::string define;
    };

    void setNumSel(int32_t numSel);
    const Entry* entry(int16_t n) const;
    // Entries n with n < NumSel: none for a multiselective template.
    std::size_t singleSelectionCount() const;
    // Scans one text for its columns; answers the columns ended and the length after the last.
    std::pair<int16_t, int32_t> scanColumns(std::u16string_view text);

    int32_t numSel_ = 0;
    int32_t expectedEntries_ = -1;
    bool tables_ = false;
    std::vector<Entry> entries_;
};

// A new empty selection template at the end of the run's chain.
DBin* newDBin();
