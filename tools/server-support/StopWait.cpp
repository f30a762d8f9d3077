/*
 * Waits on a condition variable with a flag that is never reset, so every pause after stop()
 * returns false immediately.
 */
#include "tools/server-support/StopWait.h"

#include <chrono>

namespace testserver {

bool StopWait::pause(double seconds)
{
    std::unique_lock guard(lock_);
    return !wake_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

void StopWait::stop()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
}

}  // namespace testserver
