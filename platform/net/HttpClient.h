#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "platform/net/Transfer.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The process's one HTTP client: a few threads, each running its share of
// the transfers on a curl multi handle of its own (so that downloads write
// their files in parallel), and on the main thread the requests it keeps
// alive until their end has been delivered. Requests use it; other code
// does not need to.
class HttpClient {
public:
    static HttpClient& shared();

    // The queue behind startAsynchronous: at most 4 at once, in order.
    const std::shared_ptr<RequestQueue>& sharedQueue() const { return sharedQueue_; }

    // Main thread: the request's transfer begins on one of the client's threads.
    void start(const std::shared_ptr<HttpRequest>& request);
    // Main thread: the running request's transfer stops; its end still comes.
    // Returns at once; `afterLetGo` (if any) runs on the transfer's thread
    // once the transfer has let go of its files.
    void cancel(const HttpRequest& request, std::function<void()> afterLetGo = {});
    // Main thread: requests started and not yet ended.
    size_t activeCount() const { return active_.size(); }

    // Runs a request on the calling thread, without callbacks.
    static bool runSynchronously(HttpRequest& request);

    // Stops the threads and lets go of every request; done once, at exit.
    void shutdown();

private:
    friend class HttpRequest;
    class Worker;
    struct Active {
        std::shared_ptr<HttpRequest> request;
        Worker* worker = nullptr;
    };

    HttpClient();
    ~HttpClient() = default;

    static std::shared_ptr<HttpRequest> makeView(const HttpRequest& request);
    static void apply(HttpRequest& request, TransferEvent& event);
    static void deliverProgress(HttpRequest& request, float progress);

    void deliver(uint64_t id, TransferEvent& event);
    void finish(const std::shared_ptr<HttpRequest>& request, TransferEvent& event);
    // A request cancelled before its transfer began.
    void finishCancelled(const std::shared_ptr<HttpRequest>& request);

    std::vector<std::unique_ptr<Worker>> workers_;
    bool stopped_ = false;

    // Main thread.
    uint64_t nextId_ = 0;
    std::unordered_map<uint64_t, Active> active_;
    // The thread of each download file: every transfer of one file runs on
    // the thread of the first, in order, so a stopping transfer has let go
    // of the file (and what runs after it, such as a removal's deletion, has
    // run) before the next one opens it.
    std::unordered_map<std::string, Worker*> fileWorkers_;
    std::shared_ptr<RequestQueue> sharedQueue_;
};

}  // namespace platform
