/*
 * Checks manual-reset and auto-reset events, alone and through waitAny, first by polling, then
 * against the clock and across threads. A wait of 0 polls the state, and on an auto-reset event a
 * successful poll also clears it, so the order of the waits matters. Where threads are used, they
 * are joined before the event they share goes out of scope.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using platform::Event;
using platform::waitAny;
using platform::waitTimeout;

namespace {

// Polls a condition that another thread makes true, giving up after a time no healthy run needs.
template <typename Condition> bool eventually(Condition condition) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(EventState, ResetKindDecidesWhetherAWaitConsumesTheEvent) {
    struct Case {
        Event::Reset reset;
        bool initiallySet;
        bool firstWait;
        bool secondWait;
    };
    // With an auto-reset event that starts set, the first wait takes the signal and the second
    // finds none, giving true then false.
    const Case cases[] = {
        {Event::Reset::Manual, true, true, true},
        {Event::Reset::Auto, true, true, false},
        {Event::Reset::Manual, false, false, false},
        {Event::Reset::Auto, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto=" << (c.reset == Event::Reset::Auto) << " set=" << c.initiallySet);
        Event event(c.reset, c.initiallySet);
        EXPECT_EQ(event.wait(0), c.firstWait);
        EXPECT_EQ(event.wait(0), c.secondWait);
    }
}

TEST(EventState, ResetClearsAndSetSignalsAgain) {
    for (Event::Reset reset : {Event::Reset::Manual, Event::Reset::Auto}) {
        Event event(reset, true);
        event.reset();
        EXPECT_FALSE(event.wait(0));
        event.set();
        event.set(); // setting twice does not count twice
        EXPECT_TRUE(event.wait(0));
        EXPECT_EQ(event.wait(0), reset == Event::Reset::Manual);
    }
}

TEST(EventWait, TimesOutNoEarlierThanAsked) {
    Event event(Event::Reset::Manual);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.wait(30));
    // Only the lower bound is checked, since a busy machine may wake the thread much later.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

TEST(EventWaitAny, ReturnsLowestSetIndexAndConsumesOnlyThatEvent) {
    Event unset(Event::Reset::Auto);
    Event firstAuto(Event::Reset::Auto, true);
    Event secondAuto(Event::Reset::Auto, true);
    Event* const events[] = {&unset, &firstAuto, &secondAuto};

    // Array position decides between set events: index 1 wins and is cleared, the next call gets
    // index 2, and the third finds nothing left.
    EXPECT_EQ(waitAny(events, 0), 1u);
    EXPECT_EQ(waitAny(events, 0), 2u);
    EXPECT_EQ(waitAny(events, 0), waitTimeout);
}

TEST(EventWaitAny, ManualResetEventStaysSetAndKeepsWinning) {
    Event manual(Event::Reset::Manual, true);
    Event later(Event::Reset::Auto, true);
    Event* const events[] = {&manual, &later};

    EXPECT_EQ(waitAny(events, 0), 0u);
    EXPECT_EQ(waitAny(events, 0), 0u);
    EXPECT_TRUE(later.wait(0)) << "an event that was not returned keeps its state";
}

TEST(EventWaitAny, TimesOutWhenNothingIsSet) {
    Event a(Event::Reset::Manual);
    Event b(Event::Reset::Auto);
    Event* const events[] = {&a, &b};
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(waitAny(events, 30), waitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

TEST(EventWaitAny, WakesWhenAnotherThreadSetsAnEvent) {
    Event a(Event::Reset::Auto);
    Event b(Event::Reset::Auto);
    Event* const events[] = {&a, &b};
    std::thread setter([&] {
        // The pause makes it likely that waitAny is already blocked when the event is set. If the
        // set came first, the result would be the same, because the signal stays until a wait
        // takes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.set();
    });
    EXPECT_EQ(waitAny(events, platform::infinite), 1u);
    setter.join();
    EXPECT_FALSE(b.wait(0)) << "the returned auto-reset event was consumed";
}

TEST(EventWait, ManualResetReleasesEveryWaiter) {
    Event event(Event::Reset::Manual);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            event.wait(platform::infinite);
            ++released;
        });
    }
    // Some waiters may not have reached their wait yet; they still get through, because a
    // manual-reset event stays set.
    event.set();
    EXPECT_TRUE(eventually([&] { return released.load() == 3; }));
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
}

TEST(EventWait, AutoResetReleasesOneWaiterPerSet) {
    Event event(Event::Reset::Auto);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            event.wait(platform::infinite);
            ++released;
        });
    }
    for (int expected = 1; expected <= 3; ++expected) {
        // The next set has to come after the last one was consumed. Two sets with no wait between
        // them count as one, which would leave a waiter blocked for good.
        event.set();
        // Using >= ends the polling even when too many waiters got through, so that the exact
        // check below reports the surplus.
        ASSERT_TRUE(eventually([&] { return released.load() >= expected; }));
        // Give a wrongly released second waiter the time to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(released.load(), expected);
    }
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
}
