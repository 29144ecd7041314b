/*
 * Checks the DES functions against published values and then the rules for buffers around them.
 * Keys and blocks are written as 64-bit numbers, which keyOf and bytesOf turn into bytes and
 * encipher and decipher turn back, so that the tables read as in the standard. The buffer
 * functions work in place on whole blocks of 8 bytes; piEncode and piDecode add a key given as
 * text and, when encoding, a terminating zero behind the last block. Refused calls are checked to
 * leave the buffer as it was.
 */
#include "lumeno/plugin/Des.h"
#include "interfaces/PlugInModes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The most significant byte comes first, whatever the byte order of the machine:
// 0x0123456789ABCDEF gives key[0] = 0x01 and key[7] = 0xEF.
DesKey keyOf(uint64_t value) {
    DesKey key{};
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
    }
    return key;
}

// Uses the same byte order as keyOf. The string is created with its full size of 8 because a block
// may contain zero bytes, which must not shorten it.
std::string bytesOf(uint64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>(value >> (56 - 8 * i));
    }
    return bytes;
}

uint64_t encipher(uint64_t key, uint64_t plain) {
    std::string block = bytesOf(plain);
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(desEncipherBuffer(block, 8, keyOf(key)));
    uint64_t result = 0;
    for (const char c : block) {
        // The cast stops sign extension: where char is signed, a byte of 0x85 would widen to a
        // number with its upper bits set and overwrite the bytes collected so far.
        result = (result << 8) | static_cast<unsigned char>(c);
    }
    return result;
}

// The counterpart of encipher for one block, with the same byte order, so the two can be compared
// on plain numbers.
uint64_t decipher(uint64_t key, uint64_t cipher) {
    std::string block = bytesOf(cipher);
    EXPECT_TRUE(desDecipherBuffer(block, 8, keyOf(key)));
    uint64_t result = 0;
    for (const char c : block) {
        result = (result << 8) | static_cast<unsigned char>(c);
    }
    return result;
}

// One row serves both directions: plain must become cipher under the key, and cipher must become
// plain again.
struct KnownAnswer {
    uint64_t key;
    uint64_t plain;
    uint64_t cipher;
};

