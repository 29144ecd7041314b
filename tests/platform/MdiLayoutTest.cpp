/*
 * Checks how child windows are stacked, activated and arranged, as plain rectangles without any
 * real window. Children are known by the id that add returns; zOrder lists them from bottom to
 * top, while children keeps the order of opening. The arranging calls take the size of the client
 * area and work on that stacking, so the tests set the order first and then read the places
 * through find.
 */
#include "platform/MdiLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::MdiLayout;
using platform::Rect;
using platform::Size;

TEST(MdiLayout, NewChildrenGoOnTopActiveAndCascadeWhenTheyBringNoPlace) {
    MdiLayout layout;
    const Size client{900, 600};
    const std::int32_t a = layout.add(u"A", {}, client);
    const std::int32_t b = layout.add(u"B", {}, client);
    const std::int32_t c = layout.add(u"C", {10, 20, 310, 220}, client);
    EXPECT_EQ(layout.zOrder(), (std::vector<std::int32_t>{a, b, c}));
    EXPECT_EQ(layout.active(), c);
    // A child without a place gets two thirds of the client area, here 600 x 400 of 900 x 600, and
    // each further one is shifted by 24 both ways. C keeps the place it brought.
    EXPECT_EQ(layout.find(a)->rect, (Rect{0, 0, 600, 400}));
    EXPECT_EQ(layout.find(b)->rect, (Rect{24, 24, 624, 424}));
    EXPECT_EQ(layout.find(c)->rect, (Rect{10, 20, 310, 220}));
    // Too small a place is raised to the least size.
    layout.place(a, {5, 5, 10, 10});
    // The least size is 120 x 60, so right becomes 5 + 120 and bottom 5 + 60, while the corner
    // stays.
    EXPECT_EQ(layout.find(a)->rect, (Rect{5, 5, 125, 65}));
}

TEST(MdiLayout, ActivatingRaisesAndRaisingLeavesTheActiveChild) {
    MdiLayout layout;
    const Size client{800, 600};
    const std::int32_t a = layout.add(u"A", {}, client);
    const std::int32_t b = layout.add(u"B", {}, client);
    const std::int32_t c = layout.add(u"C", {}, client);
    layout.raise(a);
    EXPECT_EQ(layout.zOrder(), (std::vector<std::int32_t>{b, c, a}));
    EXPECT_EQ(layout.active(), c);
    layout.activate(b);
    EXPECT_EQ(layout.zOrder(), (std::vector<std::int32_t>{c, a, b}));
    EXPECT_EQ(layout.active(), b);
    layout.remove(b);
    // With b gone the order is c, a, and the topmost child takes over as active.
    EXPECT_EQ(layout.active(), a);
    layout.remove(c);
    layout.remove(a);
    EXPECT_FALSE(layout.active().has_value());
    EXPECT_EQ(layout.find(a), nullptr);
}

TEST(MdiLayout, TheWindowListKeepsTheOrderOfOpeningAndTheTitles) {
    MdiLayout layout;
    const std::int32_t a = layout.add(u"Root: 0", {}, {800, 600});
    layout.add(u"Pump: 101", {}, {800, 600});
    // Brings a to the top of the stacking, which must not move it in the list.
    layout.activate(a);
    layout.setTitle(a, u"Anlage: 0");
    ASSERT_EQ(layout.children().size(), 2U);
    EXPECT_EQ(layout.children()[0].title, u"Anlage: 0");
    EXPECT_EQ(layout.children()[1].title, u"Pump: 101");
}

TEST(MdiLayout, CascadeStepsFromTheBottomAndStartsAgainAtTheCorner) {
    MdiLayout layout;
    const Size client{300, 240};
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 5; ++i) {
        ids.push_back(layout.add(u"x", {0, 0, 50, 50}, client));
    }
    // Puts the first child on top, so the cascade has to follow the stacking and not the ids.
    layout.activate(ids[0]);
    layout.cascade(client);
    // Two thirds are 200 x 160; 80 pixels of room give four places.
    const std::vector<std::int32_t> expectedLeft{0, 24, 48, 72, 0};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Rect& rect = layout.find(layout.zOrder()[i])->rect;
        EXPECT_EQ(rect.left, expectedLeft[i]) << i;
        EXPECT_EQ(rect.top, expectedLeft[i]) << i;
        EXPECT_EQ(rect.width(), 200);
        EXPECT_EQ(rect.height(), 160);
    }
}

TEST(MdiLayout, TileFillsTheClientAreaFromTheTopChild) {
    struct Case {
        int count;
        std::vector<Rect> fromTop;
    };
    // With three children the last has a row to itself and takes its full width.
    const Case cases[] = {
        {1, {{0, 0, 600, 400}}},
        {2, {{0, 0, 300, 400}, {300, 0, 600, 400}}},
        {3, {{0, 0, 300, 200}, {300, 0, 600, 200}, {0, 200, 600, 400}}},
        {4, {{0, 0, 300, 200}, {300, 0, 600, 200}, {0, 200, 300, 400}, {300, 200, 600, 400}}},
    };
    for (const Case& c : cases) {
        MdiLayout layout;
        for (int i = 0; i < c.count; ++i) {
            layout.add(u"x", {}, {600, 400});
        }
        layout.tile({600, 400});
        for (std::size_t i = 0; i < c.fromTop.size(); ++i) {
            // The topmost child is at the end of zOrder, so counting runs backwards.
            const std::int32_t id = layout.zOrder()[layout.zOrder().size() - 1 - i];
            EXPECT_EQ(layout.find(id)->rect, c.fromTop[i]) << c.count << " children, " << i << " from the top";
        }
    }
}

} // namespace
