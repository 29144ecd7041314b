/*
 * Feeds keys, mouse clicks and cursor calls to a 120 by 64 pixel emulated display and checks what
 * a program polling that display gets back. Keys and touches each exist twice: as a current state,
 * which a release ends, and as a bounded queue, which the program empties at its own pace. The
 * test_ calls look at the head of a queue, while the get_..._from_queue calls remove it, and 0
 * means there is nothing. The cursor tests read the block's size, position and pixels, and the
 * last test runs both sides of the queues on separate threads.
 */
#include "pagora/DisplayRun.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using platform::rgb;

class DisplayInput : public DisplayRun {
protected:
    DisplayInput() : d(makePlain(1, 120, 64, 1)) {}
    EmuDisplay& d;
};

TEST_F(DisplayInput, TheKeyQueueHoldsTenAndTheHeldKeyIsTheLast) {
    // Puts 41 to 51. The queue is full after 50, so 51 never enters it but still becomes the held
    // key.
    for (int16_t key = 1; key <= 11; ++key) {
        put_key_in_queue(1, static_cast<int16_t>(key + 40));
    }
    put_key_in_queue(1, 16); // shift, control and alt alone are no keys
    put_key_in_queue(1, 0);
    EXPECT_EQ(get_actualKey(1), 51);
    // Looking does not remove: 41 is still the first key taken below.
    EXPECT_EQ(test_key_in_queue(1), 41);
    std::vector<int16_t> taken;
    // An empty queue answers 0, which ends the loop; that works because key 0 is never queued.
    while (const int16_t key = get_key_from_queue(1)) {
        taken.push_back(key);
    }
    EXPECT_EQ(taken, (std::vector<int16_t>{41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));
    release_key(1);
    EXPECT_EQ(get_actualKey(1), 0);
    EXPECT_EQ(get_actualKey(2), 0) << "no such display";
}

TEST_F(DisplayInput, AfterDeletingTheQueueTheNextKeyPutIsTheNextTaken) {
    put_key_in_queue(1, 65);
    put_key_in_queue(1, 66);
    EXPECT_EQ(del_key_queue(1), 0);
    EXPECT_EQ(test_key_in_queue(1), 0);
    put_key_in_queue(1, 67);
    // Key 66, still queued at the deletion, must not come up before the new key.
    EXPECT_EQ(get_key_from_queue(1), 67);
    EXPECT_EQ(get_key_from_queue(1), 0);
}

TEST_F(DisplayInput, TouchesHoldAPressAndQueueNineReleases) {
    int16_t x = -1;
    int16_t y = -1;
    EXPECT_EQ(get_actualTouch(1, &x, &y), 0);
    EXPECT_EQ(x, -1) << "untouched without a touch";
    // The third argument is the kind of click: 1 presses and 3 releases. A press sets the current
    // touch and is not queued; the release ends it and queues its own position, here (12, 35).
    put_mouseclick_in_queue(12, 34, 1, 1);
    EXPECT_EQ(get_actualTouch(1, &x, &y), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t{12}, int16_t{34}));
    EXPECT_EQ(scan_touch(1, &x, &y), 1);
    put_mouseclick_in_queue(12, 35, 3, 1);
    EXPECT_EQ(get_actualTouch(1, &x, &y), 0);
    EXPECT_EQ(test_touch_in_queue(1, &x, &y), 1);
    EXPECT_EQ(get_touch_from_queue(1, &x, &y), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t{12}, int16_t{35}));
    EXPECT_EQ(get_touch_from_queue(1, &x, &y), 0);

    // Ten releases from (0, 0) to (9, 18) go in and the first nine come out in order, so a full
    // queue drops the newest one and keeps the oldest.
    for (int16_t i = 0; i < 10; ++i) {
        put_mouseclick_in_queue(i, static_cast<int16_t>(i * 2), 3, 1);
    }
    put_mouseclick_in_queue(99, 99, 2, 1); // neither a press nor a release
    int16_t count = 0;
    while (get_touch_from_queue(1, &x, &y)) {
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(count, static_cast<int16_t>(count * 2)));
        ++count;
    }
    EXPECT_EQ(count, 9);
    put_mouseclick_in_queue(1, 1, 3, 1);
    del_touch_queue(1);
    EXPECT_EQ(get_touch_from_queue(1, &x, &y), 0);
}

TEST_F(DisplayInput, CursorBlocksFollowTheLowByteOfTheFontCodeAndItsExceptions) {
    dll_cursor_mode(1, 2);
    struct Case {
        int16_t code;
        platform::Size block;
    } const cases[] = {
        {0x0810, {8, 16}}, {6, {4, 6}},       {3, {6, 8}},        {0x1010, {16, 16}},
        {16135, {4, 8}},   {16176, {40, 72}}, {0x0C10, {12, 16}}, {0x1018, {16, 24}},
    };
    // In the hexadecimal codes the two bytes are the block's width and height: 0x0C10 gives 12 by
    // 16. The decimal codes have sizes of their own, such as 4 by 6 for code 6.
    for (const Case& c : cases) {
        dll_cursor_set(1, 4, -2, c.code);
        EXPECT_EQ(d.cursorBlock(), c.block) << c.code;
        EXPECT_EQ(d.cursorPosition(), (platform::Point{4, 2}));
    }
}