// The published known-answer values: the standard's worked example, the NBS validation set
// (variable plain text, variable key, substitution-table entries) and the ECB example of FIPS 81.
const KnownAnswer knownAnswers[] = {
    {0x133457799BBCDFF1, 0x0123456789ABCDEF, 0x85E813540F0AB405},
    {0x0101010101010101, 0x0000000000000000, 0x8CA64DE9C1B123A7},
    {0x0101010101010101, 0x8000000000000000, 0x95F8A5E5DD31D900},
    {0x0101010101010101, 0x4000000000000000, 0xDD7F121CA5015619},
    {0x0101010101010101, 0x2000000000000000, 0x2E8653104F3834EA},
    {0x0101010101010101, 0x1000000000000000, 0x4BD388FF6CD81D4F},
    {0x0101010101010101, 0x0800000000000000, 0x20B9E767B2FB1456},
    {0x0101010101010101, 0x0400000000000000, 0x55579380D77138EF},
    {0x0101010101010101, 0x0200000000000000, 0x6CC5DEFAAF04512F},
    {0x0101010101010101, 0x0100000000000000, 0x0D9F279BA5D87260},
    {0x0101010101010101, 0x0080000000000000, 0xD9031B0271BD5A0A},
    {0x0101010101010101, 0x0040000000000000, 0x424250B37C3DD951},
    {0x0101010101010101, 0x0020000000000000, 0xB8061B7ECD9A21E5},
    {0x0101010101010101, 0x0010000000000000, 0xF15D0F286B65BD28},
    {0x0101010101010101, 0x0008000000000000, 0xADD0CC8D6E5DEBA1},
    {0x0101010101010101, 0x0004000000000000, 0xE6D5F82752AD63D1},
    {0x0101010101010101, 0x0002000000000000, 0xECBFE3BD3F591A5E},
    {0x0101010101010101, 0x0001000000000000, 0xF356834379D165CD},
    {0x0101010101010101, 0x0000800000000000, 0x2B9F982F20037FA9},
    {0x0101010101010101, 0x0000400000000000, 0x889DE068A16F0BE6},
    {0x0101010101010101, 0x0000200000000000, 0xE19E275D846A1298},
    {0x0101010101010101, 0x0000100000000000, 0x329A8ED523D71AEC},
    {0x0101010101010101, 0x0000080000000000, 0xE7FCE22557D23C97},
    {0x0101010101010101, 0x0000040000000000, 0x12A9F5817FF2D65D},
    {0x0101010101010101, 0x0000020000000000, 0xA484C3AD38DC9C19},
    {0x0101010101010101, 0x0000010000000000, 0xFBE00A8A1EF8AD72},
    {0x0101010101010101, 0x0000008000000000, 0x750D079407521363},
    {0x0101010101010101, 0x0000004000000000, 0x64FEED9C724C2FAF},
    {0x0101010101010101, 0x0000002000000000, 0xF02B263B328E2B60},
    {0x0101010101010101, 0x0000001000000000, 0x9D64555A9A10B852},
    {0x0101010101010101, 0x0000000800000000, 0xD106FF0BED5255D7},
    {0x0101010101010101, 0x0000000400000000, 0xE1652C6B138C64A5},
    {0x0101010101010101, 0x0000000200000000, 0xE428581186EC8F46},
    {0x0101010101010101, 0x0000000100000000, 0xAEB5F5EDE22D1A36},
    {0x0101010101010101, 0x0000000080000000, 0xE943D7568AEC0C5C},
    {0x0101010101010101, 0x0000000040000000, 0xDF98C8276F54B04B},
    {0x0101010101010101, 0x0000000020000000, 0xB160E4680F6C696F},
    {0x0101010101010101, 0x0000000010000000, 0xFA0752B07D9C4AB8},
    {0x0101010101010101, 0x0000000008000000, 0xCA3A2B036DBC8502},
    {0x0101010101010101, 0x0000000004000000, 0x5E0905517BB59BCF},
    {0x0101010101010101, 0x0000000002000000, 0x814EEB3B91D90726},
    {0x0101010101010101, 0x0000000001000000, 0x4D49DB1532919C9F},
    {0x0101010101010101, 0x0000000000800000, 0x25EB5FC3F8CF0621},
    {0x0101010101010101, 0x0000000000400000, 0xAB6A20C0620D1C6F},
    {0x0101010101010101, 0x0000000000200000, 0x79E90DBC98F92CCA},
    {0x0101010101010101, 0x0000000000100000, 0x866ECEDD8072BB0E},
    {0x0101010101010101, 0x0000000000080000, 0x8B54536F2F3E64A8},
    {0x0101010101010101, 0x0000000000040000, 0xEA51D3975595B86B},
    {0x0101010101010101, 0x0000000000020000, 0xCAFFC6AC4542DE31},
    {0x0101010101010101, 0x0000000000010000, 0x8DD45A2DDF90796C},
    {0x0101010101010101, 0x0000000000008000, 0x1029D55E880EC2D0},
    {0x0101010101010101, 0x0000000000004000, 0x5D86CB23639DBEA9},
    {0x0101010101010101, 0x0000000000002000, 0x1D1CA853AE7C0C5F},
    {0x0101010101010101, 0x0000000000001000, 0xCE332329248F3228},
    {0x0101010101010101, 0x0000000000000800, 0x8405D1ABE24FB942},
    {0x0101010101010101, 0x0000000000000400, 0xE643D78090CA4207},
    {0x0101010101010101, 0x0000000000000200, 0x48221B9937748A23},
    {0x0101010101010101, 0x0000000000000100, 0xDD7C0BBD61FAFD54},
    {0x0101010101010101, 0x0000000000000080, 0x2FBC291A570DB5C4},
    {0x0101010101010101, 0x0000000000000040, 0xE07C30D7E4E26E12},
    {0x0101010101010101, 0x0000000000000020, 0x0953E2258E8E90A1},
    {0x0101010101010101, 0x0000000000000010, 0x5B711BC4CEEBF2EE},
    {0x0101010101010101, 0x0000000000000008, 0xCC083F1E6D9E85F6},
    {0x0101010101010101, 0x0000000000000004, 0xD2FD8867D50D2DFE},
    {0x0101010101010101, 0x0000000000000002, 0x06E7EA22CE92708F},
    {0x0101010101010101, 0x0000000000000001, 0x166B40B44ABA4BD6},
    {0x8001010101010101, 0x0000000000000000, 0x95A8D72813DAA94D},
    {0x4001010101010101, 0x0000000000000000, 0x0EEC1487DD8C26D5},
    {0x2001010101010101, 0x0000000000000000, 0x7AD16FFB79C45926},
    {0x1001010101010101, 0x0000000000000000, 0xD3746294CA6A6CF3},
    {0x0801010101010101, 0x0000000000000000, 0x809F5F873C1FD761},
    {0x0401010101010101, 0x0000000000000000, 0xC02FAFFEC989D1FC},
    {0x0201010101010101, 0x0000000000000000, 0x4615AA1D33E72F10},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x690F5B0D9A26939B},
    {0x0131D9619DC1376E, 0x5CD54CA83DEF57DA, 0x7A389D10354BD271},
    {0x07A1133E4A0B2686, 0x0248D43806F67172, 0x868EBB51CAB4599A},
    {0x3849674C2602319E, 0x51454B582DDF440A, 0x7178876E01F19B2A},
    {0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815},
};

