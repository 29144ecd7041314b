/*
 * Checks how a thread is told to stop and what its owner can rely on afterwards. The function
 * handed to start receives a StopToken, which offers the stop request both as a flag and as an
 * event to wait on. The tests go through start, requestStop and join in that order, and also leave
 * the last two to the destructor.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using platform::Event;
using platform::StopToken;
using platform::Thread;

TEST(ThreadStop, WakesAThreadWaitingForItsEvents) {
    Event work(Event::Reset::Auto);
    Event waiting(Event::Reset::Manual);
    Event finished(Event::Reset::Manual);
    std::atomic<bool> sawStop{false};

    Thread thread;
    ASSERT_TRUE(thread.start([&](const StopToken& stop) {
        // The stop event stands first, so waitAny reports it as index 0 and the loop ends; another
        // index leads back into the wait.
        Event* const events[] = {&stop.stopEvent(), &work};
        for (;;) {
            waiting.set();
            if (platform::waitAny(events, platform::infinite) == 0) {
                break;
            }
        }
        sawStop = stop.stopRequested();
        finished.set();
    }));

    // The thread sets this just before waitAny, so the stop request comes once it is in its loop.
    ASSERT_TRUE(waiting.wait(10000));
    thread.requestStop();
    EXPECT_TRUE(finished.wait(10000)) << "the thread should leave its wait when asked to stop";
    thread.join();
    EXPECT_FALSE(thread.joinable());
    EXPECT_TRUE(sawStop);
}

TEST(ThreadStop, DestructorStopsAndJoins) {
    std::atomic<bool> returned{false};
    {
        Thread thread;
        thread.start([&](const StopToken& stop) {
            while (!stop.stopRequested()) {
                stop.stopEvent().wait(platform::infinite);
            }
            returned = true;
        });
    }
    EXPECT_TRUE(returned) << "the function has returned by the time the owner is gone";
}

TEST(ThreadLifecycle, RunsAgainAfterJoinWithAFreshStopRequest) {
    Thread thread;
    EXPECT_FALSE(thread.joinable());

    std::atomic<int> runs{0};
    auto body = [&](const StopToken& stop) {
        ++runs;
        stop.stopEvent().wait(platform::infinite);
    };
    ASSERT_TRUE(thread.start(body));
    EXPECT_TRUE(thread.joinable());
    EXPECT_FALSE(thread.start(body)) << "a running thread is not replaced";
    thread.requestStop();
    thread.join();
    EXPECT_FALSE(thread.joinable());

    Event started(Event::Reset::Manual);
    std::atomic<bool> stoppedAtStart{true};
    // This run has a function of its own, so runs stays at 1 from the first. Both forms of the
    // request are looked at; wait(0) asks without blocking.
    ASSERT_TRUE(thread.start([&](const StopToken& stop) {
        stoppedAtStart = stop.stopRequested() || stop.stopEvent().wait(0);
        started.set();
        stop.stopEvent().wait(platform::infinite);
    }));
    ASSERT_TRUE(started.wait(10000));
    EXPECT_FALSE(stoppedAtStart) << "the earlier stop request must not end the new run";
    thread.requestStop();
    thread.join();
    EXPECT_EQ(runs.load(), 1);
}
