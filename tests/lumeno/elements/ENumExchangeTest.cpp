/*
 * Checks how numeric elements exchange values with a controller, which FakeHost plays. For
 * reading, a test stores little-endian bytes in the host's block, readFromImage turns them into
 * the element's value, and updateShownValue passes that on to the display. For writing, putValue
 * either sends a double to the host, sets the element itself, or shows a message, depending on the
 * assign type and on whether the host takes the write. The linearity list travels separately,
 * through a calibration block, and equations feed their results into the same value and write
 * paths.
 */
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "support/FakeHost.h"
#include "tests/lumeno/elements/NumericElementTest.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

// A host whose connection keeps one calibration block, as a controller would.
class CalibratingHost : public FakeHost {
public:
    // The whole block is copied, so data must have room for kaliBlockSize bytes.
    int16_t getKaliData(int16_t assignType, const char* element, uint8_t* data) override {
        asked.push_back({assignType, element});
        std::memcpy(data, kali.data(), kali.size());
        return 0;
    }
    // The incoming block replaces the stored one completely, so bytes the caller did not load
    // beforehand are lost. The counter tells a save that was refused from one that wrote the same
    // bytes again.
    void setKaliData(int16_t assignType, const char* element, uint8_t* data) override {
        asked.push_back({assignType, element});
        std::memcpy(kali.data(), data, kali.size());
        ++saves;
    }
    std::array<uint8_t, ENum::kaliBlockSize> kali{};
    std::vector<std::pair<int16_t, std::string>> asked;
    int saves = 0;
};

// An assign whose equations give fixed values.
class ScriptedAssign : public Assign {
public:
    // No expression is parsed: the results are fixed, so a test sees just what ENum does with
    // them.
    ScriptedAssign(int16_t type, double input, double output) : Assign(type), input_(input), output_(output) {}
    int evalInputEquation(double* value) const override {
        *value = input_;
        return 1;
    }
    void evalOutputEquation(double* value) const override { *value = output_; }

private:
    double input_;
    double output_;
};

class ENumExchangeTest : public NumericElementTest {
protected:
    // One decimal and a range of -100 to 100 mean that results are rounded to tenths and the
    // values used here stay within the limits. The EI text in the format is the name a write goes
    // out under.
    ENum& makeWithEquations(int16_t assignType, double input, double output) {
        DNum* device = newDNum();
        device->setAttr("ID", u"EQ" + platform::windows1252ToUtf16(nextNumber()));
        device->dez = 1;
        device->low = -100.0;
        device->high = 100.0;
        ElementDef& def = newDefinition("Equation" + nextNumber(), "EQ" + nextNumber());
        def.formatString = u"EI=\"Sim.E\"";
        return keep(std::make_unique<ENum>(device, &def, std::make_unique<ScriptedAssign>(assignType, input, output)));
    }