TEST(DesKnownAnswers, EncipherAndDecipherGiveThePublishedValues) {
    // Checking against fixed values matters because a mistake made alike in both directions would
    // cancel out in a mere round trip.
    for (const KnownAnswer& c : knownAnswers) {
        SCOPED_TRACE(testing::Message() << std::hex << "key " << c.key << " plain " << c.plain);
        EXPECT_EQ(encipher(c.key, c.plain), c.cipher);
        EXPECT_EQ(decipher(c.key, c.cipher), c.plain);
    }
}

TEST(DesKnownAnswers, ParityBitsOfTheKeyAreIgnored) {
    EXPECT_EQ(encipher(0x0000000000000000, 0x8000000000000000), 0x95F8A5E5DD31D900u);
    // DES leaves out the lowest bit of each key byte. The XOR flips just those eight bits, turning
    // 0x13 into 0x12 and so on, and the cipher must stay that of the table's first row.
    EXPECT_EQ(encipher(0x133457799BBCDFF1 ^ 0x0101010101010101, 0x0123456789ABCDEF), 0x85E813540F0AB405u);
}

// A property of DES itself: in each round the complemented half and the complemented round key
// cancel in their XOR, so the substitution tables see the same input. It tests key and data paths
// without needing a published value.
TEST(DesKnownAnswers, ComplementedKeyAndTextGiveTheComplementedCipher) {
    const uint64_t key = 0x0E329232EA6D0D73;
    const uint64_t plain = 0x8787878787878787;
    EXPECT_EQ(encipher(~key, ~plain), ~encipher(key, plain));
}

TEST(DesBuffer, FipsEcbExampleEnciphersEachBlockOnItsOwn) {
    std::string text = "Now is the time for all ";
    // The 24 characters are exactly three blocks with nothing carried from one to the next. The
    // first, "Now is t", therefore gives the same cipher as the last row of the table above.
    ASSERT_TRUE(desEncipherBuffer(text, text.size(), keyOf(0x0123456789ABCDEF)));
    EXPECT_EQ(text, bytesOf(0x3FA40E8A984D4815) + bytesOf(0x6A271787AB8883F9) + bytesOf(0x893D51EC4B563B53));
    ASSERT_TRUE(desDecipherBuffer(text, text.size(), keyOf(0x0123456789ABCDEF)));
    EXPECT_EQ(text, "Now is the time for all ");
}

TEST(DesBuffer, ShortLastBlockIsFilledWithZerosFirst) {
    std::string buffer = "Hello" + std::string("xyz") + "tail";
    // Length 5 covers one block, so "xyz" at positions 5 to 7 is overwritten with zeros before the
    // block is transformed, and "tail" behind it is left alone. Enciphering the full 8 bytes then
    // undoes the deciphering and brings the zero-filled block to light.
    ASSERT_TRUE(desDecipherBuffer(buffer, 5, keyOf(0x0123456789ABCDEF)));
    EXPECT_EQ(buffer.substr(8), "tail");
    ASSERT_TRUE(desEncipherBuffer(buffer, 8, keyOf(0x0123456789ABCDEF)));
    // The length is spelled out because the literal contains zero bytes, at the first of which the
    // string would otherwise end.
    EXPECT_EQ(buffer, std::string("Hello\0\0\0tail", 12));
}

TEST(DesBuffer, RefusesWhatDoesNotFitAndTouchesNothing) {
    struct Case {
        std::size_t size;
        std::size_t length;
        bool accepted;
    };
    // The length is rounded up to the next multiple of 8, and that must fit the buffer. Length 9
    // needs 16 bytes, so size 16 is accepted and 15 refused; length 5 needs 8, so size 7 is
    // refused. Length 0 needs nothing and succeeds even on an empty buffer.
    const Case cases[] = {{0, 0, true},  {8, 0, true},  {8, 8, true},   {8, 5, true},
                          {7, 5, false}, {16, 9, true}, {15, 9, false}, {8, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " length " << c.length);
        const std::string original(c.size, 'a');
        std::string buffer = original;
        EXPECT_EQ(desEncipherBuffer(buffer, c.length, keyOf(1)), c.accepted);
        if (!c.accepted || c.length == 0) {
            EXPECT_EQ(buffer, original);
        }
        buffer = original;
        EXPECT_EQ(desDecipherBuffer(buffer, c.length, keyOf(1)), c.accepted);
        if (!c.accepted || c.length == 0) {
            EXPECT_EQ(buffer, original);
        }
    }
}

