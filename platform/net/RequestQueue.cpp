/*
 * Starts requests in the order they were added, up to a limit at once. Adding, go(), a new limit
 * and a request's end or withdrawal all lead to fillSlots(), which hands waiting requests to the
 * shared client. A request's own phase_ tells whether it waits or runs, and announcedEmpty_ keeps
 * one emptying from being announced twice.
 */
#include "platform/net/RequestQueue.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace platform {

std::shared_ptr<RequestQueue> RequestQueue::create()
{
    return std::shared_ptr<RequestQueue>(new RequestQueue());
}

RequestQueue::~RequestQueue()
{
    // Moved out first, so that whatever the cancels call back finds an empty list. Resetting
    // queue_ cuts the way back to the dying queue.
    auto operations = std::move(operations_);
    operations_.clear();
    for (const auto& request : operations) {
        request->queue_.reset();
        request->clearDelegatesAndCancel();
    }
}

void RequestQueue::setMaxConcurrentOperationCount(int count)
{
    // A limit of 0 or less becomes 1, or a started queue would stand still.
    maxConcurrent_ = std::max(1, count);
    fillSlots();
}

void RequestQueue::setShouldCancelAllRequestsOnFailure(bool cancel) { cancelOnFailure_ = cancel; }

void RequestQueue::setShowAccurateProgress(bool accurate) { accurateProgress_ = accurate; }

void RequestQueue::setDelegate(std::weak_ptr<RequestQueueDelegate> delegate) { delegate_ = std::move(delegate); }

void RequestQueue::addOperation(const std::shared_ptr<HttpRequest>& request)
{
    if (!request || request->phase_ != HttpRequest::Phase::Idle)
        return;
    request->queue_ = weak_from_this();
    request->phase_ = HttpRequest::Phase::Waiting;
    if (accurateProgress_)
        request->accurateProgress_ = true;
    operations_.push_back(request);
    announcedEmpty_ = false;
    fillSlots();
}

void RequestQueue::go()
{
    started_ = true;
    fillSlots();
}

void RequestQueue::cancelAllOperations()
{
    // A copy, because a cancel may take its request out of operations_ during the loop.
    auto operations = operations_;
    for (const auto& request : operations)
        request->cancel();
}

std::vector<std::shared_ptr<HttpRequest>> RequestQueue::operations() const { return operations_; }

size_t RequestQueue::requestsCount() const { return operations_.size(); }

void RequestQueue::fillSlots()
{
    if (!started_)
        return;
    auto running = std::count_if(operations_.begin(), operations_.end(),
        [](const auto& request) { return request->phase_ == HttpRequest::Phase::Running; });
    for (const auto& request : operations_) {
        if (running >= maxConcurrent_)
            break;
        if (request->phase_ != HttpRequest::Phase::Waiting)
            continue;
        ++running;
        HttpClient::shared().start(request);
    }
}

void RequestQueue::remove(const HttpRequest& request)
{
    std::erase_if(operations_, [&request](const auto& held) { return held.get() == &request; });
}

void RequestQueue::withdraw(const HttpRequest& request)
{
    remove(request);
    fillSlots();
    // Told from the run loop, not from inside the caller's cancel.
    RunLoop::main().post([weak = weak_from_this()] {
        if (auto queue = weak.lock())
            queue->announceIfEmpty();
    });
}

void RequestQueue::requestEnded(bool failedByItself)
{
    // Cancelled before slots are filled, so that no waiting request starts only to be cancelled.
    if (failedByItself && cancelOnFailure_)
        cancelAllOperations();
    fillSlots();
    announceIfEmpty();
}

void RequestQueue::announceIfEmpty()
{
    if (!operations_.empty() || announcedEmpty_)
        return;
    // Set before the call: a delegate that adds a request from queueFinished() clears it again and
    // hears of the next emptying too.
    announcedEmpty_ = true;
    if (auto delegate = delegate_.lock())
        delegate->queueFinished(*this);
}

}  // namespace platform
