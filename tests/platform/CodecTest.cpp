/*
 * Checks the conversions among Windows-1252, UTF-8, UTF-16 and UTF-16LE bytes, in memory and
 * through files. Tables pair an input with its exact result, and round trips then run whole ranges
 * through both directions. Characters that Windows-1252 cannot hold become a replacement the
 * caller chooses, while broken UTF-8 and lone surrogates become U+FFFD. One test takes its
 * expected text from an external iconv run, so it needs /usr/bin/iconv on the machine.
 */
#include "platform/Codec.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using namespace platform;

namespace {

// The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
// end. The string starts with a zero byte, so it has to be handled by its size and not as a C
// string.
std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

// The rows sit at the edges where the rule changes: 0x7F still maps to its own number, 0x80 jumps
// to U+20AC, 0x81 keeps its number again, and from 0xA0 on byte and unit agree.
TEST(CodecWindows1252, CodePageCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unit;
    } cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
        {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xDF, 0x00DF}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        // The count-and-character constructor gives a string of length one even for byte 0x00.
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(windows1252ToUtf16(byte), std::u16string(1, c.unit)) << "byte " << int(c.byte);
        EXPECT_EQ(utf16ToWindows1252(std::u16string(1, c.unit)), byte) << "byte " << int(c.byte);
    }
}

TEST(CodecWindows1252, EveryByteSurvivesRoundTrip) {
    const std::string bytes = allBytes();
    const std::u16string wide = windows1252ToUtf16(bytes);
    ASSERT_EQ(wide.size(), 256u);
    // A set drops duplicates, so 256 entries mean that no two bytes decode to the same unit. If
    // two did, the way back could not restore both.
    EXPECT_EQ(std::set<char16_t>(wide.begin(), wide.end()).size(), 256u);
    EXPECT_EQ(utf16ToWindows1252(wide), bytes);
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(bytes)), bytes);
}

// Every byte that the code page defines decodes as iconv, a reader that is not ours, decodes it; the
// five bytes it leaves undefined (which iconv refuses) stay the control characters of their number.
TEST(CodecWindows1252, DecodesAsIconvDoes) {
    const std::string undefined = "\x81\x8D\x8F\x90\x9D";
    std::string defined;
    // Control characters below 0x20 and 0x7F stay out of the text handed to iconv; the test above
    // already takes them through the round trip.
    for (int b = 0x20; b < 256; ++b) {
        if (b != 0x7F && undefined.find(static_cast<char>(b)) == std::string::npos) {
            defined += static_cast<char>(b);
        }
    }
    const TempFolder dir;
    dir.write("bytes", defined);
    const ProgramOutcome iconv =
        runProgram("/usr/bin/iconv", {"-f", "WINDOWS-1252", "-t", "UTF-8", (dir / "bytes").string()});
    // Stops here on failure, because the output of a failed run is no reference to compare with.
    ASSERT_EQ(iconv.exitCode, 0) << iconv.err;
    EXPECT_EQ(windows1252ToUtf8(defined), iconv.out);
    EXPECT_EQ(utf8ToWindows1252(iconv.out), defined);
    EXPECT_EQ(windows1252ToUtf16(undefined), u"\u0081\u008D\u008F\u0090\u009D");
}

TEST(CodecWindows1252, CharactersOutsideTheCodePageAreReplaced) {
    struct Case {
        std::u16string text;
        char replacement;
        std::string expected;
    } cases[] = {
        {u"a\u4E2Db", '?', "a?b"},
        {u"\u0080", '?', "?"},                     // a C1 control that the code page gives to the euro sign
        {u"x\U0001F600y", '?', "x?y"},             // a surrogate pair is one character
        {std::u16string(u"x\xD800y"), '?', "x?y"}, // a lone surrogate too
        {u"\u20AC\u03A9", '_', "\x80_"},
        {u"\u20AC\u0141A", '?', "\x80?A"}, // neither keeps its low byte (0xAC, 0x41)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16ToWindows1252(c.text, c.replacement), c.expected);
    }
}