TEST(DesBuffer, RoundTripOverManyBlocksAndKeys) {
    std::vector<char> data(4096);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // i * 37 alone would repeat every 256 bytes once cut to a char. Adding i / 256 shifts each
        // such run by one, so the 16 runs differ and blocks that were mixed up would show.
        data[i] = static_cast<char>(i * 37 + i / 256);
    }
    for (const uint64_t key : {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x1F1F1F1F0E0E0E0Eull}) {
        std::vector<char> work = data;
        ASSERT_TRUE(desEncipherBuffer(work, work.size(), keyOf(key)));
        // Without this, functions that did nothing would pass the round trip.
        EXPECT_NE(work, data);
        ASSERT_TRUE(desDecipherBuffer(work, work.size(), keyOf(key)));
        EXPECT_EQ(work, data);
    }
}

TEST(DesExports, EncodeTerminatesBehindTheBlocksAndDecodeRestores) {
    struct Case {
        std::string plain;
        std::size_t length;
        std::size_t terminatorAt;
    };
    // The terminator stands behind the last whole block and not behind the text: "kurz5" has
    // length 5 but fills 8 bytes, so the zero is at index 8.
    const Case cases[] = {{"", 0, 0}, {"Passwort", 8, 8}, {"mail\tuser\tsecret!!!!!!!!", 24, 24}, {"kurz5", 5, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        // The 16 extra characters give room for the filling and the terminator, and being a known
        // pattern they reveal writing beyond it.
        std::string buffer = c.plain + std::string(16, '#');
        ASSERT_TRUE(piEncode(buffer, c.length, "Tq;r-Wb>"));
        EXPECT_EQ(buffer[c.terminatorAt], '\0');
        EXPECT_EQ(buffer.substr(c.terminatorAt + 1), std::string(buffer.size() - c.terminatorAt - 1, '#'));
        if (c.length > 0) {
            EXPECT_NE(buffer.substr(0, c.length), c.plain.substr(0, c.length));
        }
        // Decoding is given the length of the whole blocks, since the bytes that came from the
        // filling are part of the cipher. For "kurz5" that is 8, and the text comes back followed
        // by three zeros. The longer key shows that what follows its eighth byte has no effect.
        ASSERT_TRUE(piDecode(buffer, c.terminatorAt, "Tq;r-Wb> and more"));
        EXPECT_EQ(buffer.substr(0, c.terminatorAt), c.plain + std::string(c.terminatorAt - c.length, '\0'));
    }
}

TEST(DesExports, UseTheFirstEightKeyBytesAsTheStandardKey) {
    std::string buffer = bytesOf(0x0123456789ABCDEF) + '#';
    // The key's length is given explicitly because it contains a zero byte. Its last two bytes are
    // ignored and the first eight are used unchanged, so the result is the cipher of the table's
    // first row. The '#' is the ninth byte, which the terminator needs.
    ASSERT_TRUE(piEncode(buffer, 8, std::string_view("\x13\x34\x57\x79\x9B\xBC\xDF\xF1\x00\x77", 10)));
    EXPECT_EQ(buffer, bytesOf(0x85E813540F0AB405) + '\0');
}

TEST(DesExports, RefuseShortKeysAndBuffersWithoutRoom) {
    struct Case {
        std::size_t size;
        std::size_t length;
        std::string_view key;
        bool encodes;
        bool decodes;
    };
    // Encoding needs the rounded length plus one byte for the terminator, decoding only the
    // rounded length. Size 8 with length 8 or 5 therefore decodes but does not encode, and size 9
    // does both. Even length 0 needs one byte to encode. A key under eight bytes is refused both
    // ways, however large the buffer.
    const Case cases[] = {
        {16, 8, "1234567", false, false}, {16, 8, "", false, false},       {8, 8, "12345678", false, true},
        {9, 8, "12345678", true, true},   {8, 5, "12345678", false, true}, {7, 5, "12345678", false, false},
        {0, 0, "12345678", false, true},  {1, 0, "12345678", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " length " << c.length << " key " << c.key);
        const std::string original(c.size, 'a');
        std::string buffer = original;
        EXPECT_EQ(piEncode(buffer, c.length, c.key), c.encodes);
        if (!c.encodes) {
            EXPECT_EQ(buffer, original);
        }
        // Reset because a successful encoding has changed the buffer, and the check after a
        // refused decoding compares with the original.
        buffer = original;
        EXPECT_EQ(piDecode(buffer, c.length, c.key), c.decodes);
        if (!c.decodes) {
            EXPECT_EQ(buffer, original);
        }
    }
}

} // namespace
