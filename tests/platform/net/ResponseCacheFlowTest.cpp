/*
 * Checks when a request consults, uses, refreshes and fills its response cache. A fake cache holds
 * one reply and logs calls with a snapshot of the request, and a local server answers with
 * different content, so the body and Etag show where a delivered reply came from. Each test sets
 * the cache's decision and the server's mode, sends a request through run(), then compares the
 * delegate's events, the result and the order of cache calls. Handlers run on server threads, so
 * what they share with the test is atomic or locked.
 */
#include "platform/core/Files.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ResponseCache.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace platform;
using namespace nettest;
using Kind = HttpError::Kind;

namespace {

// One stored reply at most, and a note of every call with what the request
// showed at that moment.
class FakeCache : public ResponseCache {
public:
    // A copy of the request's state at the time of the call. The request goes on changing
    // afterwards, so looking at it after the run would not show what the cache saw.
    struct Call {
        std::string name;
        int policy = 0;
        int status = 0;
        bool haveHeaders = false;
        bool complete = false;
        std::optional<Kind> error;
        std::string body;
    };

    int defaultPolicy = AskServerIfModifiedWhenStaleCachePolicy;
    // Stands for the cache's judgement whether the stored reply may be used. The default refuses
    // at each stage, which sends the request to the server.
    std::function<bool(HttpRequest&)> decide = [](HttpRequest&) { return false; };
    // These two are the whole store, whatever URL is asked for. An empty optional means that
    // nothing is stored.
    std::optional<HeaderMap> storedHeaders;
    std::optional<std::string> storedBody;

    std::vector<Call> calls() const
    {
        // Returns a copy, so callers can walk the list without holding the lock.
        std::lock_guard hold(lock_);
        return calls_;
    }
    std::vector<std::string> callNames() const
    {
        std::vector<std::string> names;
        for (const auto& call : calls())
            names.push_back(call.name);
        return names;
    }

    int defaultCachePolicy() const override { return defaultPolicy; }
    bool canUseCachedDataForRequest(HttpRequest& request) override
    {
        // Noted before deciding, so a refusal is in the log too.
        note("canUse", request);
        return decide(request);
    }
    void storeResponseForRequest(HttpRequest& request, double) override
    {
        // Must come before the guard below: note() locks the same mutex, which is not recursive.
        note("store", request);
        std::lock_guard hold(lock_);
        // The status travels as an extra header, since the store has no other place for it. A
        // reply served from the cache later takes its status from there.
        storedHeaders = request.responseHeaders();
        (*storedHeaders)["X-Cache-Response-Status-Code"] = std::to_string(request.responseStatusCode());
        storedBody = request.responseData();
    }
    void updateExpiryForRequest(HttpRequest& request, double) override { note("updateExpiry", request); }
    std::optional<HeaderMap> cachedResponseHeadersForURL(const std::string&) override
    {
        std::lock_guard hold(lock_);
        return storedHeaders;
    }
    std::optional<std::string> cachedResponseDataForURL(const std::string&) override
    {
        std::lock_guard hold(lock_);
        return storedBody;
    }
    // Offers no file, so the stored body is available through cachedResponseDataForURL() alone.
    std::optional<std::string> pathToCachedResponseDataForURL(const std::string&) override { return std::nullopt; }

private:
    void note(const std::string& name, HttpRequest& request)
    {
        // The values follow the field order of Call. The error starts out empty and is filled in
        // below, as a request without one has no kind to read.
        Call call{name, request.cachePolicy(), request.responseStatusCode(), request.hasResponseHeaders(),
            request.isComplete(), std::nullopt, request.responseData()};
        if (request.error())
            call.error = request.error()->kind;
        std::lock_guard hold(lock_);
        calls_.push_back(std::move(call));
    }
    mutable std::mutex lock_;
    std::vector<Call> calls_;
};

class ResponseCacheFlowTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        server_.http().Get("/list", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            {
                std::lock_guard hold(lock_);
                ifNoneMatch_ = request.get_header_value("If-None-Match");
                ifModifiedSince_ = request.get_header_value("If-Modified-Since");
            }
            // Answers 304 whether or not the request was conditional, which lets a test get one
            // with an empty store.
            if (notModified_) {
                response.status = 304;
                return;
            }
            response.set_header("result", "success");
            response.set_header("Etag", "\"v2\"");
            response.set_content("fresh", "application/json");
        });
        server_.http().Get("/drop", [](const httplib::Request&, httplib::Response& response) {
            // Promises 100 bytes and breaks off after one, so the load fails after its headers
            // have arrived.
            response.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("{", 1);
                return false;
            });
        });
        server_.start();
        // Differs from the server's reply on purpose: Etag "v1" and body "stored" here, "v2" and
        // "fresh" there.
        cache_->storedHeaders = HeaderMap{{"result", "success"}, {"Etag", "\"v1\""},
            {"Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"}, {"X-Cache-Response-Status-Code", "200"}};
        cache_->storedBody = "stored";
    }

    // Sends one request through the fake cache and turns the run loop until its delegate has heard
    // the end. The recorder must be fresh for each run, because ended() is already true for a used
    // one.
    std::shared_ptr<HttpRequest> run(const std::string& path, int policy, Recorder& recorder)
    {
        auto request = HttpRequest::create(server_.url(path));
        request->setResponseCache(cache_);
        request->setCachePolicy(policy);
        request->setCacheStoragePolicy(CachePermanentlyCacheStoragePolicy);
        request->setDelegate(recorder.link());
        request->startAsynchronous();
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a
        // timeout the caller still gets the request, though it has not ended.
        EXPECT_TRUE(runUntil([&] { return recorder.ended(); }));
        return request;
    }

    TestServer server_;
    std::shared_ptr<FakeCache> cache_ = std::make_shared<FakeCache>();
    std::atomic<int> hits_{0};
    std::atomic<bool> notModified_{false};
    std::mutex lock_;
    std::string ifNoneMatch_;
    std::string ifModifiedSince_;
};

