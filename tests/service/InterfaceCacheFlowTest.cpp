// The cache behind real requests: the HTTP client against the sample
// catalogue server, with the policies every catalogue call uses.
#include "service/InterfaceCache.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpRequest.h"
#include "service/BaseInteerface.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace files = platform::files;

namespace {

constexpr const char* slidesPath = "/pelorareader/recommend/index_slide/iphone";
constexpr const char* popularPath = "/pelorareader/magazine2/popular";

// A copy of what a request held when it ended, so a test can look at it after the request itself
// is gone.
struct Outcome {
    bool finished = false;
    bool failed = false;
    int status = 0;
    platform::HeaderMap headers;
    std::string body;
    bool usedCache = false;
};

class Recorder : public platform::HttpRequestDelegate {
public:
    void requestFinished(platform::HttpRequest& request) override { end(request, true); }
    void requestFailed(platform::HttpRequest& request) override { end(request, false); }
    bool done() const { return done_; }
    const Outcome& outcome() const { return outcome_; }

private:
    // Both endings come through here, so finished and failed are opposites once done() is true.
    // done_ is set last, after the outcome has been filled in, because fetch() takes the outcome
    // as soon as it sees done().
    void end(platform::HttpRequest& request, bool finished)
    {
        outcome_.finished = finished;
        outcome_.failed = !finished;
        outcome_.status = request.responseStatusCode();
        outcome_.headers = request.responseHeaders();
        outcome_.body = request.responseData();
        outcome_.usedCache = request.didUseCachedResponse();
        done_ = true;
    }
    bool done_ = false;
    Outcome outcome_;
};

class InterfaceCacheFlowTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        online();
        // A cache object of its own for each test, not the shared one, so the setting below and
        // the storage path do not leak into other tests.
        cache_ = std::make_shared<InterfaceCache>();
        ASSERT_TRUE(cache_->setStoragePath(files::join(platform::Sandbox::cachesDirectory(), "ResponseCache")));
        // As the request layer sets it at every call.
        cache_->setShouldRespectCacheControlHeaders(false);
        server_ = std::make_unique<testsupport::SampleCatalogueServer>();
        session_ = server_->openSession();
    }

    void TearDown() override
    {
        // The server goes before the platform set-up it was started under, the reverse of the
        // order in SetUp().
        server_.reset();
        PlatformTest::TearDown();
    }

    static void online() { platform::Settings::shared().set("reachability", "online"); }
    static void offline() { platform::Settings::shared().set("reachability", "offline"); }

    std::string url(const std::string& path, const std::string& session) const
    {
        // The session id is the sole query pair. The cache leaves it out of its key, so a reply
        // fetched under one session can be looked up under another, or under a made-up one such as
        // "any".
        return server_->baseUrl() + path + "?phpsessid=" + session;
    }
    std::string url(const std::string& path) const { return url(path, session_); }

    // A plain request with the policies of a catalogue call.
    std::shared_ptr<platform::HttpRequest> catalogueRequest(const std::string& address) const
    {
        auto request = platform::HttpRequest::create(address);
        request->setResponseCache(cache_);
        request->setCachePolicy(BaseInteerface::CatalogueCachePolicy);
        request->setCacheStoragePolicy(platform::CachePermanentlyCacheStoragePolicy);
        // Shorter than the 30 seconds fetch() waits, so a silent server shows up as a failed
        // request and not as a wait that ran out.
        request->setTimeOutSeconds(15);
        return request;
    }

    Outcome fetch(const std::string& address) const
    {
        // The recorder is held here until the outcome has been copied out. The wait uses
        // EXPECT_TRUE because ASSERT_TRUE can only be used in functions that return void.
        auto recorder = std::make_shared<Recorder>();
        auto request = catalogueRequest(address);
        request->setDelegate(recorder);
        request->startAsynchronous();
        EXPECT_TRUE(runUntil([&] { return recorder->done(); }, 30)) << address;
        return recorder->outcome();
    }

    std::shared_ptr<InterfaceCache> cache_;
    std::unique_ptr<testsupport::SampleCatalogueServer> server_;
    std::string session_;
};

