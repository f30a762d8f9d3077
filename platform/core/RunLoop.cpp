/*
 * Runs posted closures and timed work on one thread, fed from any thread. post fills a queue, and
 * schedule fills a map ordered by fire time and id, with fireTimeOf_ giving the time for an id;
 * the two maps must change together under mutex_. A turn swaps out the queue, fires what is due
 * and drains the queue again, calling closures outside the lock so that they may post, schedule or
 * cancel. Between turns the loop sleeps on wake_ until a post, a flag or the next fire time. Under
 * a ManualClock, advance moves the time instead.
 */
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

// --- Timer handle ---------------------------------------------------------

Timer::Timer(RunLoop* loop, uint64_t id)
    : loop_(loop)
    , id_(id)
{
}

// The source is left with no loop, so its destructor cancels nothing.
Timer::Timer(Timer&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr))
    , id_(std::exchange(other.id_, 0))
{
}

Timer& Timer::operator=(Timer&& other) noexcept
{
    // Without this test a self-move would cancel the timer. Otherwise the timer held so far is
    // cancelled before the new one is taken over.
    if (this != &other) {
        invalidate();
        loop_ = std::exchange(other.loop_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Timer::~Timer() { invalidate(); }

void Timer::invalidate()
{
    if (loop_)
        loop_->cancel(id_);
    loop_ = nullptr;
    id_ = 0;
}

bool Timer::isValid() const { return loop_ && loop_->isScheduled(id_); }

// --- Run loop -------------------------------------------------------------

void mainThreadViolated(const char* where)
{
    std::fprintf(stderr, "PeloraReader: %s called off the main thread (views, controllers and delegates run on the "
                         "main run loop; post the work there)\n", where);
    std::abort();
}

// The first call must come from the main thread, because the constructor records the calling
// thread as the loop's own.
RunLoop& RunLoop::main()
{
    // Never destroyed: other threads may still post while the process ends.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop()
    : thread_(std::this_thread::get_id())
{
}

void RunLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    wake_.notify_all();
}

// Gives true once the work has run and false when it was dropped, for instance by discardAll. On
// the loop's own thread the work runs at once, since waiting there would block the thread that has
// to run it.
bool RunLoop::performAndWait(std::function<void()> work)
{
    if (isCurrentThread()) {
        work();
        return true;
    }
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
    };
    // Signals the waiter when the posted work has run, or when it is dropped
    // unrun, so that the waiter never waits for work that is gone.
    struct Signal {
        std::shared_ptr<State> state;
        ~Signal()
        {
            std::lock_guard lock(state->mutex);
            state->finished = true;
            state->done.notify_all();
        }
    };
    auto state = std::make_shared<State>();
    auto signal = std::make_shared<Signal>();
    signal->state = state;
    post([signal, work = std::move(work)]() mutable {
        work();
        std::lock_guard lock(signal->state->mutex);
        signal->state->ran = true;
    });
    // The caller must let go of its own reference, or Signal would never be destroyed and the wait
    // would not end. The posted closure then holds the last one and dies with its batch in
    // drainPosts.
    signal.reset();
    std::unique_lock lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished; });
    return state->ran;
}

RunLoop::PerformId RunLoop::performAfter(TimeInterval delay, std::function<void()> work)
{
    return schedule(delay, 0, {}, nullptr, std::move(work), false);
}

RunLoop::PerformId RunLoop::schedule(TimeInterval delay, TimeInterval interval, std::weak_ptr<void> target,
    const void* key, std::function<void()> work, bool targeted)
{
    TimeInterval fire = currentClock().now() + std::max(0.0, delay);
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        Scheduled item;
        item.fire = fire;
        item.interval = interval;
        item.work = std::move(work);
        item.targeted = targeted;
        item.target = std::move(target);
        item.targetKey = key;
        scheduled_.emplace(Key{fire, id}, std::move(item));
        fireTimeOf_[id] = fire;
        // Makes a sleeping loop work out its wake-up time again, as the new item may be due
        // sooner.
        rescheduled_ = true;
    }
    wake_.notify_all();
    return id;
}

void RunLoop::cancelPerform(PerformId id) { cancel(id); }

// An unknown or finished id is ignored. The sleeper is not woken: at worst it wakes at the old
// time and finds nothing due.
void RunLoop::cancel(uint64_t id)
{
    std::lock_guard lock(mutex_);
    auto found = fireTimeOf_.find(id);
    if (found == fireTimeOf_.end())
        return;
    scheduled_.erase(Key{found->second, id});
    fireTimeOf_.erase(found);
}

bool RunLoop::isScheduled(uint64_t id) const
{
    std::lock_guard lock(mutex_);
    return fireTimeOf_.count(id) != 0;
}

void RunLoop::cancelPerformRequests(const void* target)
{
    // Untargeted work is stored with a null key, so a null target would otherwise cancel all of
    // it.
    if (!target)
        return;
    std::lock_guard lock(mutex_);
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->second.targetKey == target) {
            fireTimeOf_.erase(it->first.second);
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
}

Timer RunLoop::scheduleTimer(TimeInterval interval, bool repeats, std::function<void()> work)
{
    // A repeating timer with no interval would fire without end.
    TimeInterval repeat = repeats ? std::max(interval, 1e-4) : 0;
    return Timer(this, schedule(interval, repeat, {}, nullptr, std::move(work), false));
}

