#include "interfaces/PlugInHost.h"

#include <gtest/gtest.h>

#include <string>

TEST(ConnectionContract, DummyIsNeverOnlineAndAnswersEmpty) {
    CConnection connection;
    const comm_element element;
    char text[4] = {'x', 'y', 'z', '\0'};
    EXPECT_EQ(connection.readString(element, text, 4), 0);
    EXPECT_STREQ(text, "");
    double value = 12.5;
    connection.readValue(element, value);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(connection.writeString(element, "a"), 0);
    EXPECT_EQ(connection.writeValue(element, 1.0, "writer"), 0);
    EXPECT_EQ(connection.getOnlineState(), 0);
    std::u16string reason;
    EXPECT_TRUE(connection.canClose(reason));
    EXPECT_EQ(connection.getKind(), "DUMMY");
}