TEST_F(InterfaceCacheFlowTest, OnlineEveryCallReachesTheServerAndReplacesTheStoredReply)
{
    std::string other = server_->openSession();
    // The third round repeats the first address exactly. The count of 3 below therefore shows that
    // a stored reply does not keep an online call from going to the server.
    for (const std::string& session : {session_, other, session_}) {
        Outcome outcome = fetch(url(slidesPath, session));
        EXPECT_TRUE(outcome.finished);
        EXPECT_FALSE(outcome.usedCache);
        EXPECT_EQ(outcome.status, 200);
        // Looked up under a session that fetched nothing, and compared after each round, so a
        // reply that failed to replace the one before would show if their bodies differ.
        EXPECT_EQ(cache_->cachedResponseDataForURL(url(slidesPath, "any")), outcome.body);
    }
    EXPECT_EQ(server_->log().count(slidesPath), 3u);
    EXPECT_THAT(*cache_->cachedResponseDataForURL(url(slidesPath)), ::testing::StartsWith("["));
}

TEST_F(InterfaceCacheFlowTest, TheStoredReplyIsServedWhenTheServerIsDown)
{
    Outcome first = fetch(url(slidesPath));
    ASSERT_TRUE(first.finished);
    // Reachability stays online, so what brings in the stored reply is the failed transfer and not
    // the offline setting.
    server_->server().stop();

    Outcome fallback = fetch(url(slidesPath, "a-later-session"));
    EXPECT_TRUE(fallback.finished);
    EXPECT_TRUE(fallback.usedCache);
    EXPECT_EQ(fallback.status, 200);
    EXPECT_EQ(fallback.body, first.body);
    EXPECT_EQ(platform::findHeaderIgnoringCase(fallback.headers, "result"), "success");

    // Nothing stored for this one: the failure reaches the caller.
    Outcome failed = fetch(url(popularPath));
    EXPECT_TRUE(failed.failed);
}

TEST_F(InterfaceCacheFlowTest, OfflineTheStoredReplyIsServedWithoutARequest)
{
    Outcome first = fetch(url(slidesPath));
    ASSERT_TRUE(first.finished);
    offline();
    Outcome stored = fetch(url(slidesPath, "(null)"));
    EXPECT_TRUE(stored.finished);
    EXPECT_TRUE(stored.usedCache);
    EXPECT_EQ(stored.body, first.body);
    // Still the one request of the first fetch: the offline call was answered from the store
    // although the server was up.
    EXPECT_EQ(server_->log().count(slidesPath), 1u);
}

TEST_F(InterfaceCacheFlowTest, OfflineWithoutAStoredReplyTheCallFails)
{
    offline();
    server_->server().stop();  // no route to it either
    Outcome outcome = fetch(url(popularPath));
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.usedCache);
}

