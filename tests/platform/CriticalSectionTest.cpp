/*
 * Checks that the lock lets its owning thread in repeatedly and keeps other threads out until it
 * has been left as often as entered. The owner's own tryEnter succeeds, so whether the section is
 * free is asked from a second thread.
 */
#include "platform/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::CriticalSection;
using platform::CriticalSectionLock;

namespace {

bool otherThreadCanEnter(CriticalSection& section) {
    bool entered = false;
    std::thread other([&] {
        entered = section.tryEnter();
        if (entered) {
            section.leave();
        }
    });
    // Joining first makes the other thread's write to entered complete before it is read.
    other.join();
    return entered;
}

} // namespace

TEST(CriticalSection, OwnerMayEnterAgainAndHoldsItUntilLeftAsOften) {
    CriticalSection section;
    section.enter();
    EXPECT_TRUE(section.tryEnter());
    {
        // The third entry after enter and tryEnter; the guard's end brings the depth back to two,
        // and the two leave calls below to zero.
        CriticalSectionLock nested(section);
        EXPECT_FALSE(otherThreadCanEnter(section));
    }
    section.leave();
    EXPECT_FALSE(otherThreadCanEnter(section)) << "entered twice, left once: still held";
    section.leave();
    EXPECT_TRUE(otherThreadCanEnter(section));
}

TEST(CriticalSection, GuardKeepsOtherThreadsOut) {
    CriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                CriticalSectionLock lock(section);
                // Reading and writing are split by a yield to provoke lost updates: without the
                // lock two threads could both see 7 and both store 8, and the total would fall
                // short of 8000.
                const long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 4 * 2000);
}