size_t RunLoop::drainPosts()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Work posted while the batch runs goes into the fresh queue, so a closure that posts
        // itself again cannot hold the loop here.
        batch.swap(posted_);
    }
    for (auto& work : batch)
        work();
    return batch.size();
}

size_t RunLoop::fireDue()
{
    size_t ran = 0;
    uint64_t lastIdOfPass;
    {
        std::lock_guard lock(mutex_);
        lastIdOfPass = nextId_;
    }
    for (;;) {
        std::function<void()> work;
        std::shared_ptr<void> keepAlive;
        {
            std::lock_guard lock(mutex_);
            TimeInterval now = currentClock().now();
            // Walks in time order past due items that were added during this pass, and stops at
            // the first older item or the first one still in the future.
            auto it = std::find_if(scheduled_.begin(), scheduled_.end(),
                [&](const auto& entry) { return entry.first.second < lastIdOfPass || entry.first.first > now; });
            // Items scheduled during this pass wait for the next one.
            if (it == scheduled_.end() || it->first.first > now)
                return ran;
            auto key = it->first;
            Scheduled item = std::move(it->second);
            scheduled_.erase(it);
            if (item.targeted) {
                // Holds the target until the work returns. If it is already gone, the work is
                // dropped.
                keepAlive = item.target.lock();
                if (!keepAlive) {
                    fireTimeOf_.erase(key.second);
                    continue;
                }
            }
            // Due at 10 with interval 1 and now 13.5, 11 has passed, so the next fire is 14.5. The
            // timer goes back into the map before its work runs, so the work can cancel it.
            if (item.interval > 0) {
                // A timer that fell behind skips the fires it missed.
                TimeInterval next = key.first + item.interval;
                if (next <= now)
                    next = now + item.interval;
                work = item.work;
                fireTimeOf_[key.second] = next;
                scheduled_.emplace(Key{next, key.second}, std::move(item));
            } else {
                work = std::move(item.work);
                fireTimeOf_.erase(key.second);
            }
        }
        work();
        ++ran;
    }
}

size_t RunLoop::runPending()
{
    size_t ran = drainPosts();
    ran += fireDue();
    ran += drainPosts();
    return ran;
}

std::optional<TimeInterval> RunLoop::nextFireTime() const
{
    std::lock_guard lock(mutex_);
    if (scheduled_.empty())
        return std::nullopt;
    return scheduled_.begin()->first.first;
}

bool RunLoop::runUntil(const std::function<bool()>& done, TimeInterval timeout)
{
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeout));
    // Fire times of a manual clock say nothing about real time, so the sleep below does not heed
    // them; the timeout is real time either way.
    bool manual = dynamic_cast<ManualClock*>(&currentClock()) != nullptr;
    for (;;) {
        runPending();
        if (done())
            return true;
        auto realNow = steady_clock::now();
        if (realNow >= deadline)
            return false;
        // Sleep until work is posted, the next timer is due or the bound is reached.
        auto wakeAt = deadline;
        if (auto next = nextFireTime(); next && !manual) {
            auto untilTimer = duration<double>(std::max(0.0, *next - currentClock().now()));
            wakeAt = std::min(wakeAt, realNow + duration_cast<steady_clock::duration>(untilTimer));
        }
        std::unique_lock lock(mutex_);
        // The flags are checked under mutex_, so a post or stop that came just before the wait is
        // not lost.
        wake_.wait_until(lock, wakeAt, [&] { return !posted_.empty() || stopRequested_ || rescheduled_; });
        rescheduled_ = false;
        if (stopRequested_) {
            stopRequested_ = false;
            return done();
        }
    }
}

void RunLoop::runFor(TimeInterval seconds)
{
    runUntil([] { return false; }, seconds);
}

void RunLoop::run()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    bool stopped = false;
    while (!stopped) {
        runPending();
        auto next = nextFireTime();
        std::unique_lock lock(mutex_);
        auto ready = [&] { return !posted_.empty() || stopRequested_ || rescheduled_; };
        if (next) {
            auto wait = std::chrono::duration<double>(std::max(0.0, *next - currentClock().now()));
            wake_.wait_for(lock, wait, ready);
        } else {
            wake_.wait(lock, ready);
        }
        rescheduled_ = false;
        if (stopRequested_) {
            stopRequested_ = false;
            stopped = true;
        }
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

void RunLoop::advance(TimeInterval seconds)
{
    auto* manual = dynamic_cast<ManualClock*>(&currentClock());
    if (!manual) {
        runFor(seconds);
        return;
    }
    // Steps from one fire time to the next so that work sees the clock at its own time. From 0
    // with timers at 1 and 3, advance(2) fires the first at 1 and ends at 2.
    TimeInterval target = manual->now() + std::max(0.0, seconds);
    for (;;) {
        drainPosts();
        auto next = nextFireTime();
        if (!next || *next > target)
            break;
        manual->setNow(*next);
        fireDue();
    }
    manual->setNow(target);
    runPending();
}

size_t RunLoop::scheduledCount() const
{
    std::lock_guard lock(mutex_);
    return scheduled_.size();
}

void RunLoop::discardAll()
{
    std::deque<std::function<void()>> posted;
    std::map<Key, Scheduled> scheduled;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        scheduled.swap(scheduled_);
        // Existing Timer handles become invalid, and as nextId_ goes on counting, none can match
        // later work.
        fireTimeOf_.clear();
        stopRequested_ = false;
    }
    // Closures are destroyed outside the lock: their captures may post.
}

}  // namespace platform
