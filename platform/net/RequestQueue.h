#pragma once

#include <memory>
#include <vector>

namespace platform {

class HttpRequest;
class RequestQueue;

// What a queue tells its delegate on the main run loop. When a queue has a
// delegate, its requests' finish and failure go here and not to the
// requests' own delegates, so each end is reported exactly once.
class RequestQueueDelegate {
public:
    virtual ~RequestQueueDelegate() = default;
    virtual void requestFinished(HttpRequest&) {}
    virtual void requestFailed(HttpRequest&) {}
    virtual void queueFinished(RequestQueue&) {}  // the queue ran empty
};

// A queue of requests of its own, with its own limit of requests at once.
class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
public:
    static std::shared_ptr<RequestQueue> create();
    ~RequestQueue();

    void setMaxConcurrentOperationCount(int count);
    // Off: one failure leaves the other requests running.
    void setShouldCancelAllRequestsOnFailure(bool cancel);
    void setShowAccurateProgress(bool accurate);
    void setDelegate(RequestQueueDelegate* delegate);

    void addOperation(const std::shared_ptr<HttpRequest>& request);
    // Starts the queue; requests added later begin as soon as a slot frees.
    void go();
    void cancelAllOperations();

    // Waiting and running requests, in the order they were added.
    std::vector<std::shared_ptr<HttpRequest>> operations() const;
    size_t requestsCount() const;
};

}  // namespace platform
