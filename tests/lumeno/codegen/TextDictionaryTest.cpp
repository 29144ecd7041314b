/*
 * Checks that the dictionary gives back the index and offsets stored under exactly the same text,
 * and that a second insert replaces both.
 */
#include "lumeno/codegen/TextDictionary.h"

#include <gtest/gtest.h>

namespace {

TEST(TextDictionary, FindsExactTextsAndReplacesOnInsert) {
    TextDictionary dictionary;
    TextDictionary::Offsets offsets{};
    offsets[0] = 4;
    offsets[49] = 96;
    dictionary.insert(u"Pumpe", 3, offsets);

    TextDictionary::Offsets found{};
    EXPECT_EQ(dictionary.find(u"Pumpe", found), 3);
    EXPECT_EQ(found, offsets);

    for (const char16_t* other : {u"pumpe", u"Pumpe ", u""})
        EXPECT_EQ(dictionary.find(other, found), TextDictionary::notFound) << std::u16string(other).size();

    // Slots 0 and 49 are zero here, so leftovers of the first insert would show.
    TextDictionary::Offsets replaced{};
    replaced[1] = 8;
    dictionary.insert(u"Pumpe", 7, replaced);
    EXPECT_EQ(dictionary.find(u"Pumpe", found), 7);
    EXPECT_EQ(found, replaced);
}

} // namespace
