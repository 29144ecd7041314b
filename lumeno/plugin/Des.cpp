/*
 * Enciphers and deciphers character buffers in place with DES, eight bytes at a time and each
 * block by itself. piEncode and piDecode take the key from a text and hand over to the buffer
 * functions, which share processBuffer: it pads the data, derives the sixteen round keys once and
 * sends each block through processBlock. Both directions run the same rounds and differ only in
 * the order of the round keys. The lookup tables are computed from the printed ones at first use
 * and are only read afterwards.
 */
#include "lumeno/plugin/Des.h"

#include "interfaces/PlugInModes.h"

#include <algorithm>
#include <cstdint>

namespace {

// The tables as the standard prints them: entry n names the input bit that becomes output bit n,
// bits counted from 1 at the most significant end.
// clang-format off
constexpr std::array<uint8_t, 64> initialPermutation{
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7,
};

// The inverse of the initial permutation: there, input bit 58 becomes output bit 1, and here entry
// 58 is 1, which takes it back.
constexpr std::array<uint8_t, 64> finalPermutation{
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25,
};

// Widens 32 bits to 48: each group of six is four bits plus the neighbouring bit on either side,
// wrapping around at the ends, so bit 32 leads the first group and bit 1 closes the last.
constexpr std::array<uint8_t, 48> expansion{
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1,
};

constexpr std::array<uint8_t, 32> roundPermutation{
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25,
};

// Picks 56 of the 64 key bits. The multiples of 8 do not occur, so the lowest bit of each key byte
// has no effect on the result.
constexpr std::array<uint8_t, 56> keyPermutation1{
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4,
};

constexpr std::array<uint8_t, 48> keyPermutation2{
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

// The shifts add up to 28, the width of a key half, so after the last round both halves are back
// where they started.
constexpr std::array<uint8_t, 16> keyShifts{
     1,  1,  2,  2,  2,  2,  2,  2,  1,  2,  2,  2,  2,  2,  2,  1,
};

// Eight boxes of four rows of 16 columns.
constexpr uint8_t sBoxes[8][4][16] = {
    {
        {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7},
        { 0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8},
        { 4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0},
        {15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    },
    {
        {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10},
        { 3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5},
        { 0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15},
        {13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    },
    {
        {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8},
        {13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1},
        {13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7},
        { 1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    },
    {
        { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15},
        {13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9},
        {10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4},
        { 3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    },
    {
        { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9},
        {14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6},
        { 4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14},
        {11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    },
    {
        {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11},
        {10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8},
        { 9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6},
        { 4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    },
    {
        { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1},
        {13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6},
        { 1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2},
        { 6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    },
    {
        {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7},
        { 1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2},
        { 7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8},
        { 2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11},
    },
};
// clang-format on

template <std::size_t N> uint64_t permute(uint64_t input, int inputBits, const std::array<uint8_t, N>& table) {
    uint64_t output = 0;
    for (const uint8_t from : table) {
        // Entries count from 1 at the top, hence the shift by inputBits - from: of 64 bits, entry
        // 58 is reached by shifting 6 and entry 64 by 0. The first entry ends up as the highest
        // bit of the result, which sits at the low end of `output`.
        output = (output << 1) | ((input >> (inputBits - from)) & 1u);
    }
    return output;
}

// A permutation of every block is applied one input byte at a time: each byte's share of the
// output is looked up, so a model file of some megabytes deciphers without a pause.
template <int InputBits> class BytePermutation {
public:
    // Every output bit depends on a single input bit, so the result for a whole block is the OR of
    // the results for its bytes, each taken with the other bytes zero. This also holds for the
    // expansion, which uses some bits twice.
    template <std::size_t N> explicit BytePermutation(const std::array<uint8_t, N>& table) {
        for (int part = 0; part < InputBits / 8; ++part) {
            for (int value = 0; value < 256; ++value) {
                parts_[part][value] = permute(uint64_t(value) << shift(part), InputBits, table);
            }
        }
    }

    uint64_t operator()(uint64_t input) const {
        uint64_t output = 0;
        for (int part = 0; part < InputBits / 8; ++part) {
            output |= parts_[part][(input >> shift(part)) & 0xFF];
        }
        return output;
    }

private:
    // Part 0 is the most significant byte: with 64 input bits the shifts run from 56 down to 0,
    // with 32 from 24 down to 0. Filling and lookup must both use it.
    static constexpr int shift(int part) { return InputBits - 8 - 8 * part; }

    std::array<std::array<uint64_t, 256>, InputBits / 8> parts_{};
};

struct Tables {
    Tables() {
        for (int box = 0; box < 8; ++box) {
            for (int group = 0; group < 64; ++group) {
                // The outer two bits of a group choose the row and the middle four the column.
                // Group 27 (binary 011011) gives row 1 and column 13, which in the first box holds
                // 5.
                const int row = ((group >> 4) & 2) | (group & 1);
                const int column = (group >> 1) & 0xF;
                // The first box fills the highest four of the 32 bits and the last box the lowest
                // four, the layout that the round permutation expects.
                const uint64_t boxOutput = uint64_t(sBoxes[box][row][column]) << (28 - 4 * box);
                substitution[box][group] = uint32_t(permute(boxOutput, 32, roundPermutation));
            }
        }
    }

    BytePermutation<64> initial{initialPermutation};
    BytePermutation<64> final{finalPermutation};
    BytePermutation<32> expand{expansion};
    // S-box output of each 6-bit group already carried through the round's P permutation.
    uint32_t substitution[8][64]{};
};

const Tables& tables() {
    // Built by the first call, and only once even if several threads arrive together.
    static const Tables instance;
    return instance;
}

using KeySchedule = std::array<uint64_t, 16>;

KeySchedule buildKeySchedule(const DesKey& key) {
    uint64_t key64 = 0;
    // The first key byte becomes the most significant. Reading it as unsigned keeps a byte above
    // 127 from spilling ones into the bits above it.
    for (const unsigned char byte : key) {
        key64 = (key64 << 8) | byte;
    }
    const uint64_t permuted = permute(key64, 64, keyPermutation1);
    uint32_t c = uint32_t(permuted >> 28) & 0x0FFFFFFF;
    uint32_t d = uint32_t(permuted) & 0x0FFFFFFF;
    KeySchedule schedule{};
    for (std::size_t round = 0; round < 16; ++round) {
        const int s = keyShifts[round];
        // Rotates within 28 bits: the bits pushed out at the top come back at the bottom, and the
        // mask clears what lies above bit 27. The rotation accumulates, so each round starts from
        // the halves of the previous one.
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFF;
        schedule[round] = permute((uint64_t(c) << 28) | d, 56, keyPermutation2);
    }
    return schedule;
}

uint64_t processBlock(uint64_t block, const KeySchedule& schedule, bool decipher) {
    const Tables& t = tables();
    const uint64_t permuted = t.initial(block);
    uint32_t left = uint32_t(permuted >> 32);
    uint32_t right = uint32_t(permuted);
    for (int round = 0; round < 16; ++round) {
        // Deciphering takes the round keys from last to first, which undoes the rounds in reverse
        // order.
        const uint64_t mixed = t.expand(right) ^ schedule[decipher ? 15 - round : round];
        uint32_t f = 0;
        for (int box = 0; box < 8; ++box) {
            // The 48 bits are cut into groups of six from the top: shift 42 for the first box, 0
            // for the last. The boxes' outputs occupy different bits, so OR joins them.
            f |= t.substitution[box][(mixed >> (42 - 6 * box)) & 0x3F];
        }
        const uint32_t next = left ^ f;
        left = right;
        right = next;
    }
    // The halves are joined with the right one first, which cancels the swap of the last round.
    // Without this the same routine could not decipher its own output.
    return t.final((uint64_t(right) << 32) | left);
}

// Rounds up to whole blocks: 13 becomes 16. The outer remainder keeps 16 at 16 and 0 at 0, where a
// full extra block would otherwise be added.
std::size_t paddedLength(std::size_t length) {
    return length + (8 - length % 8) % 8;
}

// False means that the data or their padded form do not fit, and the buffer is then untouched.
bool processBuffer(std::span<char> buffer, std::size_t length, const DesKey& key, bool decipher) {
    if (length > buffer.size()) {
        return false;
    }
    const std::size_t padded = paddedLength(length);
    if (padded > buffer.size()) {
        return false;
    }
    // The zeros overwrite whatever stood behind `length` in the last block, before the cipher
    // runs. The original length is not recorded anywhere.
    std::fill(buffer.begin() + length, buffer.begin() + padded, '\0');
    const KeySchedule schedule = buildKeySchedule(key);
    for (std::size_t at = 0; at < padded; at += 8) {
        uint64_t block = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            // Bytes enter the block most significant first and are written back in the same order
            // below; the unsigned cast prevents sign extension.
            block = (block << 8) | static_cast<unsigned char>(buffer[at + i]);
        }
        block = processBlock(block, schedule, decipher);
        for (std::size_t i = 0; i < 8; ++i) {
            buffer[at + i] = static_cast<char>(block >> (56 - 8 * i));
        }
    }
    return true;
}

DesKey keyFromText(std::string_view text) {
    DesKey key{};
    // Copies without a length check, so callers must first make sure that the text has at least 8
    // characters. Characters beyond the key's size are ignored.
    std::copy_n(text.begin(), key.size(), key.begin());
    return key;
}

} // namespace

bool desEncipherBuffer(std::span<char> buffer, std::size_t length, const DesKey& key) {
    return processBuffer(buffer, length, key, false);
}

bool desDecipherBuffer(std::span<char> buffer, std::size_t length, const DesKey& key) {
    return processBuffer(buffer, length, key, true);
}

bool piEncode(std::span<char> buffer, std::size_t length, std::string_view key) {
    // The zero byte goes behind the padded blocks, so that it never overwrites enciphered data.
    if (key.size() < 8 || length >= buffer.size()) {
        return false;
    }
    // One byte more than the padded length is required: both 13 and 16 bytes of data need a buffer
    // of at least 17, with the zero at index 16.
    const std::size_t padded = paddedLength(length);
    if (padded >= buffer.size()) {
        return false;
    }
    // The answer can be ignored, as the checks above already cover both cases in which it would be
    // false.
    desEncipherBuffer(buffer, length, keyFromText(key));
    buffer[padded] = '\0';
    return true;
}

// `length` should be the padded length of the enciphered data: with 13 for 16 bytes, the last
// three would be zeroed before deciphering. Padding zeros come back as part of the data, and no
// terminating zero is added.
bool piDecode(std::span<char> buffer, std::size_t length, std::string_view key) {
    if (key.size() < 8) {
        return false;
    }
    return desDecipherBuffer(buffer, length, keyFromText(key));
}
