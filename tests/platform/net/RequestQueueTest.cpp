/*
 * Checks how a request queue orders, limits, cancels and reports its requests, against a local
 * server whose replies can be slow, broken or held back. Server threads note arrivals and
 * concurrency under a lock, while the test thread turns the run loop until the queue's delegate or
 * the server shows the awaited state. Held replies let a test look at the queue in the middle of a
 * transfer, and release() then lets them finish.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace platform;
using namespace nettest;
using Kind = HttpError::Kind;

namespace {

class RequestQueueTest : public NetTest {};

// Adds the URL to each request event, so a test can tell which request ended. done() looks at the
// last entry, so a request event arriving after "queueFinished" would turn it false again.
struct QueueRecorder : RequestQueueDelegate {
    std::vector<std::string> events;
    void requestFinished(HttpRequest& request) override { events.push_back("finished " + request.url()); }
    void requestFailed(HttpRequest& request) override { events.push_back("failed " + request.url()); }
    void queueFinished(RequestQueue&) override { events.push_back("queueFinished"); }
    bool done() const { return !events.empty() && events.back() == "queueFinished"; }
};

// A server whose "/ok/N" answers after a moment, "/drop" closes the
// connection half-way through its body and "/hold/N" waits for release().
struct QueueServer {
    TestServer server;
    std::mutex lock;
    int current = 0;
    // Highest number of handlers counted in at the same time. Two overlapping requests take
    // `current` to 1 and then 2, so this stays 2 after both have left.
    int most = 0;
    std::vector<std::string> arrivals;
    std::atomic<bool> released{false};

    QueueServer()
    {
        // The lock is dropped before wake(), because the woken test usually calls arrived(), which
        // takes the same lock.
        auto count = [this](const httplib::Request& request) {
            {
                std::lock_guard hold(lock);
                arrivals.push_back(request.path);
                most = std::max(most, ++current);
            }
            server.wake();
        };
        // Handlers call this before they set their reply. Leaving later would let the client see
        // the end and start the next request while this one still counted, pushing `most` above
        // the queue's limit.
        auto leave = [this] {
            std::lock_guard hold(lock);
            --current;
        };
        server.http().Get(R"(/ok/(\d+))", [=](const httplib::Request& request, httplib::Response& response) {
            count(request);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            leave();
            response.set_content("ok", "text/plain");
        });
        server.http().Get("/drop", [=](const httplib::Request& request, httplib::Response& response) {
            count(request);
            leave();
            // The headers promise 1000 bytes, but 10 are written before `false` ends the transfer.
            // The client therefore gets complete headers first and a connection failure
            // afterwards.
            response.set_content_provider(1000, "application/octet-stream",
                [](size_t, size_t, httplib::DataSink& sink) {
                    sink.write("0123456789", 10);
                    return false;
                });
        });
        server.http().Get(R"(/hold/(\d+))", [=, this](const httplib::Request& request, httplib::Response& response) {
            count(request);
            // The result is ignored: the reply is sent after release(), after a server stop or
            // once the default 10 seconds are over. A test that relies on the hold must do its
            // checks within that time.
            server.waitUntil([this] { return released.load(); });
            leave();
            response.set_content("held", "text/plain");
        });
        // Started last, so that all routes are registered before a request can come in.
        server.start();
    }
    std::string url(const std::string& path) const { return server.url(path); }
    bool arrived(const std::string& path)
    {
        std::lock_guard hold(lock);
        return std::find(arrivals.begin(), arrivals.end(), path) != arrivals.end();
    }
    // The flag stays set, so a "/hold/N" request arriving after this is answered without waiting.
    void release()
    {
        released = true;
        server.wake();
    }
};

TEST_F(RequestQueueTest, OneFailureLeavesTheOthersRunning)
{
    QueueServer server;
    QueueRecorder queueEvents;
    auto queue = RequestQueue::create();
    queue->setMaxConcurrentOperationCount(2);
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->setShowAccurateProgress(true);
    queue->setDelegate(&queueEvents);
    queue->go();

    std::vector<std::string> paths{"/ok/0", "/drop", "/ok/2", "/ok/3", "/ok/4"};
    // Sized once and never grown: the requests are given pointers to the elements, and a Recorder
    // can be neither copied nor moved.
    std::vector<Recorder> own(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        auto request = HttpRequest::create(server.url(paths[i]));
        request->setDelegate(&own[i]);
        queue->addOperation(request);
    }
    EXPECT_EQ(queue->requestsCount(), paths.size());
    ASSERT_TRUE(runUntil([&] { return queueEvents.done(); }, 30.0));

    EXPECT_EQ(std::count(queueEvents.events.begin(), queueEvents.events.end(), "failed " + server.url("/drop")), 1);
    for (const auto& path : {"/ok/0", "/ok/2", "/ok/3", "/ok/4"})
        EXPECT_EQ(std::count(queueEvents.events.begin(), queueEvents.events.end(), "finished " + server.url(path)), 1);
    // Four finished, one failed and one "queueFinished" make six, so there is no room for a
    // duplicate or stray event.
    EXPECT_EQ(queueEvents.events.size(), paths.size() + 1);
    // Each end is told once, to the queue; the requests' own delegates see
    // the headers only.
    for (const auto& recorder : own) {
        // This holds for "/drop" too, since its headers arrive before its body breaks off.
        EXPECT_EQ(recorder.count("headers"), 1);
        EXPECT_FALSE(recorder.ended());
    }
    EXPECT_EQ(queue->requestsCount(), 0u);
    // Handler threads write `most` under this lock, so the test reads it under the lock as well.
    std::lock_guard hold(server.lock);
    EXPECT_LE(server.most, 2);
}

TEST_F(RequestQueueTest, AFailureCancelsTheOthersWhenAsked)
{
    QueueServer server;
    QueueRecorder queueEvents;
    auto queue = RequestQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    queue->setShouldCancelAllRequestsOnFailure(true);
    queue->setDelegate(&queueEvents);

    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const auto& path : {"/drop", "/ok/1", "/ok/2"}) {
        requests.push_back(HttpRequest::create(server.url(path)));
        queue->addOperation(requests.back());
    }
    // Started after all three are added. With one slot, "/drop" runs first and its failure finds
    // the other two still waiting.
    queue->go();
    ASSERT_TRUE(runUntil([&] { return queueEvents.done(); }, 30.0));
    EXPECT_EQ(queueEvents.events, (std::vector<std::string>{"failed " + server.url("/drop"),
                                      "failed " + server.url("/ok/1"), "failed " + server.url("/ok/2"),
                                      "queueFinished"}));
    // The error kind tells the request that really failed from the two cancelled because of it, as
    // the queue's delegate hears "failed" for all three.
    EXPECT_EQ(requests[0]->error()->kind, Kind::ConnectionFailure);
    EXPECT_EQ(requests[1]->error()->kind, Kind::Cancelled);
    EXPECT_EQ(requests[2]->error()->kind, Kind::Cancelled);
    EXPECT_FALSE(server.arrived("/ok/1"));
}

TEST_F(RequestQueueTest, OperationsListWaitingAndRunningRequests)
{
    QueueServer server;
    QueueRecorder queueEvents;
    auto queue = RequestQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    queue->setDelegate(&queueEvents);

    auto a = HttpRequest::create(server.url("/hold/1"));
    auto b = HttpRequest::create(server.url("/hold/2"));
    auto c = HttpRequest::create(server.url("/hold/3"));
    for (const auto& request : {a, b, c})
        queue->addOperation(request);
    queue->addOperation(a);  // already queued: ignored
    EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HttpRequest>>{a, b, c}));
    // Adding alone starts nothing; the queue has not been told to go yet.
    EXPECT_FALSE(a->isExecuting());

    queue->go();
    ASSERT_TRUE(runUntil([&] { return server.arrived("/hold/1"); }));
    EXPECT_TRUE(a->isExecuting());
    EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HttpRequest>>{a, b, c}));

    // Paused while waiting, then while running: each leaves the list at
    // once and the running one's slot goes to the next.
    b->clearDelegatesAndCancel();
    EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HttpRequest>>{a, c}));
    a->clearDelegatesAndCancel();
    EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HttpRequest>>{c}));
    // The handler of "/hold/1" is still blocked here, so the arrival of "/hold/3" shows that
    // cancelling frees the slot without waiting for the server's reply.
    ASSERT_TRUE(runUntil([&] { return server.arrived("/hold/3"); }));
    server.release();
    ASSERT_TRUE(runUntil([&] { return queueEvents.done(); }));
    // The two cancelled requests leave no event, not even "failed", and the queue still reports
    // its end after the remaining one.
    EXPECT_EQ(queueEvents.events, (std::vector<std::string>{"finished " + server.url("/hold/3"), "queueFinished"}));
    EXPECT_FALSE(server.arrived("/hold/2"));
}

TEST_F(RequestQueueTest, WithoutAQueueDelegateRequestsReportToTheirOwn)
{
    QueueServer server;
    auto queue = RequestQueue::create();
    queue->go();
    Recorder own;
    auto request = HttpRequest::create(server.url("/ok/1"));
    request->setDelegate(&own);
    queue->addOperation(request);
    ASSERT_TRUE(runUntil([&] { return own.ended(); }));
    // The full sequence reaches the request's own delegate here. With a queue delegate set, as in
    // the first test, the end goes to that one instead.
    EXPECT_EQ(own.events, (std::vector<std::string>{"started", "headers", "finished"}));
}

TEST_F(RequestQueueTest, DestroyingTheQueueCancelsItsRequestsQuietly)
{
    QueueServer server;
    // Both recorders are on the heap so that the test can destroy them at a chosen point, while
    // the server still holds a reply.
    auto queueEvents = std::make_unique<QueueRecorder>();
    auto own = std::make_unique<Recorder>();
    auto queue = RequestQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    queue->setDelegate(queueEvents.get());
    queue->go();
    for (const auto& path : {"/hold/1", "/hold/2"}) {
        auto request = HttpRequest::create(server.url(path));
        request->setDelegate(own.get());
        queue->addOperation(request);
    }
    ASSERT_TRUE(runUntil([&] { return server.arrived("/hold/1"); }));
    // The queue goes first and its delegates right after, before the run loop turns again. A
    // callback delivered later would reach a destroyed object.
    queue.reset();
    queueEvents.reset();
    own.reset();
    // Waiting before release() shows that the running transfer ends by cancellation, not because
    // its reply came.
    ASSERT_TRUE(runUntil([] { return HttpClient::shared().activeCount() == 0; }));
    server.release();
    // Gives a late callback, or a wrongly started second request, time to show itself before the
    // last check.
    RunLoop::main().runFor(0.1);
    EXPECT_FALSE(server.arrived("/hold/2"));
}

}  // namespace
