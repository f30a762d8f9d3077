/*
 * Runs RemoteImageView against a local HTTP server and checks what it shows, what it tells its
 * delegate and how many requests reach the server. The server's handlers run on other threads:
 * they count requests under a mutex and can hold a reply back, while the test thread turns the
 * main run loop with runUntil until a report or a count appears. Tests that look at the disk cache
 * or expect silence first drain the client, the global queue and the main loop, in that order
 * where all three are needed. A virtual clock stands in for real days.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/media/ImageCache.h"
#include "platform/net/HttpClient.h"
#include "platform/media/RemoteImageView.h"
#include "platform/graphics/Image.h"
#include "tests/platform/media/MediaTestSupport.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace platform;
using namespace nettest;

namespace {

constexpr TimeInterval kDay = 86400;

// Records what the view reports. The hook runs after the report is stored, so a hook that destroys
// the view still leaves a complete log.
struct DelegateLog : RemoteImageViewDelegate {
    std::vector<std::string> loaded;  // the view's URL at each report
    std::vector<HttpError> failed;
    std::function<void(RemoteImageView&)> onReport;

    void imageViewLoadedImage(RemoteImageView& view) override
    {
        loaded.push_back(view.imageURL());
        if (onReport)
            onReport(view);
    }
    void imageViewFailedToLoadImage(RemoteImageView& view, const HttpError& error) override
    {
        failed.push_back(error);
        if (onReport)
            onReport(view);
    }
    size_t reports() const { return loaded.size() + failed.size(); }
};

// A server of pictures that counts the requests for each path; "/held..."
// replies wait until released.
class RemoteImageViewTest : public NetTest {
protected:
    // The memory cache is reached through a static call and belongs to no single view, so it is
    // emptied here. A picture left in it could answer a load without the request that a test
    // counts.
    void SetUp() override
    {
        NetTest::SetUp();
        clock_ = useVirtualTime();
        RemoteImageView::purgeMemoryCache();
        placeholder_ = Image::fromData(mediatest::solidPng(4, 4, 0x808080));
        auto& http = server_.http();
        // The two groups of the pattern choose the reply: "/blue.jpg" gives matches[1] "blue" and
        // matches[2] "jpg", so a blue JPEG is sent.
        http.Get(R"(/(red|blue)\.(png|jpg))", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            uint32_t colour = request.matches[1] == "red" ? 0xff0000 : 0x0000ff;
            if (request.matches[2] == "png")
                response.set_content(mediatest::solidPng(30, 20, colour), "image/png");
            else
                response.set_content(mediatest::solidJpeg(30, 20, colour), "image/jpeg");
        });
        http.Get("/held.png", [this](const httplib::Request& request, httplib::Response& response) {
            // Counted before the wait, so a test can see that the request has arrived while its
            // reply is still held.
            count(request.path);
            server_.waitUntil([this] { return released_.load(); }, 20);
            response.set_content(mediatest::solidPng(30, 20, 0x00ff00), "image/png");
        });
        http.Get("/missing.png", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            response.status = 404;
            response.set_content("no such picture", "text/plain");
        });
        http.Get("/text.png", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            // The status and the content type are those of a good picture, so the failure has to
            // come from decoding the body.
            response.set_content("this is not a picture", "image/png");
        });
        server_.start();
    }

    void TearDown() override
    {
        // The flag must be set before the wake: a handler still held tests it again when woken,
        // and would go on waiting if it were still false. This comes before the base class tears
        // down, so that no held reply delays it.
        released_ = true;
        server_.wake();
        NetTest::TearDown();
        waitForGlobalQueue();
    }

    void count(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        ++hits_[path];
        server_.wake();
    }
    int hits(const std::string& path)
    {
        // Handlers write the map from the server's threads, hence the lock. A path that was never
        // requested gets a fresh entry and answers 0.
        std::lock_guard lock(mutex_);
        return hits_[path];
    }

    std::shared_ptr<RemoteImageView> makeView(const std::shared_ptr<DelegateLog>& log)
    {
        auto view = View::create<RemoteImageView>({0, 0, 60, 40}, placeholder_);
        view->setDelegate(log);
        return view;
    }

    // Loads `path` in a new view until it reports; answers the view.
    std::shared_ptr<RemoteImageView> load(const std::string& path, const std::shared_ptr<DelegateLog>& log)
    {
        auto view = makeView(log);
        // The log may already hold reports of earlier loads, so the wait is for growth, not for a
        // first report. Counting before the URL is set also catches a report made inside
        // setImageURL.
        size_t before = log->reports();
        view->setImageURL(server_.url(path));
        EXPECT_TRUE(runUntil([&] { return log->reports() > before; }));
        return view;
    }

    // The colour of the middle pixel, (15, 10) in a 30 by 20 picture, cut to its low 24 bits so
    // that it compares with constants such as 0xff0000. No image gives 0, which is none of the
    // served colours.
    static uint32_t centre(const RemoteImageView& view)
    {
        const auto& image = view.image();
        return image ? image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2) & 0xffffff : 0;
    }

    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<const Image> placeholder_;
    TestServer server_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
    // Atomic because the test thread sets it while a handler's wait reads it.
    std::atomic<bool> released_{false};
};

TEST_F(RemoteImageViewTest, ShowsThePlaceholderThenThePictureAndStoresIt)
{
    auto log = std::make_shared<DelegateLog>();
    auto view = makeView(log);
    std::string url = server_.url("/red.png");
    view->setImageURL(url);
    // Both checks come before the run loop has turned, so they see the state that setImageURL
    // itself leaves behind.
    EXPECT_EQ(view->image(), placeholder_);
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(runUntil([&] { return log->reports() > 0; }));

    EXPECT_EQ(log->loaded, std::vector<std::string>{url});
    EXPECT_TRUE(log->failed.empty());
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(centre(*view), 0xff0000u);
    EXPECT_EQ(view->image()->size(), (Size{30, 20}));
    // The report can come before the picture is on disk, so the background work is finished first.
    waitForGlobalQueue();
    EXPECT_TRUE(files::exists(ImageCache::standard().pathForURL(url)));

    // JPEG pictures too.
    auto jpeg = load("/blue.jpg", log);
    // JPEG is lossy, so the blue channel may be off by up to 4.
    EXPECT_NEAR(static_cast<int>(centre(*jpeg) & 0xff), 0xff, 4);
}

TEST_F(RemoteImageViewTest, KeepsPicturesSevenDaysOnTheVirtualClock)
{
    auto log = std::make_shared<DelegateLog>();
    TimeInterval start = clock_->now();
    load("/red.png", log);
    ASSERT_EQ(hits("/red.png"), 1);
    waitForGlobalQueue();

    // From memory, then (memory dropped) from disk: no request.
    clock_->setNow(start + 3 * kDay);
    load("/red.png", log);
    RemoteImageView::purgeMemoryCache();
    // Ten seconds short of seven days. The memory cache has just been emptied, so the unchanged
    // count of 1 shows that the file on disk answered.
    clock_->setNow(start + 7 * kDay - 10);
    auto fromDisk = load("/red.png", log);
    EXPECT_EQ(hits("/red.png"), 1);
    EXPECT_EQ(centre(*fromDisk), 0xff0000u);

    // Seven days after it was stored it is fetched again, from memory or not.
    clock_->setNow(start + 7 * kDay + 1);
    load("/red.png", log);
    EXPECT_EQ(hits("/red.png"), 2);
    waitForGlobalQueue();
    // The second fetch must renew the stored date, or the picture would count as too old from now
    // on.
    EXPECT_NEAR(*ImageCache::standard().storedDate(server_.url("/red.png")), clock_->dateNow(), 1);

    RemoteImageView::purgeMemoryCache();
    // Ten days after the start is one second less than three days after the second fetch, so the
    // renewed copy still serves and the count stays at 2.
    clock_->setNow(start + 10 * kDay);
    load("/red.png", log);
    EXPECT_EQ(hits("/red.png"), 2);
    // Five loads give five reports, whether the picture came from the network, memory or disk.
    EXPECT_EQ(log->loaded.size(), 5u);
    EXPECT_TRUE(log->failed.empty());
}

TEST_F(RemoteImageViewTest, AnotherURLCancelsTheLoadInProgress)
{
    auto log = std::make_shared<DelegateLog>();
    auto view = makeView(log);
    std::string held = server_.url("/held.png");
    view->setImageURL(held);
    // Waiting for the handler makes sure that the next URL interrupts a request already on its
    // way, not one still to be sent.
    ASSERT_TRUE(runUntil([&] { return hits("/held.png") == 1; }));

    view->setImageURL(server_.url("/red.png"));
    ASSERT_TRUE(runUntil([&] { return log->reports() > 0; }));
    released_ = true;
    server_.wake();
    // The held reply is let go only after the red picture was reported. Each place where a late
    // result could still wait is then emptied: the transfers, the global queue, the main loop.
    // Without this the checks below could pass too early.
    ASSERT_TRUE(runUntil([] { return HttpClient::shared().activeCount() == 0; }, 20));
    waitForGlobalQueue();
    RunLoop::main().runPending();

    EXPECT_EQ(log->loaded, std::vector<std::string>{server_.url("/red.png")});
    EXPECT_TRUE(log->failed.empty());
    EXPECT_EQ(centre(*view), 0xff0000u);
    // The cancelled picture must not reach the disk cache either.
    EXPECT_FALSE(ImageCache::standard().storedDate(held));
}

TEST_F(RemoteImageViewTest, DestroyingTheViewMidLoadReportsNothing)
{
    auto log = std::make_shared<DelegateLog>();
    auto view = makeView(log);
    view->setImageURL(server_.url("/held.png"));
    ASSERT_TRUE(runUntil([&] { return hits("/held.png") == 1; }));
    std::weak_ptr<RemoteImageView> gone = view;
    view.reset();
    // The view dies with the test's reference although its request is still open, so the load in
    // progress must not own the view.
    EXPECT_TRUE(gone.expired());

    released_ = true;
    server_.wake();
    ASSERT_TRUE(runUntil([] { return HttpClient::shared().activeCount() == 0; }, 20));
    waitForGlobalQueue();
    RunLoop::main().runPending();
    EXPECT_EQ(log->reports(), 0u);
}

TEST_F(RemoteImageViewTest, ClearDelegatesAndCancelSilencesALoadFromTheCache)
{
    auto log = std::make_shared<DelegateLog>();
    load("/red.png", log);
    waitForGlobalQueue();
    // With the memory cache empty, the next load has to read the file, which leaves time to cancel
    // before a result arrives.
    RemoteImageView::purgeMemoryCache();

    auto view = makeView(log);
    view->setImageURL(server_.url("/red.png"));
    view->clearDelegatesAndCancel();
    waitForGlobalQueue();
    RunLoop::main().runPending();
    // The one report is that of the first load above. The cancelled view adds none and keeps its
    // placeholder.
    EXPECT_EQ(log->reports(), 1u);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->image(), placeholder_);
}

TEST_F(RemoteImageViewTest, FailuresKeepThePlaceholderAndStoreNothing)
{
    struct Case {
        std::string path;
        HttpError::Kind kind;
    };
    // The first two are paths on the test server. The other two are marks that are turned into
    // full URLs below: a port where no server is expected, and a scheme that is not HTTP.
    const Case cases[] = {
        {"/missing.png", HttpError::Kind::Other},
        {"/text.png", HttpError::Kind::Other},
        {"unreachable", HttpError::Kind::ConnectionFailure},
        {"bad url", HttpError::Kind::InvalidUrl},
    };
    for (const auto& c : cases) {
        auto log = std::make_shared<DelegateLog>();
        auto view = makeView(log);
        std::string url = c.path == "unreachable" ? "http://127.0.0.1:1/x.png"
            : c.path == "bad url"                 ? "ftp://example.invalid/x.png"
                                                  : server_.url(c.path);
        view->setImageURL(url);
        ASSERT_TRUE(runUntil([&] { return log->reports() > 0; })) << c.path;
        ASSERT_EQ(log->failed.size(), 1u) << c.path;
        EXPECT_EQ(log->failed[0].kind, c.kind) << c.path << ": " << log->failed[0].message;
        EXPECT_EQ(view->image(), placeholder_) << c.path;
        waitForGlobalQueue();
        EXPECT_FALSE(ImageCache::standard().storedDate(url)) << c.path;

        // Asking again tries again.
        view->setImageURL(url);
        // After a failure the same URL starts a new load, whereas after a success it changes
        // nothing.
        EXPECT_TRUE(view->isLoading()) << c.path;
        ASSERT_TRUE(runUntil([&] { return log->reports() > 1; })) << c.path;
    }
    // One request for the first try and one for the second: a failure is not remembered as an
    // answer.
    EXPECT_EQ(hits("/missing.png"), 2);
}

TEST_F(RemoteImageViewTest, TheSameURLAgainChangesNothingAndADelegateMayDropTheView)
{
    auto log = std::make_shared<DelegateLog>();
    auto view = makeView(log);
    std::string url = server_.url("/red.png");
    view->setImageURL(url);
    // Set once more while the first load is running, and below again after it has ended. Neither
    // may add a request or a report.
    view->setImageURL(url);
    ASSERT_TRUE(runUntil([&] { return log->reports() > 0; }));
    view->setImageURL(url);
    RunLoop::main().runPending();
    EXPECT_EQ(log->reports(), 1u);
    EXPECT_EQ(hits("/red.png"), 1);

    // An empty URL shows the placeholder and loads nothing.
    view->setImageURL("");
    EXPECT_EQ(view->image(), placeholder_);
    EXPECT_FALSE(view->isLoading());

    // The delegate lets go of the view inside its report.
    log->onReport = [&view](RemoteImageView&) { view.reset(); };
    view->setImageURL(server_.url("/blue.png"));
    ASSERT_TRUE(runUntil([&] { return !view; }));
    // Red, then blue. The empty URL in between reported nothing.
    EXPECT_EQ(log->loaded.size(), 2u);
}

TEST_F(RemoteImageViewTest, AGoneDelegateIsSkipped)
{
    auto log = std::make_shared<DelegateLog>();
    auto view = makeView(log);
    view->setImageURL(server_.url("/red.png"));
    // Dropped before the run loop turns. With nobody left to record a report, the end of the load
    // is seen through isLoading.
    log.reset();
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(centre(*view), 0xff0000u);
}

}  // namespace
