/*
 * Checks the main run loop: delayed messages, timers, cancelling, posting from other threads, and
 * blocking calls onto the loop. The timing tests switch to a virtual clock and move it with
 * advance(), so they need no real waiting and can state exact times. The threading tests run the
 * loop in real time and use bounds or a watchdog so that a fault ends in failure, not a hang.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;

namespace {

class RunLoopTest : public testsupport::PlatformTest {};

TEST_F(RunLoopTest, DelayedMessagesRunAtTheirTimeOnTheVirtualClock)
{
    auto clock = useVirtualTime();
    TimeInterval start = clock->now();
    std::vector<std::pair<std::string, TimeInterval>> ran;
    auto& loop = RunLoop::main();
    // The launch sequence's shape: 2 s, then 2 s more, then 0.7 s.
    loop.performAfter(2.0, [&] {
        ran.emplace_back("first", clock->now() - start);
        loop.performAfter(2.0, [&] {
            ran.emplace_back("second", clock->now() - start);
            loop.performAfter(0.7, [&] { ran.emplace_back("third", clock->now() - start); });
        });
    });
    loop.advance(1.999);
    EXPECT_TRUE(ran.empty());
    // One advance carries through messages that are scheduled while it runs, and the clock stands
    // at each one's due time during its call: 2.0, then 2.0 + 2.0 = 4.0, then 4.0 + 0.7 = 4.7.
    loop.advance(10);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, "first");
    EXPECT_DOUBLE_EQ(ran[0].second, 2.0);
    EXPECT_DOUBLE_EQ(ran[1].second, 4.0);
    EXPECT_NEAR(ran[2].second, 4.7, 1e-9);
}

TEST_F(RunLoopTest, CancelledDelayedMessageNeverRuns)
{
    useVirtualTime();
    auto& loop = RunLoop::main();
    // The integer's value plays no part; the object serves as an identity that messages can be
    // tied to and cancelled by.
    auto target = std::make_shared<int>(1);
    int byTarget = 0, byId = 0, other = 0;
    loop.performAfter(5.0, target, [&] { ++byTarget; });
    loop.performAfter(5.0, target, [&] { ++byTarget; });
    auto id = loop.performAfter(5.0, [&] { ++byId; });
    loop.performAfter(5.0, [&] { ++other; });
    loop.advance(4.0);
    // A single call by address removes both messages tied to the target, while the one sent
    // without a target needs its own id. At 4 s nothing is due yet; the next advance passes the
    // due time of 5 s.
    loop.cancelPerformRequests(target.get());
    loop.cancelPerform(id);
    loop.advance(2.0);
    EXPECT_EQ(byTarget, 0);
    EXPECT_EQ(byId, 0);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST_F(RunLoopTest, DelayedMessageToAGoneTargetIsSkippedAndALiveOneIsKeptAlive)
{
    useVirtualTime();
    auto& loop = RunLoop::main();
    auto gone = std::make_shared<int>(1);
    auto alive = std::make_shared<int>(2);
    bool goneRan = false;
    long useCountDuringCall = 0;
    loop.performAfter(1.0, gone, [&] { goneRan = true; });
    // A weak pointer lets the callback read the count without adding to it.
    std::weak_ptr<int> weakAlive = alive;
    loop.performAfter(1.0, alive, [&] { useCountDuringCall = weakAlive.use_count(); });
    // The test held the last strong reference, so the object is gone before its message falls due;
    // the loop does not keep targets alive while they wait.
    gone.reset();
    loop.advance(1.0);
    EXPECT_FALSE(goneRan);
    EXPECT_EQ(useCountDuringCall, 2);  // the test's reference and the loop's
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilItsHandleGoes)
{
    useVirtualTime();
    auto& loop = RunLoop::main();
    int fires = 0;
    {
        Timer timer = loop.scheduleTimer(5.0, true, [&] { ++fires; });
        // By 14.9 s the timer has fired at 5 and 10; the further 0.1 s reaches 15 and gives the
        // third.
        loop.advance(14.9);
        EXPECT_EQ(fires, 2);
        EXPECT_TRUE(timer.isValid());
        loop.advance(0.1);
        EXPECT_EQ(fires, 3);
    }
    // The handle went out of scope with the block, and that alone stops the timer.
    loop.advance(30);
    EXPECT_EQ(fires, 3);
}

TEST_F(RunLoopTest, TimerInvalidatedFromItsOwnCallbackStops)
{
    useVirtualTime();
    auto& loop = RunLoop::main();
    int fires = 0;
    // Declared ahead of the assignment so that the callback can refer to the handle it is stored
    // in.
    Timer timer;
    timer = loop.scheduleTimer(1.0, true, [&] {
        if (++fires == 2)
            timer.invalidate();
    });
    // There is time for ten fires, but the callback ends the timer at the second, at 2 s.
    loop.advance(10);
    EXPECT_EQ(fires, 2);
    EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, MessagesDueAtOneTimeRunInTheOrderTheyWereSent)
{
    useVirtualTime();
    auto& loop = RunLoop::main();
    std::string order;
    loop.performAfter(1.0, [&] { order += 'a'; });
    loop.performAfter(1.0, [&] { order += 'b'; });
    loop.performAfter(0.5, [&] { order += 'c'; });
    loop.post([&] { order += 'p'; });
    loop.advance(1.0);
    // The posted work is due at once, c at 0.5 s, and a and b share 1.0 s and keep their sending
    // order.
    EXPECT_EQ(order, "pcab");
}

TEST_F(RunLoopTest, WorkFromAnotherThreadRunsOnTheMainThread)
{
    std::atomic<bool> onMain{false};
    // A plain bool is enough, since both the posted work and the waiting condition run on the main
    // thread.
    bool done = false;
    std::thread([&] {
        RunLoop::main().post([&] {
            onMain = isMainThread();
            done = true;
        });
    }).join();
    EXPECT_TRUE(runUntil([&] { return done; }, 5));
    EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, GlobalQueueWorkPostsItsResultBackToTheMainQueue)
{
    // Written on a background thread and read on the main one, hence atomic; the two plain flags
    // below are touched on the main thread only.
    std::atomic<bool> ranInBackground{false};
    bool resultOnMain = false;
    bool done = false;
    globalQueue().async([&] {
        ranInBackground = !isMainThread();
        mainQueue().async([&] {
            resultOnMain = isMainThread();
            done = true;
        });
    });
    EXPECT_TRUE(runUntil([&] { return done; }, 5));
    EXPECT_TRUE(ranInBackground);
    EXPECT_TRUE(resultOnMain);
}

TEST_F(RunLoopTest, RunUntilGivesUpAtItsBoundAndStopEndsRun)
{
    // The condition never holds, so the call must return false once its 0.05 s are over.
    EXPECT_FALSE(runUntil([] { return false; }, 0.05));
    auto& loop = RunLoop::main();
    int ticks = 0;
    Timer timer = loop.scheduleTimer(0.01, true, [&] {
        if (++ticks == 3)
            loop.stop();
    });
    // Blocks until the third tick calls stop().
    loop.run();
    EXPECT_EQ(ticks, 3);
}

TEST_F(RunLoopTest, AMessageScheduledFromAnotherThreadWakesAWaitingLoop)
{
    auto& loop = RunLoop::main();
    bool ran = false;
    std::atomic<bool> watchdogStopped{false};
    std::atomic<bool> finished{false};
    // The loop waits with nothing scheduled; only the new message can wake it in time.
    std::thread scheduler([&] {
        // The pause gives the loop time to go to sleep before the message arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop.performAfter(0.01, [&] {
            ran = true;
            loop.stop();
        });
    });
    std::thread watchdog([&] {
        // Up to 300 waits of 100 ms, about 30 s in total, after which the watchdog stops the loop
        // so that the test can fail rather than block.
        for (int i = 0; i < 300 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            watchdogStopped = true;
            loop.stop();
        }
    });
    loop.run();
    // Must come before the joins: the watchdog looks at this flag to leave early, and joining it
    // first would mean waiting out its full time.
    finished = true;
    scheduler.join();
    watchdog.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(watchdogStopped);
}

}  // namespace

namespace {

TEST_F(RunLoopTest, PerformAndWaitRunsOnTheLoopAndReturnsWhenItHasRun)
{
    auto& loop = RunLoop::main();
    // On the loop's own thread the work runs at once.
    bool inline_ = false;
    // No loop is running at this point, so waiting for one would block for good; the call has to
    // run the work directly.
    EXPECT_TRUE(loop.performAndWait([&] { inline_ = isMainThread(); }));
    EXPECT_TRUE(inline_);

    // From a worker: the worker waits for the loop, and sees what it did.
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> answer{false};
    std::atomic<bool> workerDone{false};
    // Deliberately not atomic: the worker may read it only because performAndWait returns after
    // the work has run.
    int order = 0;
    int seenByWorker = -1;
    std::thread worker([&] {
        answer = loop.performAndWait([&] {
            ranOnMain = isMainThread();
            order = 42;
        });
        seenByWorker = order;
        workerDone = true;
        loop.post([] {});  // wakes the loop to look at workerDone
    });
    // The main thread has to keep the loop turning here, or the worker's request would never be
    // carried out.
    EXPECT_TRUE(runUntil([&] { return workerDone.load(); }, 5));
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(seenByWorker, 42);
}

TEST_F(RunLoopTest, PerformAndWaitDoesNotHangWhenTheLoopDropsTheWork)
{
    auto& loop = RunLoop::main();
    std::atomic<bool> answered{false};
    // Starts as true so that the final false can only have come from the call.
    std::atomic<bool> answer{true};
    bool ran = false;
    std::thread worker([&] {
        answer = loop.performAndWait([&] { ran = true; });
        answered = true;
    });
    // Drop the work once it has been posted.
    while (!answered) {
        // Repeated because the first rounds may come before the worker has posted its work. The
        // loop itself is never run here, so discarding is what releases the worker.
        loop.discardAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(answer);
}

}  // namespace