TEST(CodecUtf8, WindowsTextToUtf8AndBack) {
    EXPECT_EQ(windows1252ToUtf8("\xE4\x80"), "\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(utf8ToWindows1252("\xC3\xA4\xE2\x82\xAC"), "\xE4\x80");
    EXPECT_EQ(utf8ToWindows1252("\xE4\xB8\xAD", '#'), "#");
}

TEST(CodecUtf8, FirstInvalidSequenceIsFound) {
    struct Case {
        std::string text;
        std::optional<std::size_t> invalid;
    };
    // Offsets count bytes and name the start of the bad sequence: in the fifth row the two-byte
    // character fills 0 and 1, the unfinished one starts at 2, and 2 is expected, not the end at
    // 4. The literal before "e" is split because a hex escape takes in all hex digits that follow
    // it.
    const Case cases[] = {
        {"plain", std::nullopt},
        {"M\xC3\xBCller \xEF\xBF\xBD", std::nullopt}, // a replacement character written as such
        {"Stra\xDF" "e", 4},                              // Windows-1252
        {"ab\x80", 2},                                    // a continuation without its lead
        {"\xC3\xBC\xE2\x82", 2},                          // cut short
        {"\xC0\xAF", 0},                                  // too long a form
        {"\xED\xA0\x80", 0},                              // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstInvalidUtf8(c.text), c.invalid) << c.text;
    }
}

TEST(CodecUtf8, ValidTextRoundTrips) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"A", u"A"},
        {"\xC3\xA4", u"\u00E4"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"\xF4\x8F\xBF\xBF", std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(CodecUtf8, BrokenInputBecomesReplacementCharacter) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\x80x", u"\uFFFDx"},
        {"ab\xC3", u"ab\uFFFD"},
        {"\xC0\xAF", u"\uFFFD"},         // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.expected);
    }
    // Whatever a broken sequence swallows, the ASCII after it survives.
    const std::u16string cut = utf8ToUtf16("\xE2\x82"
                                           "A");
    // Guards the next line, since back() on an empty string is undefined.
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), u'A');
    // The first unit that is not U+FFFD must be the last one, so nothing but replacement
    // characters stands before the A. How many there are is left open.
    EXPECT_EQ(cut.find_first_not_of(u'\uFFFD'), cut.size() - 1);
}

TEST(CodecUtf8, LoneSurrogatesBecomeReplacementCharacter) {
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xD800), u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
    // Two surrogates in the wrong order do not form a pair, so each is replaced by itself.
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDE00), char16_t(0xD83D)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CodecUtf16Le, EncodeAndDecode) {
    const std::u16string text = u"A\u20AC";
    // The lengths are given because the zero byte after A would end the string early. Low bytes
    // come first: the mark U+FEFF is FF FE and U+20AC is AC 20.
    EXPECT_EQ(encodeUtf16Le(text, true), std::string("\xFF\xFE"
                                                     "A\0\xAC\x20",
                                                     6));
    EXPECT_EQ(encodeUtf16Le(text, false), std::string("A\0\xAC\x20", 4));
    EXPECT_TRUE(startsWithUtf16LeBom(encodeUtf16Le(text, true)));
    EXPECT_FALSE(startsWithUtf16LeBom(encodeUtf16Le(text, false)));
    EXPECT_EQ(decodeUtf16Le(encodeUtf16Le(text, true)), text);
    EXPECT_EQ(decodeUtf16Le(encodeUtf16Le(text, false)), text);
    // Three bytes hold one whole unit, 41 00; the odd byte 42 at the end is dropped.
    EXPECT_EQ(decodeUtf16Le(std::string("A\0B", 3)), u"A");
}

TEST(CodecUtf16Le, FilesWithAndWithoutByteOrderMark) {
    const TempFolder dir;
    const std::u16string text = u"[Sektion]\r\nName=\u00C4rger \u20AC\r\n";

    ASSERT_TRUE(writeUtf16LeFile(dir / "with.ini", text, true));
    // Looks at the raw bytes before reading back, so a writer and a reader that shared the same
    // mistake would not pass.
    EXPECT_EQ(dir.read("with.ini"), encodeUtf16Le(text, true));
    EXPECT_EQ(readUtf16LeFile(dir / "with.ini"), text);

    // Written as raw bytes, so that only the reader is under test here.
    dir.write("without.ini", encodeUtf16Le(text, false));
    EXPECT_EQ(readUtf16LeFile(dir / "without.ini"), text);

    // A missing file gives nullopt, which a caller can tell from a file with empty text.
    EXPECT_EQ(readUtf16LeFile(dir / "missing.ini"), std::nullopt);
}

} // namespace