constexpr int kCatalogue = AskServerIfModifiedWhenStaleCachePolicy | FallbackToCacheIfLoadFailsCachePolicy;

TEST_F(ResponseCacheFlowTest, StoredReplyThatMayBeUsedIsDeliveredWithoutSending)
{
    // Says yes at the first question, before anything is sent. The stored status is changed to 203
    // so that the result cannot be mistaken for a default or for the server's 200.
    cache_->decide = [](HttpRequest& request) { return !request.hasResponseHeaders(); };
    (*cache_->storedHeaders)["X-Cache-Response-Status-Code"] = "203";
    Recorder recorder;
    auto request = run("/list", kCatalogue, recorder);
    EXPECT_EQ(hits_, 0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(request->didUseCachedResponse());
    EXPECT_EQ(request->responseStatusCode(), 203);
    EXPECT_EQ(request->responseData(), "stored");
    EXPECT_EQ(request->responseHeader("result"), "success");
    // One question and nothing more: without a load there is nothing to store and no expiry to
    // renew.
    EXPECT_EQ(cache_->callNames(), (std::vector<std::string>{"canUse"}));
}

TEST_F(ResponseCacheFlowTest, ServerReplyIsStoredAfterTheTransferWithConditionalHeaders)
{
    Recorder recorder;
    auto request = run("/list", kCatalogue, recorder);
    EXPECT_EQ(hits_, 1);
    EXPECT_FALSE(request->didUseCachedResponse());
    EXPECT_EQ(request->responseData(), "fresh");
    {
        std::lock_guard hold(lock_);
        // The conditional headers come from the stored reply's Etag and Last-Modified, even though
        // the cache refused to have that reply used directly.
        EXPECT_EQ(ifNoneMatch_, "\"v1\"");
        EXPECT_EQ(ifModifiedSince_, "Mon, 01 Jan 2024 00:00:00 GMT");
    }
    auto calls = cache_->calls();
    // The cache is asked before sending and again when the headers arrive. After two refusals the
    // server's reply is stored at the end.
    EXPECT_EQ(cache_->callNames(), (std::vector<std::string>{"canUse", "canUse", "store"}));
    // Before sending: nothing yet. At the headers: headers, not complete.
    EXPECT_FALSE(calls[0].haveHeaders);
    EXPECT_EQ(calls[0].policy, kCatalogue);
    EXPECT_TRUE(calls[1].haveHeaders);
    EXPECT_FALSE(calls[1].complete);
    EXPECT_EQ(calls[1].status, 200);
    // At storing: the whole reply, as it will be delivered.
    EXPECT_TRUE(calls[2].complete);
    EXPECT_FALSE(calls[2].error);
    EXPECT_EQ(calls[2].status, 200);
    EXPECT_EQ(calls[2].body, "fresh");
    EXPECT_EQ(cache_->storedBody, "fresh");
}

TEST_F(ResponseCacheFlowTest, PolicyFlagsTurnReadingAndWritingOff)
{
    Recorder recorder;
    run("/list", DoNotReadFromCacheCachePolicy | DoNotWriteToCacheCachePolicy, recorder);
    EXPECT_EQ(hits_, 1);
    // With both flags set the cache is not consulted at all, and the stored Etag is not sent to
    // the server either.
    EXPECT_TRUE(cache_->callNames().empty());
    {
        std::lock_guard hold(lock_);
        EXPECT_TRUE(ifNoneMatch_.empty());
    }

    // The cache's default applies to a request without a policy.
    cache_->defaultPolicy = DoNotReadFromCacheCachePolicy;
    Recorder second;
    run("/list", UseDefaultCachePolicy, second);
    // The first run logged nothing, so this single "store" belongs to the second: reading is off,
    // but writing is still allowed.
    EXPECT_EQ(cache_->callNames(), (std::vector<std::string>{"store"}));
    // The cache sees the policy already resolved to its own default, not the placeholder the
    // request was given.
    EXPECT_EQ(cache_->calls()[0].policy, DoNotReadFromCacheCachePolicy);
}

TEST_F(ResponseCacheFlowTest, NotModifiedIsAnsweredFromTheStore)
{
    notModified_ = true;
    Recorder recorder;
    auto request = run("/list", kCatalogue, recorder);
    EXPECT_EQ(hits_, 1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(request->didUseCachedResponse());
    // The 200 comes from the stored status header; the server itself sent 304.
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseData(), "stored");
    EXPECT_EQ(recorder.headers.at("Etag"), "\"v1\"");
    // A 304 renews the expiry in place of a store, as there is no new body to write.
    EXPECT_EQ(cache_->callNames(), (std::vector<std::string>{"canUse", "canUse", "updateExpiry"}));

    // Nothing stored: the 304 itself is the reply.
    cache_->storedHeaders.reset();
    cache_->storedBody.reset();
    Recorder bare;
    auto unstored = run("/list", kCatalogue, bare);
    EXPECT_EQ(bare.count("finished"), 1);
    EXPECT_EQ(unstored->responseStatusCode(), 304);
    EXPECT_FALSE(unstored->didUseCachedResponse());
    EXPECT_TRUE(unstored->responseData().empty());
}

TEST_F(ResponseCacheFlowTest, StoredReplyCurrentOnceHeadersArriveReplacesTheServersBody)
{
    // Refuses before sending and agrees once the headers are there, while the body is still
    // outstanding.
    cache_->decide = [](HttpRequest& request) { return request.hasResponseHeaders() && !request.isComplete(); };
    Recorder recorder;
    auto request = run("/list", AskServerIfModifiedCachePolicy, recorder);
    EXPECT_EQ(hits_, 1);
    EXPECT_EQ(recorder.count("headers"), 1);
    // The delegate hears of headers once, and they are the stored ones: the server's "v2" never
    // reaches it.
    EXPECT_EQ(recorder.headers.at("Etag"), "\"v1\"");
    EXPECT_TRUE(request->didUseCachedResponse());
    EXPECT_EQ(request->responseData(), "stored");
    // Ends with a renewed expiry, not a store, so "fresh" does not overwrite the stored body.
    EXPECT_EQ(cache_->callNames(), (std::vector<std::string>{"canUse", "canUse", "updateExpiry"}));
}

TEST_F(ResponseCacheFlowTest, FailedLoadFallsBackToTheStoredReply)
{
    // As the catalogue's cache does: after a failure, any stored reply.
    cache_->decide = [](HttpRequest& request) {
        return request.isComplete() && (request.cachePolicy() & FallbackToCacheIfLoadFailsCachePolicy);
    };
    Recorder recorder;
    auto request = run("/drop", kCatalogue, recorder);
    // The delegate is told of a normal finish, and the request's error is gone by then. The
    // cache's snapshot checked below still has it, as the question was asked while the failure
    // stood.
    EXPECT_EQ(recorder.events.back(), "finished");
    EXPECT_TRUE(request->didUseCachedResponse());
    EXPECT_EQ(request->responseData(), "stored");
    EXPECT_FALSE(request->error());
    auto calls = cache_->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "canUse");
    EXPECT_TRUE(calls.back().complete);
    EXPECT_EQ(calls.back().error, Kind::ConnectionFailure);

    // Without the flag, or with nothing stored, the failure stands.
    Recorder plain;
    // The same cache decision now says no, because the fallback bit is missing from the policy.
    auto failed = run("/drop", AskServerIfModifiedWhenStaleCachePolicy, plain);
    EXPECT_EQ(plain.events.back(), "failed");
    // Clearing the headers is enough: the body is still there and the cache still agrees, yet a
    // body without headers does not count as a stored reply.
    cache_->storedHeaders.reset();
    Recorder empty;
    run("/drop", kCatalogue, empty);
    EXPECT_EQ(empty.events.back(), "failed");
}

}  // namespace
