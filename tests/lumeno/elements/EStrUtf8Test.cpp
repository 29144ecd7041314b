#include "lumeno/elements/Utf8Decode.h"
#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (const uint8_t b : bytes) {
        out += "0123456789ABCDEF"[b >> 4];
        out += "0123456789ABCDEF"[b & 0xF];
        out += ' ';
    }
    return out;
}

TEST(EStrUtf8, CharactersOfOneToThreeBytesAndBrokenSequences) {
    struct Case {
        std::vector<uint8_t> bytes;
        char16_t character;
        std::size_t used;
    };
    const Case cases[] = {
        {{0x41}, u'A', 1},
        {{0x00, 0x41}, u'\0', 1},
        {{0x7F}, 0x7F, 1},
        {{0xC3, 0xA4, 0x41}, 0xE4, 2},
        {{0xDF, 0xBF}, 0x7FF, 2},
        {{0xE2, 0x82, 0xAC}, 0x20AC, 3},
        {{0xEF, 0xBF, 0xBF, 0x41}, 0xFFFF, 3},
        // Cut by the end of the bytes.
        {{0xC3}, 0xFFFD, 1},
        {{0xE2}, 0xFFFD, 1},
        {{0xE2, 0x82}, 0xFFFD, 2},
        // A lead byte without its continuation bytes.
        {{0xC3, 0x41}, 0xFFFD, 1},
        {{0xC3, 0x00}, 0xFFFD, 1},
        {{0xE2, 0x41, 0x42}, 0xFFFD, 1},
        {{0xE2, 0x82, 0x41}, 0xFFFD, 2},
        // No lead byte of a one- to three-byte sequence.
        {{0x80, 0x80}, 0xFFFD, 1},
        {{0xBF}, 0xFFFD, 1},
        {{0xF0, 0x9F, 0x98, 0x80}, 0xFFFD, 1},
        {{0xFF, 0x80}, 0xFFFD, 1},
        {{}, 0xFFFD, 0},
    };
    for (const Case& c : cases) {
        // Exactly as long as the bytes, so that a read past them is a read past the allocation.
        const std::vector<uint8_t> bytes = c.bytes;
        char16_t out = u'?';
        EXPECT_EQ(decodeUtf8Char(bytes, out), c.used) << hex(c.bytes);
        EXPECT_EQ(static_cast<unsigned>(out), static_cast<unsigned>(c.character)) << hex(c.bytes);
    }
}

TEST(EStrUtf8, ASequenceCutByTheEndReadsNothingBeyondIt) {
    // The byte behind the end would complete the euro sign.
    const std::array<uint8_t, 3> block{0xE2, 0x82, 0xAC};
    char16_t out = 0;
    EXPECT_EQ(decodeUtf8Char(std::span(block).first(2), out), 2U);
    EXPECT_EQ(out, 0xFFFD);

    std::array<char16_t, 4> text{u'x', u'x', u'x', u'x'};
    EXPECT_EQ(decodeUtf8(std::span(block).first(2), text), 1U);
    EXPECT_EQ(std::u16string(text.begin(), text.end()), u"\uFFFDxxx");
}

TEST(EStrUtf8, TextsEndAtTheCountTheZeroOrTheLastByte) {
    struct Case {
        std::string bytes;
        std::size_t count;
        std::u16string expected;
    };
    const Case cases[] = {
        {"A\xC3\xA4\xE2\x82\xAC", 8, u"A\u00E4\u20AC"},
        {std::string("AB\0CD", 5), 8, u"AB"},
        {"ABCDEF", 3, u"ABC"},
        {"\xC3\xA4\xC3\xA4\xC3\xA4", 2, u"\u00E4\u00E4"},
        {"A\xE2\x82", 8, u"A\uFFFD"},
        {"\xF0\x9F\x98\x80", 8, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xC3"
         "A",
         8,
         u"\uFFFD"
         "A"},
        {"", 8, u""},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        // A mark behind the count shows that no terminator and nothing beyond the count is written.
        std::vector<char16_t> out(c.count + 1, u'#');
        const std::size_t written = decodeUtf8(bytes, std::span(out).first(c.count));
        EXPECT_EQ(std::u16string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)), c.expected)
            << platform::windows1252ToUtf8(c.bytes);
        EXPECT_EQ(out[written], u'#') << platform::windows1252ToUtf8(c.bytes);
        EXPECT_EQ(out[c.count], u'#') << platform::windows1252ToUtf8(c.bytes);
    }
}

} // namespace
