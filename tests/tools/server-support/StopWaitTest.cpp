#include "tools/server-support/StopWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(StopWaitTest, AStopEndsAWaitUnderWayAndEveryLaterOne)
{
    testserver::StopWait waits;
    EXPECT_TRUE(waits.pause(0));  // a wait that runs out is not a stop
    bool whole = true;
    std::thread waiter([&] { whole = waits.pause(3600); });
    waits.stop();
    waiter.join();  // long before the hour
    EXPECT_FALSE(whole);
    EXPECT_FALSE(waits.pause(3600));
}

}  // namespace
