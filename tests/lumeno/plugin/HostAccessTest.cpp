#include "lumeno/plugin/HostAccess.h"

#include "tests/support/FakeHost.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <array>

class HostAccessTest : public RunTest {};

TEST_F(HostAccessTest, AnElementWriteGoesThroughOneIdListAndTheNamedChannel) {
    FakeHost host;
    host.listElement(7, 8);
    const std::array<uint8_t, 3> bytes{1, 2, 3};
    writeElementValue(7, "Motor.Speed", bytes);
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(host.writes[0].name, "Motor.Speed");
    EXPECT_EQ(host.writes[0].ids, std::vector<int>{7});
    EXPECT_EQ(host.writes[0].values, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(host.listsMade, 1);
    EXPECT_EQ(host.listsDeleted, 1);

    host.withChannel = false;
    writeElementValue(7, "Motor.Speed", bytes);
    EXPECT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(host.listsMade, 1);
}

TEST_F(HostAccessTest, WithoutAHostNothingIsWrittenAndThePanelIsNone) {
    const std::array<uint8_t, 1> bytes{1};
    writeElementValue(7, "x", bytes);
    EXPECT_EQ(getHostChannel(), nullptr);
    EXPECT_EQ(getHostConnection(), nullptr);
    EXPECT_EQ(getHostPanelMode(), 0);
}

TEST_F(HostAccessTest, BlockBytesLieWhollyInsideTheBlock) {
    FakeHost host;
    host.setBlockSize(16);
    EXPECT_EQ(valueBlockBytes(0, 16), host.block.data());
    EXPECT_EQ(valueBlockBytes(12, 4), host.block.data() + 12);
    EXPECT_EQ(valueBlockBytes(13, 4), nullptr);
    EXPECT_EQ(valueBlockBytes(16, 0), host.block.data() + 16);
    EXPECT_EQ(valueBlockBytes(17, 0), nullptr);
    EXPECT_EQ(valueBlockBytes(-1, 1), nullptr);
    EXPECT_EQ(valueBlockBytes(0, SIZE_MAX), nullptr);
}
