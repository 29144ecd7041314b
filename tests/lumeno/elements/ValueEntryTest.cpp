/*
 * Feeds typed texts to readValueEntry for numeric and binary elements and checks whether each is
 * taken as a number or refused, and for which reason. Each test builds its element shapes first
 * and then walks a table whose rows refer to those shapes, so the shapes must outlive the table.
 * Failures print the typed text, which identifies the row.
 */
#include "lumeno/elements/ValueEntry.h"
#include "tests/lumeno/elements/EBinTest.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Refusal = ValueEntry::Refusal;

class NumericEntry : public NumericElementTest {};
class BinaryEntry : public BinaryElementTest {};

TEST_F(NumericEntry, ANumberOfTheElementsKindWithinItsRangeIsTaken) {
    NumShape tenths;
    tenths.dez = 1;
    NumShape whole;
    NumShape floating;
    floating.forcedType = 6;
    floating.byteSize = 4;
    struct Case {
        const NumShape& shape;
        std::u16string text;
        Refusal refusal;
        double value; // when taken
    };
    // With one decimal allowed, 12.5 fits but 12.25 is TooFine. Both ends of the range, 0 and 100,
    // are taken, while 150 and -0.5 fall outside. The floating shape takes 1.5 without any
    // decimals set, and 1e3 is parsed as 1000 before the range refuses it.
    const Case cases[] = {
        {tenths, u"12.5", Refusal::None, 12.5},       {tenths, u" 7 ", Refusal::None, 7.0},
        {tenths, u"100", Refusal::None, 100.0},       {tenths, u"0", Refusal::None, 0.0},
        {tenths, u"0x10", Refusal::None, 16.0},       {tenths, u"12.25", Refusal::TooFine, 0.0},
        {tenths, u"150", Refusal::OutOfRange, 0.0},   {tenths, u"-0.5", Refusal::OutOfRange, 0.0},
        {tenths, u"abc", Refusal::NotANumber, 0.0},   {tenths, u"12x", Refusal::NotANumber, 0.0},
        {tenths, u"", Refusal::NotANumber, 0.0},      {whole, u"1.5", Refusal::TooFine, 0.0},
        {whole, u"42", Refusal::None, 42.0},          {floating, u"1.5", Refusal::None, 1.5},
        {floating, u"1e3", Refusal::OutOfRange, 0.0},
    };
    for (const Case& c : cases) {
        const ValueEntry entry = readValueEntry(makeNum(c.shape), c.text);
        EXPECT_EQ(entry.refusal, c.refusal) << platform::utf16ToUtf8(c.text);
        // A refused row's 0.0 is only a filler and is not compared.
        if (entry.taken()) {
            EXPECT_DOUBLE_EQ(entry.value, c.value) << platform::utf16ToUtf8(c.text);
        }
    }
}

TEST_F(BinaryEntry, ASelectionTextOrTheNumberOfASelectionIsTaken) {
    const BinShape onOff;
    const BinShape bits = bitsShape(4);
    struct Case {
        const BinShape& shape;
        std::u16string text;
        Refusal refusal;
        double value; // when taken
    };
    // B2 names bit 2, so its value is 1 << 2 = 4, whereas 0x5 is taken directly as the number 5.
    const Case cases[] = {
        {onOff, u"On", Refusal::None, 1.0},      {onOff, u"Off", Refusal::None, 0.0},
        {onOff, u" On", Refusal::None, 1.0},     {onOff, u"1", Refusal::None, 1.0},
        {onOff, u"D1", Refusal::None, 1.0},      {onOff, u"2", Refusal::NoSelection, 0},
        {onOff, u"An", Refusal::NoSelection, 0}, {onOff, u"", Refusal::NoSelection, 0},
        {bits, u"B2", Refusal::None, 4.0},       {bits, u"0x5", Refusal::None, 5.0},
        {bits, u"B9", Refusal::NoSelection, 0},
    };
    for (const Case& c : cases) {
        const ValueEntry entry = readValueEntry(makeBin(c.shape), c.text);
        EXPECT_EQ(entry.refusal, c.refusal) << platform::utf16ToUtf8(c.text);
        if (entry.taken()) {
            EXPECT_DOUBLE_EQ(entry.value, c.value) << platform::utf16ToUtf8(c.text);
        }
    }
}

} // namespace