TEST_F(InterfaceCacheFlowTest, NotFoundAndServerErrorsAreNotStoredAndKeepTheOlderReply)
{
    Outcome good = fetch(url(popularPath));
    ASSERT_TRUE(good.finished);

    // A 500 is a transfer that succeeded, so the request finishes instead of failing and the
    // caller gets the error itself, not the stored reply.
    server_->switches().setServerError(true, popularPath);
    Outcome error = fetch(url(popularPath));
    EXPECT_TRUE(error.finished);
    EXPECT_EQ(error.status, 500);
    EXPECT_FALSE(error.usedCache);
    EXPECT_EQ(cache_->cachedResponseDataForURL(url(popularPath)), good.body);
    EXPECT_EQ(cache_->cachedResponseHeadersForURL(url(popularPath))->at("X-Cache-Response-Status-Code"), "200");

    Outcome missing = fetch(url("/pelorareader/no/such/call"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(cache_->cachedResponseDataForURL(url("/pelorareader/no/such/call")), std::nullopt);
    // One body file and one headers file, the pair of the good reply. A stored 404 would have
    // added to them.
    EXPECT_EQ(files::listDirectory(files::join(*cache_->storagePath(), "PermanentStore"))->size(), 2u);
}

TEST_F(InterfaceCacheFlowTest, ASessionFailureWithItsEmptyBodyNeverReplacesTheStoredReply)
{
    Outcome good = fetch(url(slidesPath));
    ASSERT_TRUE(good.finished);

    // An expired session: 200, "result" failure, error 102 and no body.
    Outcome expired = fetch(url(slidesPath, "expired"));
    EXPECT_EQ(platform::findHeaderIgnoringCase(expired.headers, "error-code"), "102");
    EXPECT_TRUE(expired.body.empty());

    offline();
    Outcome stored = fetch(url(slidesPath));
    EXPECT_TRUE(stored.usedCache);
    EXPECT_EQ(stored.body, good.body);
    EXPECT_EQ(platform::findHeaderIgnoringCase(stored.headers, "result"), "success");
}

TEST_F(InterfaceCacheFlowTest, ATornFilePairIsIgnored)
{
    ASSERT_TRUE(fetch(url(slidesPath)).finished);
    ASSERT_TRUE(fetch(url(popularPath)).finished);
    // The two pairs lose different halves, one its body and one its headers. The paths are asked
    // for while each pair is still whole, because the cache gives no path once a half is missing.
    ASSERT_TRUE(files::removeRecursively(*cache_->pathToCachedResponseDataForURL(url(slidesPath))));
    ASSERT_TRUE(files::removeRecursively(*cache_->pathToCachedResponseHeadersForURL(url(popularPath))));
    // With the server stopped and reachability off, the store is the one place an answer could
    // come from, so both calls must fail.
    server_->server().stop();
    offline();
    EXPECT_TRUE(fetch(url(slidesPath)).failed);
    EXPECT_TRUE(fetch(url(popularPath)).failed);
}

TEST_F(InterfaceCacheFlowTest, ClearingWhileRequestsRunLeavesAWorkingCache)
{
    // Slows the replies down so that they arrive, and are stored, while the clearing threads are
    // busy.
    server_->switches().setDelay(0.01);
    std::atomic<bool> stop{false};
    std::atomic<int> clears{0};
    std::vector<std::thread> clearers;
    for (int t = 0; t < 3; ++t) {
        clearers.emplace_back([&] {
            while (!stop.load()) {
                EXPECT_TRUE(cache_->clearCachedResponses());
                ++clears;
                std::this_thread::yield();
            }
        });
    }

    const std::vector<std::string> paths = {slidesPath, popularPath, "/pelorareader/recommend/index_recommends",
                                            "/pelorareader/magazine2/main_category"};
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::vector<std::shared_ptr<platform::HttpRequest>> requests;
    // Twenty-four requests over four addresses give six for each, so stores of the same key
    // compete with one another as well as with the clearing.
    for (int i = 0; i < 24; ++i) {
        recorders.push_back(std::make_shared<Recorder>());
        auto request = catalogueRequest(url(paths[size_t(i) % paths.size()]));
        request->setDelegate(recorders.back());
        request->startAsynchronous();
        requests.push_back(request);
    }
    bool allDone = runUntil([&] {
        return std::all_of(recorders.begin(), recorders.end(), [](const auto& r) { return r->done(); });
    }, 60);
    // The threads are stopped and joined before the first ASSERT. A failed ASSERT returns from the
    // test, and destroying a thread that has not been joined ends the whole process.
    stop = true;
    for (auto& thread : clearers)
        thread.join();
    ASSERT_TRUE(allDone);
    EXPECT_GT(clears.load(), 0);
    for (const auto& recorder : recorders)
        EXPECT_TRUE(recorder->outcome().finished);

    // Whatever survived is whole, and storing goes on.
    std::string store = files::join(*cache_->storagePath(), "PermanentStore");
    auto names = files::listDirectory(store).value_or(std::vector<std::string>{});
    // The folder beside the storage path holds files on their way in. An empty one shows that no
    // store was left half done.
    EXPECT_EQ(files::listDirectory(*cache_->storagePath() + InterfaceCache::incomingSuffix)->size(), 0u);
    for (const auto& name : names) {
        // A name is a 32-character key followed by its ending, so swapping .html and
        // .cachedheaders gives the name of the other half.
        std::string other = name.substr(0, 32) + (name.ends_with(".html") ? ".cachedheaders" : ".html");
        EXPECT_TRUE(files::exists(files::join(store, other))) << name;
    }
    server_->switches().setDelay(0);
    Outcome after = fetch(url(slidesPath));
    EXPECT_EQ(cache_->cachedResponseDataForURL(url(slidesPath)), after.body);
}

// The sample server sends no validators with catalogue replies; this one
// does, and answers a matching If-None-Match with 304.
class ValidatingServer {
public:
    ValidatingServer()
    {
        // The handler runs on the server's own threads while the test reads the counter and the
        // tag, hence the atomic and the mutex.
        server_.http().Get("/list", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests_;
            std::string tag = request.get_header_value("If-None-Match");
            {
                std::lock_guard lock(mutex_);
                lastIfNoneMatch_ = tag;
            }
            response.set_header("ETag", "\"v1\"");
            response.set_header("result", "success");
            // Both credential headers carry the word secret, so the test can search the stored
            // file for that one word. They are set before the tag is compared, so the 304 carries
            // them too.
            response.set_header("Set-Cookie", "PHPSESSID=cookie-secret; path=/");
            response.set_header("WWW-Authenticate", "Basic realm=\"realm-secret\"");
            if (tag == "\"v1\"") {
                // No body goes with the 304, so the body the test sees the second time can only be
                // the stored one.
                response.status = 304;
                return;
            }
            response.set_content("[\"stored\"]", "application/json");
        });
        server_.http().set_keep_alive_max_count(1);  // no idle connection holds up stop()
        server_.start();
    }
    // Stopped before what the handler writes goes.
    ~ValidatingServer() { server_.stop(); }
    std::string url() const { return server_.url("/list?phpsessid=x"); }
    int requests() const { return requests_.load(); }
    std::string lastIfNoneMatch() const
    {
        std::lock_guard lock(mutex_);
        return lastIfNoneMatch_;
    }

private:
    // Declared first and so destroyed last, after the mutex and the string the handler uses. That
    // is why the destructor stops it explicitly.
    testsupport::LoopbackServer server_;
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastIfNoneMatch_;
};

TEST_F(InterfaceCacheFlowTest, NotModifiedIsAnsweredFromTheStoredReplyAndNoCredentialIsStored)
{
    ValidatingServer validating;
    Outcome first = fetch(validating.url());
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.body, "[\"stored\"]");
    // The raw file is read, not the cache's view of it, because the point is what reaches the
    // disk.
    auto headersFile = files::readFile(*cache_->pathToCachedResponseHeadersForURL(validating.url()));
    ASSERT_TRUE(headersFile);
    EXPECT_THAT(*headersFile, ::testing::HasSubstr("\"v1\""));
    EXPECT_THAT(*headersFile, ::testing::Not(::testing::HasSubstr("secret")));

    Outcome second = fetch(validating.url());
    // The second call did go to the server, with the stored tag. The caller still sees 200 and the
    // stored body, not the 304.
    EXPECT_EQ(validating.requests(), 2);
    EXPECT_EQ(validating.lastIfNoneMatch(), "\"v1\"");
    EXPECT_TRUE(second.finished);
    EXPECT_TRUE(second.usedCache);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "[\"stored\"]");
}

}  // namespace
