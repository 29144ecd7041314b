/*
 * Tests the value interface from the structure list up to the switch to another controller
 * version. Each fixture test has its own project, user and tool folders, a fake clock and fake
 * collaborators; the interface reads struct.lst when it is constructed, so a test arranges files
 * and answers before calling make(). Calls are then checked by their results, by what reached the
 * fake connection and by the messages reported. Most tests use the fixture list, whose IDs return
 * throughout: 17 is a parameter, 18 a process value, 30 a message.
 */
#include "common/values/CCommInterface.h"
#include "common/values/ElementAddress.h"

#include "CommFakes.h"
#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "platform/Clock.h"
#include "support/FakeEngine.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

namespace {

std::string fixtureList() {
    // Opened in binary mode so that line ends and bytes beyond ASCII arrive unchanged.
    std::ifstream in(std::string(FIXTURES_DIR) + "/structlst/struct.lst", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CommInterface : public ::testing::Test {
protected:
    // Folder, list and clock are in place before a test body runs, so a test that needs another
    // list just overwrites struct.lst before make().
    CommInterface() {
        FDsetProjectFolder(project.path());
        project.write("struct.lst", fixtureList());
        platform::setClock(&clock);
    }
    // The clock is a member, so the global pointer to it must be reset before the members are
    // destroyed.
    ~CommInterface() override { platform::setClock(nullptr); }

    CommInterfaceOptions options() {
        CommInterfaceOptions o;
        o.plugIn = plugIn;
        o.application = application;
        o.userFolder = user.path();
        o.toolFolder = tool.path();
        // Keeps each report as its number, a blank and the text, which is why the tests look for a
        // leading "-100 ". The sink refers to the fixture, so an interface must not outlive it.
        o.sink = [this](const std::string& text, const std::string&, int16_t number, int16_t) {
            reported.push_back(std::to_string(number) + " " + text);
        };
        return o;
    }
    std::unique_ptr<CCommInterface> make(CConnection* withConnection) {
        // The null second argument is the engine; tests that need burst or message channels
        // construct the interface themselves.
        return std::make_unique<CCommInterface>(withConnection, nullptr, options());
    }

    TempFolder project;
    TempFolder user;
    TempFolder tool;
    FundelRun fundel;
    platform::FakeClock clock;
    ValueConnection connection;
    std::shared_ptr<FakePlugInAnswers> plugIn = std::make_shared<FakePlugInAnswers>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::vector<std::string> reported;
};

// The digits must be followed by the end of the text or by one of "/", "," and ";". Anything else,
// such as the blank in "7 B" or the x in "12x", makes the whole address invalid, and -1 says so.
TEST(CommInterfaceAddress, OffsetIsTheNumberBeforeBitScaleAndMarks) {
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"120", 120}, {"34/3", 34}, {"200,0.1", 200}, {"0,1.0;B1B3", 0}, {"7 B", -1},     {"B", -1},   {"", -1},
        {",0.5", -1}, {"-4", -1},   {"12x", -1},      {"12;B1B3", 12},   {"34/3;B2", 34}, {";B1", -1},
    };
    for (const auto& [address, offset] : cases) {
        EXPECT_EQ(elementAddressOffset(address), offset) << address;
    }
}

// The connections find a one-byte element's bit and a value's scale in front of the embedded
// databases that the list names behind a ";".
TEST(CommInterfaceAddress, TheDatabaseMarksChangeNoPlace) {
    struct Case {
        const char* address;
        int32_t size;
        int32_t offset;
        std::optional<int> bit;
        double scale;
    };
    // The first case reads as offset 34, bit 3 and scale 1. Where no bit is named the result is
    // empty rather than 0, since 0 is itself a bit number, and where no scale is named it is 1.
    const std::vector<Case> cases{
        {"34/3;B1B3", 1, 34, 3, 1.0},
        {"12;B2", 1, 12, std::nullopt, 1.0},
        {"200,0.1;B1", 2, 200, std::nullopt, 0.1},
        {";B1", 2, -1, std::nullopt, 1.0},
    };
    for (const Case& c : cases) {
        comm_element element;
        element.address = c.address;
        element.size = c.size;
        const ElementAddress parsed = parseElementAddress(element, BitRule::AnyText);
        EXPECT_EQ(parsed.offset, c.offset) << c.address;
        EXPECT_EQ(parsed.bit, c.bit) << c.address;
        EXPECT_DOUBLE_EQ(parsed.scale, c.scale) << c.address;
    }
}

TEST(CommInterfaceAddress, ValuesBeyondALongBecomeTheLongNoValueMarker) {
    // Fractions are cut towards zero, so -3.7 gives -3 and 2147483647.5 still fits. From
    // 2147483648.0 on, and for NaN, the conversion would be undefined in C++, so the marker stands
    // in.
    const std::vector<std::pair<double, int32_t>> cases{
        {-3.7, -3},
        {70000.9, 70000},
        {2147483647.5, 2147483647},
        {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {9223372036854775808.0, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(truncateToInt32(value), expected) << value;
    }
}

TEST_F(CommInterface, TablesFollowTheStructureListInFileOrder) {
    // Given before make(), because the forced types are stored in the table's elements as it is
    // built.
    plugIn->forcedTypes = {{"Pump.Flow", 6}, {"Pump.Model", 7}};
    const auto comm = make(&connection);

    struct Row {
        int32_t id;
        int16_t areaClass;
        int32_t type;
        int32_t kind;
        int32_t size;
        std::string address;
        int16_t forcedType;
    };
    // ID 26 appears once, with the address of its later line, and 30 is absent because message
    // elements have a table of their own.
    const std::vector<Row> expected{
        {17, 2, 5, 4, 2, "120", -1},  {18, 3, 1, 19, 4, "4,0.1", 6}, {20, 1, 9, 17, 2, "7", -1},
        {21, 4, 6, 21, 4, "9", -1},   {22, 2, 2, 4, 11, "130", -1},  {23, 0, 10, 8, 4, "0,1.0;B1B3", -1},
        {24, 0, 8, 6, 1, "1/2", -1},  {25, 0, 0, 7, 1, "12/0", -1},  {26, 0, 6, 9, 4, "28", -1},
        {27, 0, 10, 10, 4, "16", -1}, {28, 0, 4, 18, 4, "20", -1},   {29, 5, 7, 2, 8, "140", 7},
        {31, 0, 1, 8, 4, "B", -1},    {32, 2, 6, 4, 4, "", -1},
    };
    // Has to stop the test on a mismatch: the loop below advances the iterator once per expected
    // row, without a check for the end.
    ASSERT_EQ(comm->valueTable().size(), expected.size());
    auto it = comm->valueTable().begin();
    for (const Row& row : expected) {
        SCOPED_TRACE(row.id);
        const auto& [id, element] = *it++;
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(element.areaClass, row.areaClass);
        EXPECT_EQ(element.typeIndex, row.type);
        EXPECT_EQ(element.kindIndex, row.kind);
        EXPECT_EQ(element.size, row.size);
        EXPECT_EQ(element.address, row.address);
        EXPECT_EQ(element.forcedType, row.forcedType);
    }
    ASSERT_EQ(comm->messageTable().size(), 1U);
    EXPECT_EQ(comm->messageTable().begin()->first, 30);
    EXPECT_EQ(comm->messageTable().begin()->second.address, "24");

    // In the order of the file, so 26 appears twice, once for each of its lines, unlike in the
    // table.
    EXPECT_EQ(comm->ioIds(), (std::vector<int32_t>{23, 24, 25, 26, 27, 28, 31, 26}));
    EXPECT_EQ(comm->recordedIds(), (std::vector<int32_t>{18, 20, 23, 24, 25, 26, 27, 28, 31, 26}));
    // Every recorded element is also a burst element, in the same order.
    EXPECT_EQ(comm->burstIds(), comm->recordedIds());
    // These are the two rows above whose kind index is 8.
    EXPECT_EQ(comm->analogIds(), (std::vector<int32_t>{23, 31}));
    EXPECT_EQ(comm->analogPaths(), (std::vector<std::string>{"Valve.Position", "Valve.Flow"}));
    EXPECT_EQ(comm->recordedPaths().front(), "Pump.Flow");
    // IDs, paths and elements are parallel lists, where one index names the same element in each,
    // so their lengths must agree.
    EXPECT_EQ(comm->ioList().size(), comm->ioIds().size());
    EXPECT_EQ(comm->recordedList().size(), comm->recordedPaths().size());
    EXPECT_EQ(comm->analogList().size(), 2U);
    // The later line of id 26 wins the table; both stand in the lists.
    EXPECT_EQ(comm->ioList()[3].address, "14");
    EXPECT_EQ(comm->ioList()[7].address, "28");

    // The parameter past the head's parameter bytes keeps its line but names no place.
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_TRUE(reported[0].starts_with("-100 ")) << reported[0];
    EXPECT_NE(reported[0].find("struct.lst, Zeile 34: Element Pump.Limit mit Adresse \"65534\""), std::string::npos)
        << reported[0];
}

// A kind whose image the head gives no length for is still held against the largest image.
TEST_F(CommInterface, AnElementBeyondTheLargestImageIsLeftOut) {
    // At address 65534 the four-byte element would need the bytes up to 65537. The first line is
    // valid and shows that just the offending element is dropped.
    project.write("struct.lst", "1 CtrID\r\n--------\r\n000017\tSHORT\t2\tP0\tPAR\tPump.Pressure\t1.0000\t120\r\n"
                                "000032\tLONG\t4\tP0\t_SYSTEM\tPump.Limit\t1.0000\t65534\r\n");
    const auto comm = make(&connection);
    EXPECT_EQ(comm->valueTable().size(), 1U);
    ASSERT_EQ(reported.size(), 1U);
    // The literal is broken after an escape wherever the next letter is a hex digit: in "\xDF"
    // followed by "e", the compiler would otherwise take the e into the escape. The umlauts are
    // single bytes, not UTF-8.
    EXPECT_EQ(reported[0], "-100 struct.lst: Element 32 (Pump.Limit) liegt mit Adresse 65534 und Gr\xF6\xDF"
                           "e 4 au\xDF"
                           "erhalb des Speicherabbilds, es wird \xFC"
                           "bergangen");
}

TEST_F(CommInterface, AShortListLeavesTheMissingIdsUnknown) {
    project.write("struct.lst", "1 CtrID\r\n--------\r\n000017\tSHORT\t2\tP0\tPAR\tPump.Pressure\t1.0000\t120\r\n");
    // Stored under the address of ID 17, not under the ID.
    connection.values["120"] = 5.0;
    const auto comm = make(&connection);
    double value = 0.0;
    EXPECT_EQ(comm->readDouble(17, value), 0);
    EXPECT_EQ(value, 5.0);
    // ID 18 exists in the fixture list but not in this one, so reading it fails like any unknown
    // ID.
    EXPECT_EQ(comm->readDouble(18, value), -1);
    // The single element is a parameter, and parameters are in neither the input/output list nor
    // the burst list.
    EXPECT_TRUE(comm->ioIds().empty());
    EXPECT_TRUE(comm->burstIds().empty());
}

TEST_F(CommInterface, TypedAccessFollowsTheCommonRules) {
    // Each value shows one rule: 1234 passes unchanged, 70000.9 loses its fraction and for a short
    // its upper bits, -3.7 is cut towards zero.
    connection.values = {{"120", 1234.0}, {"4,0.1", 70000.9}, {"7", -3.7}};
    connection.texts["130"] = "Pumpe";
    const auto comm = make(&connection);
    const auto without = make(nullptr);
    struct Case {
        const char* what;
        CCommInterface* comm;
        int32_t id;
        int32_t result;
        double value;
    };
    // 17 a parameter, 18 a process value, 20 a flag, 99 no element, 31 an element without offset.
    const std::vector<Case> cases{
        {"short", comm.get(), 17, 0, 1234.0},
        {"cut to 16 bits", comm.get(), 18, 0, 4464.0},
        {"truncated", comm.get(), 20, 0, -3.0},
        {"unknown", comm.get(), 99, -1, 77.0},
        {"no offset", comm.get(), 31, -1, 77.0},
        {"no connection", without.get(), 17, 0, 0.0},
        {"no connection, unknown", without.get(), 99, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value that no case reads, so that an untouched variable differs from one set
        // to 0.
        int16_t shortValue = 77;
        EXPECT_EQ(c.comm->readShort(c.id, shortValue), c.result);
        EXPECT_EQ(shortValue, static_cast<int16_t>(c.value));
    }
    int32_t longValue = 0;
    EXPECT_EQ(comm->readLong(18, longValue), 0);
    // The same element as in the second case above, where a short got 4464; a long keeps the whole
    // number.
    EXPECT_EQ(longValue, 70000);
    EXPECT_EQ(comm->getValue(17), 1234.0);
    // getValue has no result code, so -1.0 is its answer for an unknown ID and can't be told from
    // a real -1.
    EXPECT_EQ(comm->getValue(99), -1.0);
    EXPECT_EQ(without->getValue(17), 0.0);

    // The plain reading: every temporary double starts at 0, the caller's double is its mode.
    connection.readModes.clear();
    int16_t shortValue = 0;
    comm->readShort(17, shortValue);
    comm->readLong(17, longValue);
    comm->getValue(17);
    // The same variable carries the mode in and the value out.
    double mode = 2.0;
    EXPECT_EQ(comm->readDouble(17, mode), 0);
    EXPECT_EQ(mode, 1234.0);
    // One entry per call above, in order; just readDouble passes on what the caller put in.
    EXPECT_EQ(connection.readModes, (std::vector<double>{0.0, 0.0, 0.0, 2.0}));

    // Filled beforehand to show that a failed read empties it.
    std::vector<char> text{'x'};
    EXPECT_EQ(comm->readString(99, text), -1);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(comm->readString(22, text), 0);
    ASSERT_EQ(text.size(), 12U) << "the element's 11 bytes and an end";
    EXPECT_STREQ(text.data(), "Pumpe");
    connection.texts["130"] = "Kreiselpumpe";
    EXPECT_EQ(comm->readString(22, text), 0);
    // The new text has 12 characters, one more than the element, so its last letter is lost and
    // the end character stays.
    EXPECT_STREQ(text.data(), "Kreiselpump");
    // A known element without a connection still gives a full-sized buffer, with an empty text in
    // it.
    EXPECT_EQ(without->readString(22, text), 0);
    ASSERT_EQ(text.size(), 12U);
    EXPECT_STREQ(text.data(), "");
    // Here the ID counts even without a connection, whereas readShort answers 0 for the same ID.
    EXPECT_EQ(without->readString(99, text), -1);
    EXPECT_TRUE(text.empty());

    // The buffer is the connection's memory image itself, not a copy, so a write through the
    // pointer changes the image.
    EXPECT_EQ(comm->getParameterBuffer(),
              reinterpret_cast<int16_t*>(connection.memoryImage(CConnection::parameterArea)));
    EXPECT_EQ(without->getParameterBuffer(), nullptr);
    EXPECT_EQ(without->getSystemBuffer(), nullptr);
    EXPECT_EQ(without->getStatusBuffer(), nullptr);
}

TEST_F(CommInterface, WritesPassTheConnectionsAnswerOn) {
    const auto comm = make(&connection);
    // The name goes along with each value written, as its source.
    comm->setName("Visu");
    // The fake notes a write even when it answers -1, so the failed ones below appear in `writes`
    // too.
    connection.writeResult = -1;
    EXPECT_EQ(comm->writeShort(17, -5), -1);
    EXPECT_EQ(comm->writeLong(26, 100000), -1);
    EXPECT_EQ(comm->writeDouble(18, 2.5), -1);
    EXPECT_EQ(comm->writeString(22, "Neu"), -1);
    connection.writeResult = 0;
    EXPECT_EQ(comm->writeShort(17, 3), 0);
    // An unknown ID and an element without an offset are refused before the connection is asked.
    EXPECT_EQ(comm->writeShort(99, 3), -1);
    EXPECT_EQ(comm->writeDouble(31, 3), -1);
    // Three failed writes and one successful; the two refused by the interface are missing.
    ASSERT_EQ(connection.writes.size(), 4U);
    EXPECT_EQ(connection.writes[0].address, "120");
    EXPECT_EQ(connection.writes[0].value, -5.0);
    EXPECT_EQ(connection.writes[0].source, "Visu");
    EXPECT_EQ(connection.writes[1].value, 100000.0);
    EXPECT_EQ(connection.writes[2].value, 2.5);
    ASSERT_EQ(connection.writtenTexts.size(), 1U);
    EXPECT_EQ(connection.writtenTexts[0].second, "Neu");
    const auto without = make(nullptr);
    EXPECT_EQ(without->writeDouble(17, 1.0), 0);
    // Without a connection a write counts as done, even for an unknown ID.
    EXPECT_EQ(without->writeString(99, "x"), 0);
}

TEST_F(CommInterface, WriteDuringPlaybackIsRefusedButReadsTheParametersBack) {
    const auto comm = make(&connection);
    // In seconds, so the limit below is 2000 ms.
    plugIn->updateTime = 2;
    // From here on the program counts as playing back a recording, and values must not reach the
    // controller.
    application->panelMode = 2;
    EXPECT_EQ(comm->writeDouble(17, 9.0), CCommInterface::notWrittenInPlayback);
    EXPECT_TRUE(connection.writes.empty());

    // Exactly at the limit nothing happens yet; the one millisecond added below makes the
    // difference.
    clock.advance(2000);
    comm->flushPendingParameterWrite();
    EXPECT_EQ(connection.parameterReads, 0) << "not more than the update time yet";
    clock.advance(1);
    comm->flushPendingParameterWrite();
    EXPECT_EQ(connection.parameterReads, 1);
    // The flush above used up the pending request, so waiting longer brings no second read.
    clock.advance(5000);
    comm->flushPendingParameterWrite();
    EXPECT_EQ(connection.parameterReads, 1) << "once per write";

    // Only parameters and system parameters are read back.
    application->panelMode = 1;
    // ID 20 is a flag: the write goes through but asks for no read back.
    EXPECT_EQ(comm->writeDouble(20, 1.0), 0);
    clock.advance(5000);
    comm->flushPendingParameterWrite();
    EXPECT_EQ(connection.parameterReads, 1);
    // ID 21 is a system parameter, so it does ask for one.
    EXPECT_EQ(comm->writeDouble(21, 1.0), 0);
    clock.advance(2001);
    comm->flushPendingParameterWrite();
    EXPECT_EQ(connection.parameterReads, 2);
    // The two writes made outside playback; the refused one never arrived.
    EXPECT_EQ(connection.writes.size(), 2U);
}

TEST_F(CommInterface, OnTimerReadsParametersWhenTheConnectionComesOnline) {
    struct Case {
        std::vector<int32_t> states;
        int reads;
    };
    // A read happens when the state goes from 0 to any other value, and a new interface counts as
    // offline. So {1, 0, 1, 0, 0, 1} gives three reads, while {2, 1, 1} gives one, as the step
    // from 2 to 1 is no new start.
    const std::vector<Case> cases{
        {{1, 1, 1}, 1}, {{0, 0, 1, 1}, 1}, {{1, 0, 1, 0, 0, 1}, 3}, {{2, 1, 1}, 1}, {{0, 2, 0, 1}, 2}, {{0, 0}, 0},
        // The simulation is online (2) from its start and stays so: one read at the first call.
        {{2, 2, 2}, 1},
    };
    for (const Case& c : cases) {
        ValueConnection watched;
        // A new interface for each case, because it remembers the last state between calls.
        const auto comm = make(&watched);
        for (const int32_t state : c.states) {
            watched.onlineState = state;
            comm->onTimer();
        }
        EXPECT_EQ(watched.parameterReads, c.reads) << ::testing::PrintToString(c.states);
    }
}

TEST_F(CommInterface, OnlineStatusGoesToThePlugIn) {
    const auto comm = make(&connection);
    for (const int32_t state : {0, 1, 2}) {
        connection.onlineState = state;
        EXPECT_EQ(comm->updateOnlineStatus(), state != 0);
    }
    // The plug-in is told just 0 or 1, so the simulation's 2 arrives as 1.
    EXPECT_EQ(plugIn->onlineStatus, (std::vector<int16_t>{0, 1, 1}));
    // Without a connection the answer is false and the plug-in is not told, so its list keeps
    // three entries.
    EXPECT_FALSE(make(nullptr)->updateOnlineStatus());
    EXPECT_EQ(plugIn->onlineStatus.size(), 3U);
}

TEST_F(CommInterface, VersionBlockIsCheckedOnceAndDifferencesAreToldWhenOnline) {
    struct Case {
        const char* what;
        std::array<int16_t, 20> block;
        int32_t onlineState;
        std::vector<int32_t> messages;
    };
    // The project: DEVICE_ID 7, VERS_SOFT 3, the other versions 1.
    const std::vector<Case> cases{
        {"calibration only", {1, 7, 3, 2, 1, 1, 1}, 1, {10047}},
        {"calibration only, offline", {1, 7, 3, 2, 1, 1, 1}, 0, {}},
        {"parameter and process", {1, 7, 3, 1, 1, 5, 6}, 1, {10049, 10050}},
        {"equal", {1, 7, 3, 1, 1, 1, 1}, 1, {}},
        {"not new", {0, 8, 4, 2, 2, 2, 2}, 1, {}},
        {"device without version folders", {1, 8, 4, 1, 1, 1, 1}, 1, {10045, 10046}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueConnection watched;
        watched.hasVersionBlock = true;
        watched.versionBlock = c.block;
        watched.onlineState = c.onlineState;
        application->messages.clear();
        application->questions.clear();
        const auto comm = make(&watched);
        comm->checkVersionDynamics();
        EXPECT_EQ(application->messages, c.messages);
        // Set back to 0 by the check, even when offline and with nothing told, so the same block
        // is not examined twice.
        EXPECT_EQ(watched.versionBlock[0], 0);
        // No version files exist in this fixture's folders, so there is no switch to offer to the
        // operator.
        EXPECT_TRUE(application->questions.empty());
        // The same block again.
        comm->checkVersionDynamics();
        EXPECT_EQ(application->messages, c.messages);
    }
    // No block at all.
    application->messages.clear();
    // Noted first, so that the comparison below shows that without a block the project's versions
    // are not even asked for.
    const int asked = plugIn->versionQuestions;
    make(&connection)->checkVersionDynamics();
    EXPECT_TRUE(application->messages.empty());
    EXPECT_EQ(plugIn->versionQuestions, asked);
}

TEST_F(CommInterface, BurstChannelIsActiveUnlessTheSimulationConfiguresBursts) {
    struct Case {
        bool burstConfig;
        int startMode;
        bool active;
    };
    // The channel stays inactive just when both hold: the plug-in configures bursts and the start
    // mode is 2.
    const std::vector<Case> cases{{false, 1, true}, {false, 2, true}, {true, 1, true}, {true, 2, false}};
    const struct_tables tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.burstConfig << " " << c.startMode);
        plugIn->burstConfig = c.burstConfig;
        application->start = c.startMode;
        // Declared before the interface that uses it, so it is destroyed after it.
        enginetest::FakeEngine engine;
        CCommInterface comm(&connection, &engine, options());
        ASSERT_NE(engine.burstChannel, nullptr);
        EXPECT_EQ(engine.burstChannel->getIds().ids(), comm.burstIds());
        // The engine has its channel in every case; while it is inactive the interface answers
        // null instead.
        EXPECT_EQ(comm.burstChannel(), c.active ? engine.burstChannel.get() : nullptr);
        // Despite its name, this is true just while the channel is not active, the opposite of
        // burstChannel() being set.
        EXPECT_EQ(comm.hasBurstChannel(), !c.active);
        // Called in the active cases as well, where it must change nothing.
        comm.activateBurstChannel();
        EXPECT_EQ(comm.burstChannel(), engine.burstChannel.get());
    }

    // The engine's channel is taken when it has one.
    plugIn->burstConfig = false;
    enginetest::FakeEngine engine;
    gid_vec none;
    // Made before the interface, which then has to adopt it instead of creating a second.
    burst_write_channel* existing = engine.createBurstWriteChannel(none);
    const CCommInterface comm(&connection, &engine, options());
    EXPECT_EQ(comm.burstChannel(), existing);
    // The one channel is the test's own.
    EXPECT_EQ(engine.burstChannelsMade, 1);
}

TEST_F(CommInterface, MessageChannelSendsTheValuesOfMessageElements) {
    const struct_tables tables;
    enginetest::FakeEngine engine;
    {
        // The inner block ends the interface's life early, so that the engine can be examined
        // after it.
        CCommInterface comm(&connection, &engine, options());
        ASSERT_EQ(engine.messageChannels.size(), 1U);
        message_channel& channel = *engine.messageChannels[0];
        // The channel passes the element's ID by pointer, so the IDs need variables of their own.
        int32_t notice = 30;
        int32_t parameter = 17;
        EXPECT_TRUE(channel.onMessage(&notice, 5));
        EXPECT_FALSE(channel.onMessage(&parameter, 6)) << "not a message element";
        EXPECT_FALSE(channel.onMessage(nullptr, 7));
        // Just the message element got through, under its address rather than its ID.
        EXPECT_EQ(connection.messagesSent, (std::vector<std::pair<std::string, int32_t>>{{"24", 5}}));

        comm.setRecordingModified(true);
        EXPECT_TRUE(engine.recordingModified);
        EXPECT_TRUE(comm.isRecordingModified());
    }
    // The interface withdraws its channel when it is destroyed; otherwise the engine would keep
    // calling into freed memory.
    EXPECT_TRUE(engine.messageChannels.empty());

    CCommInterface without(nullptr, &engine, options());
    int32_t notice = 30;
    // ID 30 is a valid message element, so it is the lack of a connection that makes this fail.
    EXPECT_FALSE(engine.messageChannels.at(0)->onMessage(&notice, 5));
}

// The version folder of the controller DEVICE_ID 8, VERS_SOFT 4 in the per-user folder.
class CommInterfaceVersionSwitch : public CommInterface {
protected:
    CommInterfaceVersionSwitch() {
        // The names are built from the software version and then the device ID, positions 2 and 1
        // of the block below: 4 and 8 give struct_4_8.lst.
        user.write("Config/struct_4_8.lst", "new list");
        user.write("Config/modul_4_8.xml", "new model");
        project.write("modul.xml", "old model");
        // Having this file lets the tests see whether the copy of the list in Sim is replaced too.
        project.write("Sim/struct.lst", "old list");
        connection.hasVersionBlock = true;
        connection.versionBlock = {1, 8, 4, 1, 1, 1, 1};
        connection.onlineState = 1;
    }
    // Checks the version block; what the tables reported is not looked at.
    void check() {
        const auto comm = make(&connection);
        // Reading the fixture list already reports one element; clearing here leaves just what the
        // version check reports.
        reported.clear();
        comm->checkVersionDynamics();
    }
};

TEST_F(CommInterfaceVersionSwitch, AnotherDeviceSwitchesToItsFilesAndEnds) {
    check();
    // The fake answers a text's key as its text, and caption and text use the same key.
    EXPECT_EQ(application->questions, (std::vector<std::u16string>{u"VERSDYN_NEU_START_ANF|VERSDYN_NEU_START_ANF"}));
    // The list goes to three places: the project, its Sim folder and the user folder. The model
    // goes to the project and to the user's win folder.
    EXPECT_EQ(project.read("struct.lst"), "new list");
    EXPECT_EQ(project.read("Sim/struct.lst"), "new list");
    EXPECT_EQ(project.read("modul.xml"), "new model");
    EXPECT_EQ(user.read("struct.lst"), "new list");
    EXPECT_EQ(user.read("win/modul.xml"), "new model");
    EXPECT_EQ(application->shown, (std::vector<std::u16string>{u"VERSIONSDYNAMIK_NEU_START"}));
    EXPECT_EQ(plugIn->windowStatesDeleted, 1);
    // The interface reads its list at construction, so the new files take effect with the next
    // start, and the program is asked to end.
    EXPECT_EQ(application->quitRequests, 1);
    EXPECT_TRUE(application->messages.empty()) << "the switch answers the difference";
    EXPECT_TRUE(reported.empty());
}

TEST_F(CommInterfaceVersionSwitch, NoCopiesWithoutTheOperatorsYes) {
    // Set before the check, which asks its question during the call.
    application->answerYes = false;
    check();
    EXPECT_EQ(project.read("modul.xml"), "old model");
    EXPECT_EQ(project.read("struct.lst"), fixtureList());
    EXPECT_EQ(application->quitRequests, 0);
    // After a no, the version differences are not told either, although device and software
    // differ.
    EXPECT_TRUE(application->messages.empty());
}

TEST_F(CommInterfaceVersionSwitch, AMissingFileIsToldAndNothingEnds) {
    // Removes just the model file, so the list can still be copied.
    std::filesystem::remove(user / "Config/modul_4_8.xml");
    check();
    // The list has been replaced although the model is missing: a switch that stops halfway is not
    // undone.
    EXPECT_EQ(project.read("struct.lst"), "new list");
    EXPECT_EQ(project.read("modul.xml"), "old model");
    EXPECT_EQ(application->shown, (std::vector<std::u16string>{u"VERSIONSDYNAMIK_DATEI_FEHLT"}));
    EXPECT_EQ(application->quitRequests, 0);

    // The project's own message about it replaces the text.
    application->shown.clear();
    plugIn->ownVersionMessage = 1;
    // The first check set the mark back to 0; without setting it again, the second would find no
    // new block and show nothing for that reason.
    connection.versionBlock[0] = 1;
    check();
    EXPECT_TRUE(application->shown.empty());
}

TEST_F(CommInterfaceVersionSwitch, AFailedCopyIsReportedAndNothingEnds) {
    // A folder where the model file would go cannot be replaced by a file.
    std::filesystem::remove(project / "modul.xml");
    std::filesystem::create_directory(project / "modul.xml");
    check();
    EXPECT_EQ(application->quitRequests, 0);
    // A failed copy goes to the report sink, not to the operator as a missing file does.
    EXPECT_TRUE(application->shown.empty());
    // The list was copied before the model failed, and it stays.
    EXPECT_EQ(project.read("struct.lst"), "new list");
    ASSERT_EQ(reported.size(), 1U);
    // Searched in two parts, because the text between them holds the path of the temporary folder,
    // which differs from run to run.
    EXPECT_NE(reported[0].find("kann nicht nach"), std::string::npos) << reported[0];
    EXPECT_NE(reported[0].find("modul.xml kopiert werden"), std::string::npos) << reported[0];
}

TEST_F(CommInterfaceVersionSwitch, TheToolFoldersVersionFolderServesWhenTheUserHasNone) {
    // Removes the whole folder, so that the search has to go on to the tool folder.
    std::filesystem::remove_all(user / "Config");
    // The folder is written in lower case here but as "Config" under the user folder, which
    // matters on a case-sensitive file system.
    tool.write("config/struct_4_8.lst", "tool list");
    tool.write("config/modul_4_8.xml", "tool model");
    check();
    EXPECT_EQ(project.read("struct.lst"), "tool list");
    EXPECT_EQ(project.read("modul.xml"), "tool model");
    EXPECT_EQ(application->quitRequests, 1);
}

} // namespace
