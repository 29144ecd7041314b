#pragma once
// Texts already stored in the text tables of a design compilation, so that the generator can
// reuse a text's index and its offsets in every language instead of storing it again.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

class TextDictionary {
public:
    // One offset per language table; a chain never holds more tables than this.
    static constexpr int maxLanguages = 50;
    static constexpr int32_t notFound = 0xFFFF;
    using Offsets = std::array<int32_t, maxLanguages>;

    // Answers the text's index and copies its offsets, or notFound (offsets untouched) when the
    // text was never inserted. Texts compare exactly.
    int32_t find(const std::u16string& text, Offsets& offsets) const;
    // Stores the record of the text, replacing an earlier one.
    void insert(const std::u16string& text, int32_t index, const Offsets& offsets);
    void clear() { records_.clear(); }

private:
    struct Record {
        int32_t index = 0;
        Offsets offsets{};
    };
    std::unordered_map<std::u16string, Record> records_;
};
