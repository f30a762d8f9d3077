#pragma once

#include <functional>

namespace platform {

// Where work can be sent: the main queue runs it on the main run loop, the
// global queue on a small pool of background threads.
class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    virtual void async(std::function<void()> work) = 0;
};

DispatchQueue& mainQueue();
DispatchQueue& globalQueue();

// Tests: blocks until the global queue has no work queued or running.
void waitForGlobalQueue();

}  // namespace platform