TEST_F(DisplayInput, APatternCursorInksRowsFourToSevenAndErasesItsBlock) {
    dll_cursor_mode(1, 2);
    dll_cursor_set(1, 10, -20, 0x0810);
    // The block is 8 by 16 pixels from (10, 20), so its rows 4 to 7 are display rows 24 to 27. The
    // scan adds a margin of four pixels to catch ink outside the block.
    for (int y = 16; y < 40; ++y) {
        for (int x = 6; x < 22; ++x) {
            const bool ink = x >= 10 && x < 18 && y >= 24 && y < 28;
            ASSERT_EQ(d.pixel(x, y), ink ? rgb(0, 0, 0) : rgb(255, 255, 255)) << x << "," << y;
        }
    }
    dll_cursor_clr(1);
    // (30000, 30000) lies far off the display and is the position of a cursor that is not set.
    EXPECT_EQ(d.cursorPosition(), (platform::Point{30000, 30000}));
    EXPECT_EQ(d.pixel(12, 25), rgb(255, 255, 255));
}

TEST_F(DisplayInput, APointerCursorIsTheGreaterThanSignAndErasingClearsExactlyIt) {
    // On a red display the erased block shows up as white, so the loop at the end can tell exactly
    // which pixels the move cleared.
    dll_dis_fill(1, 0, 0, 120, 64, 1, 12, 0);
    dll_cursor_set(1, 10, -20, 1);
    EXPECT_EQ(d.cursorBlock(), (platform::Size{6, 8}));
    // The sign is drawn in the background colour on a cell of the cursor's colour.
    EXPECT_EQ(d.pixel(10, 20), rgb(0, 0, 0));
    bool sign = false;
    for (int y = 20; y < 28; ++y) {
        for (int x = 10; x < 16; ++x) {
            sign = sign || d.pixel(x, y) == rgb(255, 255, 255);
        }
    }
    EXPECT_TRUE(sign);
    dll_cursor_move(1, 50, -20, 253, 254, 1);
    for (int y = 18; y < 30; ++y) {
        for (int x = 8; x < 18; ++x) {
            const bool block = x >= 10 && x < 16 && y >= 20 && y < 28;
            ASSERT_EQ(d.pixel(x, y), block ? rgb(255, 255, 255) : rgb(255, 0, 0)) << x << "," << y;
        }
    }
}

TEST_F(DisplayInput, InvertedCursorsSwapTheDisplayColoursAndBack) {
    dll_cursor_mode(1, 1);
    // One foreground pixel beside the background shows the swap in both directions.
    dll_dis_set_pixel(1, 2, 2, 253);
    dll_cursor_set(1, 0, 0, 1);
    EXPECT_EQ(d.pixel(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(d.pixel(2, 2), rgb(255, 255, 255));
    dll_cursor_clr(1);
    EXPECT_EQ(d.pixel(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(d.pixel(2, 2), rgb(0, 0, 0));
    // Erasing with no cursor set changes nothing.
    dll_cursor_clr(1);
    EXPECT_EQ(d.pixel(0, 0), rgb(255, 255, 255));
}

TEST_F(DisplayInput, TheTextBlockDrawsItsLinesAndPlacesTheCursor) {
    // A block that says it is 3 lines of 70 characters but ends after 75: nothing past it is read.
    std::vector<char> text(76, 'x');
    text[75] = '\0';
    dll_cursor_mode(1, 3);
    dll_dis_connection_txt(-1, 0, text.data(), 70, 3, 10);
    EXPECT_EQ(d.cursorPosition(), (platform::Point{30000, 30000}));
    EXPECT_EQ(d.cursorBlock(), (platform::Size{6, 8})) << "column -1 leaves the cursor alone";
    std::vector<char> block(2 * 4 + 1, 'A');
    block.back() = '\0';
    dll_dis_connection_txt(2, 1, block.data(), 4, 2, 10);
    EXPECT_EQ(d.cursorPosition(), (platform::Point{12, 10}));
    EXPECT_EQ(d.cursorBlock(), (platform::Size{6, 8}));
}

// The window's thread puts while the program's takes; nothing is lost, doubled or torn.
TEST_F(DisplayInput, QueuesStayWholeUnderTwoThreads) {
    constexpr int rounds = 20000;
    std::atomic<bool> done{false};
    std::thread window([&] {
        for (int i = 0; i < rounds; ++i) {
            put_key_in_queue(1, static_cast<int16_t>(20 + i % 1000));
            // Both coordinates are always equal, so a pair put together from two different clicks
            // would show as x != y on the taking side.
            put_mouseclick_in_queue(static_cast<int16_t>(i % 100), static_cast<int16_t>(i % 100), 1, 1);
            put_mouseclick_in_queue(static_cast<int16_t>(i % 100), static_cast<int16_t>(i % 100), 3, 1);
            if (i % 500 == 0) {
                del_key_queue(1);
            }
        }
        done = true;
    });
    int taken = 0;
    // Goes on after the window thread is done until the key queue is empty, so leftover keys are
    // checked as well.
    while (!done || test_key_in_queue(1) != 0) {
        const int16_t key = get_key_from_queue(1);
        ASSERT_TRUE(key == 0 || (key >= 20 && key < 1020)) << key;
        int16_t x = 0;
        int16_t y = 0;
        if (get_touch_from_queue(1, &x, &y)) {
            ASSERT_EQ(x, y);
        }
        if (get_actualTouch(1, &x, &y)) {
            ASSERT_EQ(x, y);
        }
        taken += key != 0;
    }
    window.join();
    // The exact count depends on timing, since full queues drop keys and deletions discard them.
    // The last deletion comes at i = 19500 and more keys follow it, so at least one is taken.
    EXPECT_GT(taken, 0);
}

} // namespace
