#include "platform/core/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace platform {

TimeInterval SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimeInterval SystemClock::dateNow() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(TimeInterval start, TimeInterval dateStart)
    : now_(start)
    , dateOffset_(dateStart - start)
{
}

void ManualClock::setNow(TimeInterval t)
{
    // Time never runs backwards, even for a careless test.
    if (t > now_.load())
        now_.store(t);
}

namespace {
// Installed clocks are kept for the life of the process: another thread may
// still be reading the one that a test has just replaced.
std::mutex clockMutex;
std::vector<std::shared_ptr<Clock>>& keptClocks()
{
    static auto* kept = new std::vector<std::shared_ptr<Clock>>{std::make_shared<SystemClock>()};
    return *kept;
}
std::atomic<Clock*> installed{nullptr};
}  // namespace

Clock& currentClock()
{
    if (Clock* clock = installed.load(std::memory_order_acquire))
        return *clock;
    std::lock_guard lock(clockMutex);
    Clock* first = keptClocks().front().get();
    Clock* expected = nullptr;
    installed.compare_exchange_strong(expected, first);
    return *installed.load();
}

void setCurrentClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(clockMutex);
    if (!clock)
        clock = keptClocks().front();
    else
        keptClocks().push_back(clock);
    installed.store(clock.get(), std::memory_order_release);
}

}  // namespace platform