    void SetUp() override {
        dir.write("DlgTexte.txt",
                  platform::encodeUtf16Le(u":INFO46\r\nnot exchanged\r\n:INFO25\r\nout of range\r\n:INFO34\r\nno connection\r\n:INFO85\r\nnot written\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
    }
    // The box is a member of the fixture, so the global pointer to it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    RecordingMessageBox box;
};

} // namespace

TEST_F(ENumExchangeTest, TheValueComesFromTheBlockByItsCType) {
    struct Case {
        const char* name;
        int16_t byteSize;
        int16_t isSigned;
        int32_t dez;
        int16_t forcedType;
        std::vector<uint8_t> bytes;
        double expected;
    };
    std::vector<uint8_t> quarter(4);
    // Storing the bit patterns explicitly as little-endian keeps the expected bytes the same on a
    // machine of either byte order.
    platform::storeLittleEndian(quarter.data(), platform::floatBits(0.25F));
    std::vector<uint8_t> wide(8);
    platform::storeLittleEndian(wide.data(), platform::doubleBits(-1.5));
    // Integers are scaled by the decimals: FB FF is -5 as a signed word, and one decimal makes it
    // -0.5. A forced type of -1 leaves the choice to size and sign, while 6 and 7 read a float and
    // a double, which are taken as they are: 0.25 stays 0.25 despite the one decimal. Of the
    // signed four-byte values, 0x80000000 and 0x80000001 both mean no value, so 0x80000002 is the
    // lowest real one.
    const Case cases[] = {
        {"signed 2 bytes", 2, 1, 1, -1, {0xFB, 0xFF}, -0.5},
        {"signed 1 byte", 1, 1, 2, -1, {0xFF}, -0.01},
        {"unsigned 1 byte", 1, 0, 0, -1, {0xFE}, 254},
        {"unsigned 2 bytes", 2, 0, 1, -1, {0xFE, 0xFF}, 6553.4},
        {"signed 4 bytes", 4, 1, 1, -1, {0xF6, 0xFF, 0xFF, 0xFF}, -1},
        // The list's FLOAT, the controller's integer: its own marker is no value as the type's is.
        {"signed 4 bytes, the controller's marker", 4, 1, 1, -1, {0x01, 0x00, 0x00, 0x80}, std::ldexp(1.0, 63)},
        {"signed 4 bytes, the type's marker", 4, 1, 1, -1, {0x00, 0x00, 0x00, 0x80}, std::ldexp(1.0, 63)},
        {"signed 4 bytes, the lowest", 4, 1, 1, -1, {0x02, 0x00, 0x00, 0x80}, -214748364.6},
        {"unsigned 4 bytes", 4, 0, 1, -1, {0xFE, 0xFF, 0xFF, 0xFF}, 429496729.4},
        // 4294967295 / 10 is the unsigned type's no-value marker.
        {"unsigned 4 bytes, all set", 4, 0, 1, -1, {0xFF, 0xFF, 0xFF, 0xFF}, std::ldexp(1.0, 63)},
        {"forced float", 4, 1, 1, 6, quarter, 0.25},
        {"signed 8 bytes", 8, 1, 1, 7, wide, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.setBlockSize(24);
        // The value starts at byte 8, matching setImageOffset below, so a read from the start of
        // the block would miss it. The 24 bytes also leave room for the eight-byte case, which
        // ends at 16.
        std::copy(c.bytes.begin(), c.bytes.end(), host.block.begin() + 8);
        ENum& e = makeNum({.dez = c.dez,
                           .low = -1e12,
                           .high = 1e12,
                           .forcedType = c.forcedType,
                           .byteSize = c.byteSize,
                           .isSigned = c.isSigned,
                           .assignType = 8});
        e.setElementId(5);
        e.setImageOffset(8);
        e.readFromImage();
        EXPECT_DOUBLE_EQ(e.getValue(), c.expected);
    }
}

// struct.lst may keep in four bytes what the model's range fits into two or one (the controller's
// FLOAT of four bytes): the value is read at that width, and its no-value marker is no value,
// not its low half's 0.
TEST_F(ENumExchangeTest, AValueKeptWiderThanTheModelsSizeIsReadAtItsWidth) {
    // This is how an element's double expresses no value, whatever integer marker was read from
    // the block.
    const double noValue = std::ldexp(1.0, 63);
    struct Case {
        const char* name;
        int16_t byteSize;
        int16_t isSigned;
        uint32_t word;
        double expected;
    };
    // 70000 shows why the width matters: its low sixteen bits are 4464, which would read as 446.4
    // instead of 7000.0. The same word 0xFFFFFFFF is -0.1 when signed and the no-value marker when
    // unsigned.
    const Case cases[] = {
        {"a value", 2, 1, 444, 44.4},
        {"a negative value", 2, 1, 0xFFFFFFFFU, -0.1},
        {"the long marker", 2, 1, 0x80000000U, noValue},
        {"the long marker, one byte", 1, 1, 0x80000000U, noValue},
        {"the unsigned marker", 2, 0, 0xFFFFFFFFU, noValue},
        {"beyond sixteen bits", 2, 0, 70000, 7000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.setBlockSize(24);
        platform::storeLittleEndian(host.block.data() + 8, c.word);
        ENum& e = makeNum(
            {.dez = 1, .low = -1e12, .high = 1e12, .byteSize = c.byteSize, .isSigned = c.isSigned, .assignType = 8});
        e.setElementId(5);
        e.setImageOffset(8);
        // The width in the image takes precedence over the definition's byteSize of 2 or 1 when
        // the value is read.
        e.setImageWidth(4);
        e.readFromImage();
        EXPECT_DOUBLE_EQ(e.getValue(), c.expected);
    }
}

// A value the program holds itself shows its standard value from the first paint and keeps it
// through the transfers; a value of the controller that struct.lst does not list never shows its
// standard value, before a transfer or after one. A constant's place holds the marker, which the
// exchange never reads into it.
TEST_F(ENumExchangeTest, OnlyAValueTheProgramHoldsShowsItsOwnValue) {
    const double noValue = std::ldexp(1.0, 63);
    struct Case {
        const char* name;
        int16_t assignType;
        int32_t elementId;
        double shown;
    };
    // An element id of 0 means the element has no place in the block. The constant does have an
    // id, so it checks that its kind alone keeps the transfer from overwriting it.
    const Case cases[] = {
        {"local", 0, 0, 5.0},
        {"evaluation", 3, 0, 5.0},
        {"constant", 25, 7, 5.0},
        {"parameter without place", 1, 0, noValue},
        {"analogue input without place", 8, 0, noValue},
        {"flag without place", 16, 0, noValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.setBlockSize(8);
        // -32768 is the no-value marker of two signed bytes. If a transfer read the block into the
        // local value or the constant, their 5.0 would be lost.
        platform::storeLittleEndian(host.block.data(), int16_t{-32768});
        ENum& e = makeNum({.defaultValue = 5.0, .assignType = c.assignType});
        e.setElementId(c.elementId);
        EXPECT_EQ(e.getShownValue(), c.shown) << "first paint";
        for (int transfer = 0; transfer < 2; ++transfer) {
            e.readFromImage();
            e.updateShownValue();
            EXPECT_EQ(e.getShownValue(), c.shown) << "transfer " << transfer;
            // The inner value must agree with the display: it is 5.0 exactly when 5.0 is shown.
            EXPECT_EQ(e.getValue() == 5.0, c.shown == 5.0) << e.getValue();
        }
    }
}

TEST_F(ENumExchangeTest, TrendValuesKeptAsFloatAreReadAsFloat) {
    FakeHost host;
    host.setBlockSize(8);
    platform::storeLittleEndian(host.block.data(), platform::floatBits(12.5F));
    // With this setting the four bytes are taken as a float and not scaled by the one decimal.
    // Read as an integer, the same bits would be 1095237632 and give 109523763.2. The setting is
    // shared state outside the element, so it goes back to 0 at the end.
    systemSettings().floatTrendValues = 1;
    ENum& e = makeNum({.dez = 1, .byteSize = 4, .assignType = 8});
    e.setElementId(3);
    e.readFromImage();
    EXPECT_EQ(e.getValue(), 12.5);
    systemSettings().floatTrendValues = 0;
}

TEST_F(ENumExchangeTest, TransfersMoveTheHistory) {
    FakeHost host;
    host.setBlockSize(4);
    ENum& e = makeNum({.dez = 0, .assignType = 8});
    e.setElementId(1);
    for (int16_t value : {10, 20, 20, 30}) {
        platform::storeLittleEndian(host.block.data(), value);
        e.readFromImage();
    }
    // Index 0 and index 1 both give the newest transfer, and older ones follow from 2 on. The
    // repeated 20 takes up a place of its own, which pushes 10 back to index 4.
    EXPECT_EQ(e.getHistoryValue(0), 30);
    EXPECT_EQ(e.getHistoryValue(1), 30);
    EXPECT_EQ(e.getHistoryValue(2), 20);
    EXPECT_EQ(e.getHistoryValue(3), 20);
    EXPECT_EQ(e.getHistoryValue(4), 10);
}

TEST_F(ENumExchangeTest, PutValueWritesOneDoubleOrSetsALocalValue) {
    {
        FakeHost host;
        ENum& exchanged = makeNum({.dez = 1, .format = u"EI=\"Par.P\"", .assignType = 4});
        exchanged.setElementId(17);
        exchanged.putValue(12.5);
        ASSERT_EQ(host.writes.size(), 1U);
        EXPECT_EQ(host.writes[0].name, "Par.P");
        EXPECT_EQ(host.writes[0].ids, (std::vector<int>{17}));
        // The value goes out as a plain eight-byte double, not as the integer scaled by the
        // decimals that a read expects.
        ASSERT_EQ(host.writes[0].values.size(), 8U);
        EXPECT_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes[0].values.data())), 12.5);
        // The lists obtained from the host for a write must all be given back.
        EXPECT_EQ(host.listsMade, host.listsDeleted);
        // A write does not touch the element's own value; that changes with a later transfer from
        // the controller.
        EXPECT_EQ(exchanged.getValue(), 0.0);
    }
    {
        FakeHost host;
        ENum& local = makeNum({.dez = 1, .assignType = 0});
        local.putValue(12.5);
        EXPECT_TRUE(host.writes.empty());
        EXPECT_EQ(local.getValue(), 12.5);
        // A local value has no transfer to wait for, so putValue updates the shown value in the
        // same call.
        EXPECT_EQ(local.getShownValue(), 12.5);
    }
    {
        FakeHost host;
        ENum& flag = makeNum({.dez = 1, .assignType = 16});
        // This flag has no element id, so there is nowhere to write to; the operator gets a
        // message instead of a silent loss.
        flag.putValue(1.0);
        EXPECT_TRUE(host.writes.empty());
        ASSERT_EQ(box.shown.size(), 1U);
        EXPECT_EQ(box.shown[0], u"not exchanged");
    }
}

TEST_F(ENumExchangeTest, AWriteRefusedWhileTheControllerIsOfflineIsShown) {
    struct Case {
        const char* name;
        bool taken;
        int online;
        std::vector<std::u16string> shown;
    };
    // The host's online state selects the message after a refused write. The host records the
    // attempt even when it refuses it, which is why one write is expected in all three cases.
    const std::vector<Case> cases{
        {"taken", true, 1, {}},
        {"refused offline", false, 0, {u"no connection"}},
        // Online, the controller did not take it: the operator hears so as well.
        {"refused online", false, 1, {u"not written"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.shown.clear();
        FakeHost host;
        host.writesTaken = c.taken;
        host.onlineState = c.online;
        ENum& exchanged = makeNum({.dez = 1, .format = u"EI=\"Par.P\"", .assignType = 4});
        exchanged.setElementId(17);
        exchanged.putValue(12.5);
        EXPECT_EQ(host.writes.size(), 1U);
        EXPECT_EQ(box.shown, c.shown);
    }
}

TEST_F(ENumExchangeTest, TheStandardValueIsPut) {
    FakeHost host;
    ENum& local = makeNum({.dez = 1, .defaultValue = 7.5, .assignType = 0});
    // Moves the value away from 7.5 first, so that the return to it can only come from
    // setToStdVal.
    local.putValue(1.0);
    local.setToStdVal();
    EXPECT_EQ(local.getValue(), 7.5);
}

TEST_F(ENumExchangeTest, AddLinearDatenGivesTheDeviationOfTheRange) {
    ENum& e = makeNum({.dez = 1, .high = 100.0, .assignType = 8});
    // The deviation relates to the range, not to the set value: 0.4 out of 100 is 0.4 %, where 0.4
    // out of 10 would be 4 %.
    e.addLinearDaten("10", "10.4");
    // Without a set value no point is added, so index 1 below is past the end and yields an empty
    // line.
    e.addLinearDaten("", "3");
    std::string set, measured, deviation, line;
    e.getLinearDaten3(0, set, measured, deviation);
    EXPECT_EQ(deviation, "0.4 %");
    e.getLinearDaten(0, line);
    EXPECT_EQ(line, set + "\t" + measured + "\t0.4 %\n");
    e.getLinearDaten(1, line);
    EXPECT_EQ(line, "");
    // No number, or the dashes of no value, give no point: never one at a number read from a part.
    e.addLinearDaten("10a", "10.4");
    e.addLinearDaten("10", "-----");
    e.getLinearDaten(1, line);
    EXPECT_EQ(line, "");
    // A range of zero width gives nothing to divide by, so the deviation is shown as dashes.
    ENum& flat = makeNum({.dez = 1, .high = 0.0, .assignType = 8});
    flat.addLinearDaten("10", "10.4");
    flat.getLinearDaten3(0, set, measured, deviation);
    EXPECT_EQ(deviation, "--- %");
}

TEST_F(ENumExchangeTest, TheLinearityListGoesToTheCalibrationBlockAndBack) {
    platform::FakeClock clock;
    clock.time.year = 2026;
    clock.time.month = 12;
    clock.time.day = 13;
    platform::setClock(&clock);
    CalibratingHost host;
    // A byte outside the date and the points. It survives the save because the element loads the
    // block, changes its own part and writes the whole back.
    host.kali[0] = 0x5A;
    ENum& e = makeNum({.dez = 1, .high = 100.0, .assignType = 8});
    e.addLinearDaten("10", "10.4");
    e.addLinearDaten("50", "49.5");
    e.addLinearDaten("-90", "-91");
    e.saveLinearDaten();
    // The clock is a local object, so the global pointer must not outlive it. The dates checked
    // below therefore come from what was saved, not from the clock.
    platform::setClock(nullptr);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.kali[0], 0x5A);
    // The date is packed as year, month and day with month and day counted from 0: December 13
    // becomes 11 and 12.
    EXPECT_EQ(platform::loadLittleEndian<int32_t>(host.kali.data() + 16), 2026 << 16 | 11 << 8 | 12);
    // Set and measured values alternate from byte 20 as two-byte integers scaled by the one
    // decimal, so 10.4 is stored as 104 and -91 as -910. Three points take twelve bytes and end at
    // byte 32.
    const int16_t pairs[] = {100, 104, 500, 495, -900, -910};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(platform::loadLittleEndian<int16_t>(host.kali.data() + 20 + 2 * i), pairs[i]);
    }
    // Unused places are filled with 0x8000, the no-value marker, so that a load can tell them from
    // a point at zero. Bytes 20 to 99 hold twenty points.
    for (std::size_t at = 32; at < 100; at += 2) {
        EXPECT_EQ(host.kali[at], 0x00);
        EXPECT_EQ(host.kali[at + 1], 0x80);
    }
    std::string date;
    e.getLinearDatum(date);
    EXPECT_EQ(date, "13.12.2026");

    ENum& other = makeNum({.dez = 1, .high = 100.0, .assignType = 8});
    other.loadLinearDaten();
    // The list has three points; index 3 checks that loading adds none from the marked places.
    for (int n = 0; n < 4; ++n) {
        std::string a, b;
        e.getLinearDaten(n, a);
        other.getLinearDaten(n, b);
        EXPECT_EQ(a, b) << n;
    }
    other.getLinearDatum(date);
    EXPECT_EQ(date, "13.12.2026");
    EXPECT_EQ(host.asked.back().first, 8);
}

TEST_F(ENumExchangeTest, AValueBeyondSixteenBitsRefusesTheSave) {
    CalibratingHost host;
    ENum& e = makeNum({.dez = 2, .high = 1000.0, .assignType = 9});
    // With two decimals 400 is stored as 40000, above the 32767 a signed word can hold. One such
    // value stops the whole save, so the controller's block keeps its earlier content.
    e.addLinearDaten("10", "400");
    e.saveLinearDaten();
    EXPECT_EQ(host.saves, 0);
    ASSERT_EQ(box.shown.size(), 1U);
    EXPECT_EQ(box.shown[0], u"out of range");
}

TEST_F(ENumExchangeTest, OnlyAnalogAndCounterElementsReachTheCalibration) {
    CalibratingHost host;
    ENum& parameter = makeNum({.assignType = 4});
    std::array<uint8_t, ENum::kaliBlockSize> block{};
    // Type 4 is turned away inside the element, which answers 4 instead of the host's 0.
    // setKaliData has no result, so the empty list of requests is what proves that it stopped as
    // well.
    EXPECT_EQ(parameter.getKaliData(block.data()), 4);
    parameter.setKaliData(block.data());
    EXPECT_TRUE(host.asked.empty());
    for (int16_t type : {8, 9, 10}) {
        ENum& calibrated = makeNum({.assignType = type});
        EXPECT_EQ(calibrated.getKaliData(block.data()), 0);
        EXPECT_EQ(host.asked.back().first, type);
    }
}

TEST_F(ENumExchangeTest, EquationsRoundTheInputToTheDecimalsAndComputeTheOutput) {
    FakeHost host;
    ENum& local = makeWithEquations(0, 2.345, 0.0);
    // One decimal rounds 2.345 to 2.3. Assign type 0 sets the element directly, while the type 4
    // element below sends its rounded 2.4 to the host as a write.
    local.evalInputEquation();
    EXPECT_DOUBLE_EQ(local.getValue(), 2.3);
    ENum& exchanged = makeWithEquations(4, 2.36, 0.0);
    exchanged.setElementId(9);
    exchanged.evalInputEquation();
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_DOUBLE_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes[0].values.data())), 2.4);
    // The output equation puts its result into the element's own value without a transfer.
    ENum& output = makeWithEquations(3, 0.0, 42.5);
    output.evalOutputEquation();
    EXPECT_EQ(output.getValue(), 42.5);
}
