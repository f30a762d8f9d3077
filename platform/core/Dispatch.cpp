/*
 * Offers two queues behind one interface: the main queue forwards work to the main run loop, and
 * the global queue hands it to a thread pool created on first use. In the pool, async() appends
 * under the mutex and wakes one thread, and serve() takes items from the front. Items therefore
 * start in order but may overlap and finish in any order. The mutex guards the queue, the running
 * count and the stop flag.
 */
#include "platform/core/Dispatch.h"

#include "platform/core/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

class MainQueue final : public DispatchQueue {
public:
    void async(std::function<void()> work) override { RunLoop::main().post(std::move(work)); }
};

class ThreadPool final : public DispatchQueue {
public:
    explicit ThreadPool(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { serve(); });
    }

    ~ThreadPool() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // Joining waits for the remaining queue to drain, since threads leave serve() only once it
        // is empty.
        for (auto& thread : threads_)
            thread.join();
    }

    void async(std::function<void()> work) override
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    void waitForIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
    }

private:
    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Work queued before the end still runs, so nothing is cut off half-way.
            if (queue_.empty())
                return;
            auto work = std::move(queue_.front());
            queue_.pop_front();
            // Counted under the same lock as the pop, so waitForIdle() cannot see an empty queue
            // while an item is in hand but not yet running.
            ++running_;
            // Released while the work runs, so that other threads can proceed and the work itself
            // may call async().
            lock.unlock();
            work();
            // Destroys the captured objects while unlocked and before the item counts as finished:
            // their destructors may queue more work, and waitForIdle() covers them too.
            work = nullptr;
            lock.lock();
            --running_;
            if (queue_.empty() && running_ == 0)
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    unsigned running_ = 0;
    bool stopping_ = false;
};

ThreadPool& pool()
{
    // hardware_concurrency() may answer 0 when it does not know, which becomes 2 threads; 16
    // becomes 8.
    static ThreadPool threads(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    return threads;
}

}  // namespace

DispatchQueue& mainQueue()
{
    static MainQueue queue;
    return queue;
}

DispatchQueue& globalQueue() { return pool(); }

// Must not be called from work on the global queue: that item counts as running, so the wait would
// never end.
void waitForGlobalQueue() { pool().waitForIdle(); }

}  // namespace platform
