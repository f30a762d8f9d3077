#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

// A gate that the code under test walks into and is held at, as at a disk
// that does not answer, so that a test can prove that nothing else waits
// for it:
//
//   // on the stuck thread, inside the write or store:  gate.enter();
//   ASSERT_TRUE(gate.waitUntilEntered());
//   EXPECT_TRUE(gate.returnsWhileHeld([&] { /* what must not wait */ }, std::chrono::seconds(2)));
class StuckGate {
public:
    // Waits at the gate until it is let go.
    void enter()
    {
        std::unique_lock hold(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return released_; });
    }

    // Until something has entered (20 s at the most).
    bool waitUntilEntered()
    {
        std::unique_lock hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(20), [this] { return entered_; });
    }

    // Runs `meanwhile` and lets the gate go once it has returned, or after
    // `patience` in any case, so that a `meanwhile` that waits for the gate
    // ends too. True when `meanwhile` returned with the gate still held.
    bool returnsWhileHeld(const std::function<void()>& meanwhile, std::chrono::milliseconds patience)
    {
        std::thread releaser([&] {
            std::unique_lock hold(mutex_);
            changed_.wait_for(hold, patience, [this] { return returned_; });
            released_ = true;
            changed_.notify_all();
        });
        meanwhile();
        bool held = false;
        {
            std::lock_guard hold(mutex_);
            held = !released_;
            returned_ = true;
            changed_.notify_all();
        }
        releaser.join();
        return held;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool returned_ = false;
    bool released_ = false;
};

}  // namespace testsupport
