/*
 * Carries each request to one of several curl threads and brings its events back to the main run
 * loop. start records the request in active_ under a new id and hands the chosen thread a Transfer
 * holding a copy of the settings; the Transfer's events are posted to the main run loop, where
 * deliver finds the request by id and finish reports the end. Threads pass the id rather than the
 * request, so an event for a request that has already ended finds nothing and is dropped. Commands
 * go to a thread through a locked queue. runSynchronously uses none of this and applies the events
 * on the calling thread.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr int kSharedQueueLimit = 4;
// As many as the downloads that run at once: each writes its own file.
constexpr int kWorkers = 4;
// How long a thread sleeps with transfers running: downloads' idle
// time-outs are checked at least this often.
constexpr int kBusyPollMs = 250;
// Can be this long because send and stop wake the poll.
constexpr int kIdlePollMs = 10000;

}  // namespace

// One transfer thread and its curl multi handle. The main thread sends it
// commands; everything else of it belongs to its thread.
class HttpClient::Worker {
public:
    Worker();
    ~Worker();

    void startTransfer(std::unique_ptr<Transfer> transfer) { send({std::move(transfer), 0, {}}); }
    // Never waits: the thread may be stuck in a slow disk write. After the
    // thread has let go of the transfer, it runs `afterLetGo` (at once when
    // the thread is stopping).
    void cancelTransfer(uint64_t id, std::function<void()> afterLetGo);
    void stop();

    int load = 0;  // main thread: transfers sent and not yet ended

private:
    // With a transfer set this is a start and the other fields are ignored; without one it is a
    // cancellation.
    struct Command {
        std::unique_ptr<Transfer> transfer;  // start this, or
        uint64_t cancelId = 0;               // cancel this one
        std::function<void()> afterLetGo;
    };
    enum class Ending { Completed, Cancelled, TimedOut };

    bool send(Command command);
    void run();
    void begin(std::unique_ptr<Transfer> transfer);
    void end(uint64_t id, Ending ending, CURLcode result = CURLE_OK);

    CURLM* multi_ = nullptr;
    // Touched on the worker's thread only; a transfer is owned here while its easy handle sits in
    // multi_.
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    // Guards commands_ and stopping_. Wake-ups are sent under it too, so none can reach multi_
    // once stop has begun to clean it up.
    std::mutex mutex_;
    std::deque<Command> commands_;
    bool stopping_ = false;
    // Declared last, so that every member run() uses is built before the thread starts.
    std::thread thread_;
};

HttpClient& HttpClient::shared()
{
    // Never destroyed: requests and queues may still reach it while the
    // process ends. Its threads are stopped at exit.
    static HttpClient* client = [] {
        auto* made = new HttpClient();
        std::atexit([] { HttpClient::shared().shutdown(); });
        return made;
    }();
    return *client;
}

HttpClient::HttpClient()
{
    // Must come before the workers, whose constructors already create curl handles.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (int i = 0; i < kWorkers; ++i)
        workers_.push_back(std::make_unique<Worker>());
    sharedQueue_ = RequestQueue::create();
    sharedQueue_->setMaxConcurrentOperationCount(kSharedQueueLimit);
    sharedQueue_->setShouldCancelAllRequestsOnFailure(false);
    sharedQueue_->go();
}

// The order matters: stopping the workers joins their threads and destroys their transfers, and
// only then may the curl library be torn down.
void HttpClient::shutdown()
{
    if (stopped_)
        return;
    stopped_ = true;
    for (auto& worker : workers_)
        worker->stop();
    // Moved to a local first, so that code run by the destructors does not meet a member that is
    // half torn down.
    auto queue = std::move(sharedQueue_);
    queue.reset();
    auto active = std::move(active_);
    active.clear();
    curl_global_cleanup();
}

// --- Main thread ------------------------------------------------------------

std::shared_ptr<HttpRequest> HttpClient::makeView(const HttpRequest& request)
{
    // Delegate, progress receiver, queue and user info are left out of the copy, as they are used
    // on the main thread only. The cache and the cookie jar are shared with the original, not
    // duplicated.
    std::shared_ptr<HttpRequest> view(new HttpRequest(request.url_));
    view->method_ = request.method_;
    view->timeout_ = request.timeout_;
    view->followRedirects_ = request.followRedirects_;
    view->requestHeaders_ = request.requestHeaders_;
    view->postBody_ = request.postBody_;
    view->postContentType_ = request.postContentType_;
    view->formParts_ = request.formParts_;
    view->multipartForm_ = request.multipartForm_;
    view->cache_ = request.cache_;
    view->storableCheck_ = request.storableCheck_;
    view->cachePolicy_ = request.cachePolicy_;
    view->storagePolicy_ = request.storagePolicy_;
    view->maxAge_ = request.maxAge_;
    view->destination_ = request.destination_;
    view->temporary_ = request.temporary_;
    view->allowResume_ = request.allowResume_;
    view->cookieJar_ = request.cookieJar_;
    return view;
}

void HttpClient::start(const std::shared_ptr<HttpRequest>& request)
{
    // Ids begin at 1, so 0 (a request not started here, or a synchronous transfer) never matches
    // an entry in active_.
    uint64_t id = ++nextId_;
    request->transferId_ = id;
    request->phase_ = HttpRequest::Phase::Running;
    request->executing_ = true;
    // The least loaded worker, the first one on a tie: loads 2, 1, 1, 3 give the second.
    Worker* worker = std::min_element(workers_.begin(), workers_.end(), [](const auto& a, const auto& b) {
        return a->load < b->load;
    })->get();
    // try_emplace keeps an existing entry, so the least loaded worker counts only for a file's
    // first transfer. A destination "a.bin" with no temporary path has the key "a.bin.download";
    // if that went to the third worker, later starts go there too, even when the first is idle.
    if (!request->destination_.empty())
        worker = fileWorkers_.try_emplace(request->effectiveTemporaryPath(), worker).first->second;
    ++worker->load;
    active_[id] = {request, worker};
    // Posted rather than called, so the delegate is not entered from inside start, and posted
    // before the worker has the transfer, so ahead of the transfer's own events.
    RunLoop::main().post([id] {
        TransferEvent started;
        started.type = TransferEvent::Type::Started;
        HttpClient::shared().deliver(id, started);
    });
    // Runs on the worker's thread. The event sits behind a shared pointer so that copying the
    // posted closure does not copy a whole reply body.
    auto sink = [id](TransferEvent&& event) {
        auto posted = std::make_shared<TransferEvent>(std::move(event));
        RunLoop::main().post([id, posted] { HttpClient::shared().deliver(id, *posted); });
    };
    bool reportProgress = !request->progress_.expired();
    worker->startTransfer(std::make_unique<Transfer>(id, makeView(*request), std::move(sink), reportProgress));
}

// The entry stays in active_; the End event that follows removes it in deliver.
void HttpClient::cancel(const HttpRequest& request, std::function<void()> afterLetGo)
{
    auto found = active_.find(request.transferId_);
    if (found != active_.end())
        found->second.worker->cancelTransfer(request.transferId_, std::move(afterLetGo));
    else if (afterLetGo)
        afterLetGo();
}

void HttpClient::apply(HttpRequest& request, TransferEvent& event)
{
    request.bytesRead_ = event.bytesRead;
    request.totalLength_ = event.totalLength;
    if (event.type == TransferEvent::Type::Progress || event.type == TransferEvent::Type::Started)
        return;
    // An event without headers leaves the status and headers of an earlier one in place.
    if (event.haveHeaders) {
        request.status_ = event.status;
        request.responseHeaders_ = event.headers;
        request.haveHeaders_ = true;
        request.compressed_ = event.compressed;
    }
    request.usedCache_ = event.usedCache;
    if (event.type == TransferEvent::Type::End) {
        // The body is moved out, so an End event can be applied only once.
        request.body_ = std::move(event.body);
        request.error_ = event.error;
        request.downloadComplete_ = event.fileComplete && !request.destination_.empty();
        request.complete_ = true;
    }
}

// Progress only rises. It starts at -1, so a first 0.0 is passed on; after 0.5, another 0.5 or a
// 0.3 is dropped.
void HttpClient::deliverProgress(HttpRequest& request, float progress)
{
    if (request.detached_ || progress <= request.progressDelivered_)
        return;
    auto receiver = request.progress_.lock();
    if (!receiver)
        return;
    request.progressDelivered_ = progress;
    receiver->setProgress(progress);
}

void HttpClient::deliver(uint64_t id, TransferEvent& event)
{
    PELORA_ASSERT_MAIN_THREAD();
    auto found = active_.find(id);
    if (found == active_.end())
        return;
    // Kept alive through the callbacks, whatever they drop.
    std::shared_ptr<HttpRequest> request = found->second.request;
    switch (event.type) {
    case TransferEvent::Type::Started:
        if (auto delegate = request->detached_ ? nullptr : request->delegate_.lock())
            delegate->requestStarted(*request);
        break;
    case TransferEvent::Type::Headers:
        apply(*request, event);
        if (auto delegate = request->detached_ ? nullptr : request->delegate_.lock())
            delegate->requestDidReceiveResponseHeaders(*request, request->responseHeaders_);
        break;
    case TransferEvent::Type::Progress:
        apply(*request, event);
        deliverProgress(*request, event.progress);
        break;
    case TransferEvent::Type::End:
        --found->second.worker->load;
        // Erased before finish runs the callbacks: they may start other requests, which changes
        // active_ and could invalidate the iterator.
        active_.erase(found);
        finish(request, event);
        break;
    }
}

void HttpClient::finish(const std::shared_ptr<HttpRequest>& request, TransferEvent& event)
{
    apply(*request, event);
    request->phase_ = HttpRequest::Phase::Ended;
    request->executing_ = false;
    // A cancellation wins over a reply that was read in full but whose End was still waiting in
    // the run loop.
    bool failed = !event.finished || request->cancelled_;
    if (request->cancelled_)
        request->error_ = HttpError{HttpError::Kind::Cancelled, "cancelled", {}};
    // Held to the end of the method, so the queue outlives the callbacks. The request leaves it
    // before they run, and requestEnded follows after them.
    std::shared_ptr<RequestQueue> queue = request->queue_.lock();
    if (queue)
        queue->remove(*request);
    // Brings the receiver to 1.0 for a whole file; dropped if 1.0 was already delivered.
    if (!failed && event.fileComplete)
        deliverProgress(*request, 1.0f);
    // The progress receiver may have detached the request.
    if (!request->detached_) {
        // A live queue delegate is told instead of the request's own delegate, not as well as it.
        auto queueDelegate = queue ? queue->delegate_.lock() : nullptr;
        if (queueDelegate) {
            failed ? queueDelegate->requestFailed(*request) : queueDelegate->requestFinished(*request);
        } else if (auto delegate = request->delegate_.lock()) {
            failed ? delegate->requestFailed(*request) : delegate->requestFinished(*request);
        }
    }
    // A cancelled request is not counted as a failure towards the queue.
    if (queue)
        queue->requestEnded(failed && !request->cancelled_);
}

// Such a request was never in active_, so deliver could not find it; an End event is made up and
// goes straight to finish.
void HttpClient::finishCancelled(const std::shared_ptr<HttpRequest>& request)
{
    TransferEvent cancelled;
    cancelled.type = TransferEvent::Type::End;
    cancelled.error = HttpError{HttpError::Kind::Cancelled, "cancelled", {}};
    finish(request, cancelled);
}

bool HttpClient::runSynchronously(HttpRequest& request)
{
    shared();  // the curl library is set up once, there
    std::vector<TransferEvent> events;
    request.phase_ = HttpRequest::Phase::Running;
    request.executing_ = true;
    {
        // The copy has a cancelled_ of its own that nobody sets, so the transfer is given the
        // address of the original's.
        Transfer transfer(0, makeView(request), [&events](TransferEvent&& event) { events.push_back(std::move(event)); },
            false, &request.cancelled_);
        transfer.runBlocking();
    }
    for (auto& event : events)
        apply(request, event);
    request.phase_ = HttpRequest::Phase::Ended;
    request.executing_ = false;
    if (request.cancelled_)
        request.error_ = HttpError{HttpError::Kind::Cancelled, "cancelled", {}};
    // complete_ is set only by an End event, so without one the answer is false.
    return request.complete_ && !request.error_;
}

// --- Transfer threads -------------------------------------------------------

HttpClient::Worker::Worker()
    : multi_(curl_multi_init())
    , thread_([this] { run(); })
{
}

HttpClient::Worker::~Worker() { stop(); }

void HttpClient::Worker::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
        // A wake-up sent while the thread is not polling makes its next poll return at once, so it
        // cannot be missed.
        curl_multi_wakeup(multi_);
    }
    if (thread_.joinable())
        thread_.join();
    // The transfers are gone with the thread.
    for (auto& command : commands_) {
        // Commands the thread never took up still owe their afterLetGo, which runs here on the
        // stopping thread. No lock is needed: the thread is joined and send refuses new commands.
        if (command.afterLetGo)
            command.afterLetGo();
    }
    commands_.clear();
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
}

void HttpClient::Worker::cancelTransfer(uint64_t id, std::function<void()> afterLetGo)
{
    // Kept as a copy, because a refused command is destroyed together with the callback moved into
    // it.
    std::function<void()> unsent = afterLetGo;
    if (!send({nullptr, id, std::move(afterLetGo)}) && unsent)
        unsent();
}

bool HttpClient::Worker::send(Command command)
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return false;
    commands_.push_back(std::move(command));
    curl_multi_wakeup(multi_);
    return true;
}

void HttpClient::Worker::run()
{
    for (;;) {
        std::deque<Command> commands;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            // Swapped out so that the lock is not held while the commands run; otherwise a slow
            // one would block the main thread in send.
            commands.swap(commands_);
        }
        for (auto& command : commands) {
            if (command.transfer) {
                begin(std::move(command.transfer));
                continue;
            }
            // end destroys the transfer before it returns, so afterLetGo runs with the files
            // released and before any later command in the batch.
            end(command.cancelId, Ending::Cancelled);
            if (command.afterLetGo)
                command.afterLetGo();
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Read before end is called, since removing the handle from multi_ invalidates the
            // message.
            CURLcode result = message->data.result;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer)
                end(transfer->id(), Ending::Completed, result);
        }

        auto now = Transfer::SteadyClock::now();
        // Collected first, because end erases from transfers_ and would break the loop over it.
        std::vector<uint64_t> idle;
        for (const auto& [id, transfer] : transfers_) {
            if (transfer->idleTimedOut(now))
                idle.push_back(id);
        }
        for (uint64_t id : idle)
            end(id, Ending::TimedOut);

        curl_multi_poll(multi_, nullptr, 0, transfers_.empty() ? kIdlePollMs : kBusyPollMs, nullptr);
    }
    // The process is ending: nothing is reported any more.
    for (auto& [id, transfer] : transfers_)
        curl_multi_remove_handle(multi_, transfer->handle());
    transfers_.clear();
}

void HttpClient::Worker::begin(std::unique_ptr<Transfer> transfer)
{
    if (!transfer->begin())
        return;  // already ended
    if (curl_multi_add_handle(multi_, transfer->handle()) != CURLM_OK) {
        transfer->abort(HttpError::Kind::Other, "cannot start the transfer");
        return;
    }
    uint64_t id = transfer->id();
    // Recorded only after curl has accepted the handle, so every entry here has one to remove.
    transfers_[id] = std::move(transfer);
}

// The way out for every transfer that ends while the thread runs. The handle leaves multi_ first,
// then the transfer reports its end, and it is destroyed on return.
void HttpClient::Worker::end(uint64_t id, Ending ending, CURLcode result)
{
    auto found = transfers_.find(id);
    if (found == transfers_.end())
        return;  // it ended already; its end is on the way
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers_.erase(found);
    curl_multi_remove_handle(multi_, transfer->handle());
    switch (ending) {
    case Ending::Completed:
        transfer->complete(result);
        break;
    case Ending::Cancelled:
        transfer->abort(HttpError::Kind::Cancelled, "cancelled");
        break;
    case Ending::TimedOut:
        transfer->abort(HttpError::Kind::Timeout, "no data within the time-out");
        break;
    }
}

}  // namespace platform
