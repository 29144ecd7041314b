/*
 * Looks texts up in a hash map that insert fills, one record per distinct text.
 */
#include "lumeno/codegen/TextDictionary.h"

int32_t TextDictionary::find(const std::u16string& text, Offsets& offsets) const {
    const auto found = records_.find(text);
    if (found == records_.end())
        return notFound;
    // Overwrites all 50 entries, including those of unused languages.
    offsets = found->second.offsets;
    return found->second.index;
}

void TextDictionary::insert(const std::u16string& text, int32_t index, const Offsets& offsets) {
    records_.insert_or_assign(text, Record{index, offsets});
}
