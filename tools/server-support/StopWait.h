#pragma once

#include <condition_variable>
#include <mutex>

namespace testserver {

// The waits a server puts into its answers (a slow reply, a throttled
// body), cut short once it stops, so that a stop is not held up by them.
class StopWait {
public:
    // Waits `seconds`, unless stop() comes first; false when it does.
    bool pause(double seconds);
    // Ends every wait under way and every later one at once.
    void stop();

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace testserver
