#pragma once

#include <memory>
#include <vector>

namespace platform {

class HttpRequest;
class RequestQueue;

// What a queue tells its delegate on the main run loop. While a queue's
// delegate lives, its requests' finish and failure go there and not to the
// requests' own delegates, so each end is reported exactly once.
class RequestQueueDelegate {
public:
    virtual ~RequestQueueDelegate() = default;
    virtual void requestFinished(HttpRequest&) {}
    virtual void requestFailed(HttpRequest&) {}
    virtual void queueFinished(RequestQueue&) {}  // the queue ran empty
};

// A queue of requests of its own, with its own limit of requests at once
// (4 unless set). Main thread only. Destroying the queue cancels its
// requests with their delegates detached, since its delegate is usually the
// owner that is going away; that never waits for the transfer threads.
class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
public:
    static std::shared_ptr<RequestQueue> create();
    ~RequestQueue();

    void setMaxConcurrentOperationCount(int count);
    // Off: one failure leaves the other requests running.
    void setShouldCancelAllRequestsOnFailure(bool cancel);
    // Passed on to the queue's requests (where progress is byte-accurate anyway).
    void setShowAccurateProgress(bool accurate);
    void setDelegate(std::weak_ptr<RequestQueueDelegate> delegate);

    void addOperation(const std::shared_ptr<HttpRequest>& request);
    // Starts the queue; requests added later begin as soon as a slot frees.
    void go();
    void cancelAllOperations();

    // Waiting and running requests, in the order they were added.
    std::vector<std::shared_ptr<HttpRequest>> operations() const;
    size_t requestsCount() const;

private:
    friend class HttpClient;
    friend class HttpRequest;
    RequestQueue() = default;

    void fillSlots();
    // Takes a request out of the list without reporting anything.
    void remove(const HttpRequest& request);
    // The same for a request that leaves early: its slot goes to the next.
    void withdraw(const HttpRequest& request);
    void requestEnded(bool failedByItself);
    void announceIfEmpty();

    std::vector<std::shared_ptr<HttpRequest>> operations_;  // in the order added
    std::weak_ptr<RequestQueueDelegate> delegate_;
    int maxConcurrent_ = 4;
    bool cancelOnFailure_ = true;
    bool accurateProgress_ = false;
    bool started_ = false;
    bool announcedEmpty_ = true;
};

}  // namespace platform
