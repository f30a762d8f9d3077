#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "platform/net/Transfer.h"

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {

// The process's one HTTP client: a thread running every transfer on one
// curl multi handle, and on the main thread the requests it keeps alive
// until their end has been delivered. Requests use it; other code does not
// need to.
class HttpClient {
public:
    static HttpClient& shared();

    // The queue behind startAsynchronous: at most 4 at once, in order.
    const std::shared_ptr<RequestQueue>& sharedQueue() const { return sharedQueue_; }

    // Main thread: the request's transfer begins on the client's thread.
    void start(const std::shared_ptr<HttpRequest>& request);
    // Main thread: the running request's transfer stops; its end still comes.
    void cancel(const HttpRequest& request);
    // Main thread: requests started and not yet ended.
    size_t activeCount() const { return active_.size(); }

    // Runs a request on the calling thread, without callbacks.
    static bool runSynchronously(HttpRequest& request);

    // Stops the thread and lets go of every request; done once, at exit.
    void shutdown();

private:
    friend class HttpRequest;
    struct Command {
        std::unique_ptr<Transfer> transfer;  // start this, or
        uint64_t cancelId = 0;               // cancel this one
    };

    HttpClient();
    ~HttpClient() = default;

    static std::shared_ptr<HttpRequest> makeView(const HttpRequest& request);
    static void apply(HttpRequest& request, TransferEvent& event);
    static void deliverProgress(HttpRequest& request, float progress);

    void send(Command command);
    void run();
    void startTransfer(std::unique_ptr<Transfer> transfer);
    enum class Ending { Completed, Cancelled, TimedOut };
    void endTransfer(uint64_t id, Ending ending, CURLcode result = CURLE_OK);

    void deliver(uint64_t id, TransferEvent& event);
    void finish(const std::shared_ptr<HttpRequest>& request, TransferEvent& event);
    // A request cancelled before its transfer began.
    void finishCancelled(const std::shared_ptr<HttpRequest>& request);

    // Transfer thread.
    CURLM* multi_ = nullptr;
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers_;

    std::thread thread_;
    std::mutex mutex_;
    std::deque<Command> commands_;
    bool stopping_ = false;
    bool stopped_ = false;

    // Main thread.
    uint64_t nextId_ = 0;
    std::unordered_map<uint64_t, std::shared_ptr<HttpRequest>> active_;
    std::shared_ptr<RequestQueue> sharedQueue_;
};

}  // namespace platform
