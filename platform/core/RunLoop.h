#pragma once

#include "platform/core/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace platform {

class RunLoop;

// A scheduled timer. Destroying or invalidating the handle stops it; the
// timer never keeps anything alive beyond what its closure captures.
class Timer {
public:
    Timer() = default;
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void invalidate();
    bool isValid() const;

private:
    friend class RunLoop;
    Timer(RunLoop* loop, uint64_t id);
    RunLoop* loop_ = nullptr;
    uint64_t id_ = 0;
};

// The main run loop: every screen and every callback runs here, on the main
// thread. Other threads hand work to it with post().
class RunLoop {
public:
    using PerformId = uint64_t;

    static RunLoop& main();

    bool isCurrentThread() const { return std::this_thread::get_id() == thread_; }

    // Any thread: run `work` on this loop's thread, in posting order.
    void post(std::function<void()> work);

    // Any thread: run `work` on this loop's thread and wait until it has
    // run (at once when called on the loop's own thread). Answers false when
    // the work was dropped without running (the loop discarded it). The
    // caller must not hold anything the loop's thread waits for.
    bool performAndWait(std::function<void()> work);

    // A delayed message: `work` runs once after `delay` seconds.
    PerformId performAfter(TimeInterval delay, std::function<void()> work);

    // A delayed message to a target: skipped when the target has gone by
    // then, kept alive while it runs, and cancellable by the target's
    // address (cancelPerformRequests), as "cancel previous perform requests".
    template <class T>
    PerformId performAfter(TimeInterval delay, const std::shared_ptr<T>& target, std::function<void()> work)
    {
        return schedule(delay, 0, std::weak_ptr<void>(target), target.get(), std::move(work));
    }

    void cancelPerform(PerformId id);
    void cancelPerformRequests(const void* target);

    // A timer that fires after `interval` seconds, again every `interval`
    // seconds when `repeats`.
    [[nodiscard]] Timer scheduleTimer(TimeInterval interval, bool repeats, std::function<void()> work);

    // Runs the posted work and the timers that are due, without waiting.
    // Answers how many items ran.
    size_t runPending();

    // Runs until `done` answers true (checked after each batch of work) or
    // `timeout` real seconds pass. Answers whether `done` became true.
    bool runUntil(const std::function<bool()>& done, TimeInterval timeout);

    // Runs for `seconds` of real time.
    void runFor(TimeInterval seconds);

    // Runs until stop() is called.
    void run();
    void stop();

    // With a ManualClock installed: moves the clock forward by `seconds`,
    // firing every timer that falls due on the way at its own time and in
    // order. With the system clock it behaves as runFor.
    void advance(TimeInterval seconds);

    // Number of delayed messages and timers waiting.
    size_t scheduledCount() const;

    // Tests: drop work and timers left over from an earlier test.
    void discardAll();

private:
    friend class Timer;
    struct Scheduled {
        TimeInterval fire = 0;
        TimeInterval interval = 0;  // > 0 for a repeating timer
        std::function<void()> work;
        bool targeted = false;
        std::weak_ptr<void> target;
        const void* targetKey = nullptr;
    };
    using Key = std::pair<TimeInterval, uint64_t>;  // fire time, id

    RunLoop();
    PerformId schedule(TimeInterval delay, TimeInterval interval, std::weak_ptr<void> target, const void* key,
        std::function<void()> work, bool targeted = true);
    void cancel(uint64_t id);
    bool isScheduled(uint64_t id) const;
    size_t drainPosts();
    size_t fireDue();
    std::optional<TimeInterval> nextFireTime() const;

    std::thread::id thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::map<Key, Scheduled> scheduled_;
    std::unordered_map<uint64_t, TimeInterval> fireTimeOf_;
    uint64_t nextId_ = 1;
    bool stopRequested_ = false;
    // Set when a message or timer is scheduled, so that a loop waiting for
    // an older fire time (or none) wakes to look again.
    bool rescheduled_ = false;
};

inline bool isMainThread() { return RunLoop::main().isCurrentThread(); }

// The layer's threading rule, checked where UI and delegate calls arrive:
// in debug builds a call off the main thread stops the process, naming the
// function; release builds check nothing.
[[noreturn]] void mainThreadViolated(const char* where);
#ifdef NDEBUG
#define PELORA_ASSERT_MAIN_THREAD() ((void)0)
#else
#define PELORA_ASSERT_MAIN_THREAD() (::platform::isMainThread() ? (void)0 : ::platform::mainThreadViolated(__func__))
#endif

}  // namespace platform
