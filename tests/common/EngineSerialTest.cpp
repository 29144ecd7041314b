// The whole way of a controller's value into the plug-in's element: the simulated controller on a
// pseudo-terminal, the serial connection, the value interface, the comm_io_channel, the exchange
// engine's cycle and block, its read channel, and the numeric element reading its value from the
// block it is handed.

#include "CommFakes.h"
#include "SerialRig.h"
#include "support/FakeHost.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include "common/record/ctr_engine.h"
#include "common/values/comm_io_channel.h"
#include "lumeno/plugin/HostAccess.h"
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

class EngineSerial : public NumericElementTest {
protected:
    EngineSerial() {
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "serial-link";
        std::filesystem::copy_file(fixture / "struct.lst", dir / "struct.lst");
        std::filesystem::create_directories(dir / "temp");
    }
};

} // namespace

TEST_F(EngineSerial, TheControllersValuesReachTheNumericElements) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    struct_tables tables;
    const std::shared_ptr<const element_table> table = tables.table();
    gid_vec allIds(table);
    for (const struct_entry& entry : tables.list()->entries()) {
        allIds.add(entry.id);
    }
    EngineEnvironment environment;
    environment.scope =
        std::make_shared<RecorderScope>([](const std::string&, const std::string&, int16_t, int16_t) {}, dir / "temp");
    ctr_engine engine(allIds, 0, (dir / "temp").string(), std::move(environment));
    engine.fillNoValues();
    // The plug-in's answer for the double: forced type 7.
    engine.setForcedTypes({{8, 7}});
    engine.setAcquisitionPeriod(20);
    CommInterfaceOptions options;
    options.plugIn = std::make_shared<FakePlugInAnswers>();
    options.application = std::make_shared<FakeApplication>();
    CCommInterface comm(rig.connection.get(), &engine, std::move(options));
    comm_io_channel source(&engine, allIds, &comm);
    engine.attachChannel(&source);

    gid_vec list(table);
    for (int id : {5, 8, 11}) {
        list.add(id);
    }
    rw_channel* channel = engine.createRwChannel(list);
    // Pump.Strokes (ULONG), Ctrl.Gain (DOUBLE) and the parameter Ctrl.Offset (SHORT).
    ENum& strokes = makeNum({.dez = 0, .low = 0, .high = 1e9, .byteSize = 4, .isSigned = 0, .assignType = 8});
    ENum& gain = makeNum({.dez = 1, .low = 0, .high = 100, .forcedType = 7, .byteSize = 8, .assignType = 8});
    ENum& offset = makeNum({.dez = 0, .low = -100, .high = 100, .byteSize = 2, .assignType = 8});
    ENum* elements[] = {&strokes, &gain, &offset};
    int place = 8;
    for (int k = 0; k < 3; ++k) {
        elements[k]->setElementId(list.ids()[static_cast<std::size_t>(k)]);
        elements[k]->setImageOffset(place);
        place += list.findEntry(list.ids()[static_cast<std::size_t>(k)])->size;
    }
    FakeHost host;
    ASSERT_TRUE(eventually(
        [&] {
            // The main frame's timer: the parameters are read once the controller is online.
            comm.onTimer();
            hostAccess().valueBlock = channel->readCurrentValues();
            for (ENum* element : elements) {
                element->readFromImage();
            }
            return strokes.getValue() == 123456 && gain.getValue() == 2.5 && offset.getValue() == -42;
        },
        5000))
        << strokes.getValue() << " " << gain.getValue() << " " << offset.getValue();
    engine.detachChannel();
    hostAccess().valueBlock = {};
}

// Counting on from the shown value (an INC key pressed again and again): a parameter written shows
// in the very next reading of the current values, not only after the next cycle, so that no press
// counts from the value before the last one. The cycle here comes only once a minute.
TEST_F(EngineSerial, AWrittenParameterShowsInTheNextReadingSoQuickStepsAllCount) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    struct_tables tables;
    const std::shared_ptr<const element_table> table = tables.table();
    gid_vec allIds(table);
    for (const struct_entry& entry : tables.list()->entries()) {
        allIds.add(entry.id);
    }
    EngineEnvironment environment;
    environment.scope =
        std::make_shared<RecorderScope>([](const std::string&, const std::string&, int16_t, int16_t) {}, dir / "temp");
    ctr_engine engine(allIds, 0, (dir / "temp").string(), std::move(environment));
    engine.fillNoValues();
    engine.setAcquisitionPeriod(20);
    CommInterfaceOptions options;
    options.plugIn = std::make_shared<FakePlugInAnswers>();
    options.application = std::make_shared<FakeApplication>();
    CCommInterface comm(rig.connection.get(), &engine, std::move(options));
    comm_io_channel source(&engine, allIds, &comm);
    engine.attachChannel(&source);

    // The parameter Ctrl.Offset (SHORT, -42 on the controller).
    gid_vec list(table);
    list.add(11);
    rw_channel* channel = engine.createRwChannel(list);
    ENum& offset = makeNum({.dez = 0, .low = -100, .high = 100, .byteSize = 2, .assignType = 8});
    offset.setElementId(11);
    offset.setImageOffset(8);
    FakeHost host;
    const auto readShown = [&] {
        hostAccess().valueBlock = channel->readCurrentValues();
        offset.readFromImage();
        return offset.getValue();
    };
    ASSERT_TRUE(eventually(
        [&] {
            comm.onTimer();
            return readShown() == -42;
        },
        5000))
        << offset.getValue();
    engine.setAcquisitionPeriod(60000);
    // A cycle already waiting on the short period may still come: let it pass.
    const double before = readShown();
    for (int press = 1; press <= 5; ++press) {
        const double next = readShown() + 1;
        std::array<uint8_t, 8> bytes{};
        platform::storeLittleEndian(bytes.data(), platform::doubleBits(next));
        ASSERT_TRUE(channel->writeValues(list, bytes)) << press;
        EXPECT_EQ(readShown(), next) << press;
    }
    EXPECT_EQ(readShown(), before + 5);
    EXPECT_EQ(static_cast<int16_t>(platform::loadLittleEndian<uint16_t>(&rig.model.state().parameters[14])), -37);
    engine.detachChannel();
    hostAccess().valueBlock = {};
}
