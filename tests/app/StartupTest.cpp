/*
 * Runs the app's start-up inside the test process and checks the order of its steps and what they
 * leave on screen, in the store and on the server. The fixture resets state shared by the whole
 * process and starts a sample server; launch() then drives the delegate, whose window, navigation
 * and download service the tests read afterwards. Two kinds of time are at work: HTTP answers are
 * awaited in real time through waitForRecord(), while timers and animations move when a test
 * advances the run loop. Settings, stored issues and server switches must therefore be in place
 * before launch().
 */
#include "app/AppDelegate.h"
#include "app/AppInterfaceClasses.h"
#include "platform/core/AnalyticsClient.h"
#include "platform/core/Application.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/ui/Animation.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "service/DeviceUtil.h"
#include "service/MySingleton.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "storefront/CustomNavigationBar.h"
#include "storefront/MainViewController.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using platform::Application;
using Step = AppDelegate::StartupStep;

constexpr const char* kRecordPath = "/record/access/iphone";

// A launch of the application as the process entry makes it: the shared
// application's delegate, a headless window, the sample catalogue server
// over real HTTP and the virtual clock.
class StartupTest : public testsupport::PlatformTest {
protected:
    // The server has to exist before its address can become a setting, so catalogue_base_url comes
    // after the fixed settings. MySingleton is reset last, when every setting already has its
    // value for this test.
    void SetUp() override
    {
        PlatformTest::SetUp();
        clock_ = useVirtualTime();
        auto& settings = platform::Settings::shared();
        settings.set("window_backend", "headless");
        settings.set("reachability", "online");
        settings.set("screen", "320x480");
        settings.set("screen_scale", "2");
        settings.set("analytics_app_key", "0123456789abcdef01234567");
        platform::Animator::shared().reset();
        // The picture name "Default" stands for 640x960 pixels at scale 2 and 320x480 at scale 1,
        // so a picture cached by one test could give the next one the wrong size.
        platform::Image::clearNamedCache();
        // The client is shared by the process and keeps a list of its calls; calls left from an
        // earlier launch would break the exact list that the analytics test expects.
        platform::AnalyticsClient::shared().reset();
        server_ = std::make_unique<testsupport::SampleCatalogueServer>();
        settings.set("catalogue_base_url", server_->baseUrl());
        MySingleton::sharedSingleton().reset();
    }

    // Takes things down from the user to the used: the application lets go of the delegate, the
    // delegate goes with its screens, and the server they talk to goes after them. The address
    // setting is removed because it names a server that no longer runs.
    void TearDown() override
    {
        Application::shared().setDelegate(nullptr);
        delegate_.reset();
        platform::Animator::shared().reset();
        server_.reset();
        platform::Settings::shared().unset("catalogue_base_url");
        MySingleton::sharedSingleton().reset();
        PlatformTest::TearDown();
    }

    // The observer is set before the start-up method is called, or it would miss the first steps.
    // A failed ASSERT in here ends launch() alone, not the calling test, so tests check the
    // pointers they need before using them.
    void launch(std::function<void(Step)> observer = {})
    {
        registerAppInterfaceClasses();
        delegate_ = std::make_shared<AppDelegate>();
        delegate_->setStartupObserver(std::move(observer));
        Application::shared().setDelegate(delegate_);
        ASSERT_TRUE(delegate_->applicationDidFinishLaunchingWithOptions(Application::shared(), {}));
    }

    // Gives null while there is no navigation controller or it is still empty, which is what the
    // observer meets in the early steps. The delegate itself must exist already, so this may be
    // called from within launch() or after it.
    std::shared_ptr<MainViewController> mainScreen() const
    {
        auto& nav = delegate_->mainViewNavigation();
        if (!nav || nav->viewControllers().empty())
            return nullptr;
        return std::dynamic_pointer_cast<MainViewController>(nav->viewControllers().front());
    }

    // Lets the app-start record (and the login it needs) finish over HTTP.
    // Virtual time does not move meanwhile.
    bool waitForRecord()
    {
        auto screen = mainScreen();
        return screen && runUntil([&] { return !screen->updateInterface()->hasCallsInFlight(); }, 20);
    }

    uint32_t pixel(const std::shared_ptr<platform::Image>& frame, double x, double y) const
    {
        return testsupport::pixelAt(frame.get(), x, y);
    }

    // Dereferences the delegate and its window, so it can be used only after launch() has made
    // both.
    void keepPng(const std::string& name) { testsupport::keepWindowPng(*delegate_->window(), name); }

    std::shared_ptr<platform::ManualClock> clock_;
    // Made anew for each test, so its log holds the requests of that one test; the checks on the
    // first entry and on counts of zero depend on this.
    std::unique_ptr<testsupport::SampleCatalogueServer> server_;
    std::shared_ptr<AppDelegate> delegate_;
};

// What could be seen of the start-up when one of its steps had ended.
struct Seen {
    // Has no default, unlike the flags after it: Seen s{step} fills in the step and leaves every
    // flag false until the observer finds otherwise.
    Step step;
    bool mainScreen = false;
    bool recordSent = false;
    bool downloadService = false;
    bool windowKey = false;
    bool windowHasBackend = false;
};

// The observer takes a snapshot as each step ends, while launch() is still running. The checks on
// order read these snapshots, since after the launch everything exists and the order could no
// longer be told.
TEST_F(StartupTest, BuildsTheScreensBeforeTheDownloadServiceAndThatBeforeShowingTheWindow)
{
    std::vector<Seen> seen;
    launch([&](Step step) {
        Seen s{step};
        if (auto screen = mainScreen()) {
            s.mainScreen = true;
            // A call still in flight is the sign that the record was sent. The observer does not
            // wait for an answer, so this looks at the moment of sending and not at the result.
            s.recordSent = screen->updateInterface() && screen->updateInterface()->hasCallsInFlight();
        }
        s.downloadService = delegate_->mDownloadService() != nullptr;
        auto& window = delegate_->window();
        // The test for a window comes first because a null keyWindow() would equal a missing
        // window and count as key.
        s.windowKey = window && platform::Window::keyWindow() == window.get();
        s.windowHasBackend = window && window->backend();
        seen.push_back(s);
    });

    std::vector<Step> steps;
    for (auto& s : seen)
        steps.push_back(s.step);
    // The list must match in full: a step that is missing, repeated or out of place fails here.
    EXPECT_THAT(steps,
        testing::ElementsAre(Step::StatusBar, Step::ShelfReset, Step::Analytics, Step::Window,
            Step::NavigationController, Step::MainScreen, Step::HidesBottomBar, Step::RootViewController,
            Step::DownloadService, Step::WindowShown, Step::LaunchPicture, Step::SlideUpScheduled));
    // Stops the test on a wrong count, because the lookup below indexes the vector without a
    // bounds check.
    ASSERT_EQ(seen.size(), 12u);
    // Relies on the step values counting from 1 in the order listed above: MainScreen is the sixth
    // step, so its value 6 leads to seen[5].
    auto at = [&](Step step) { return seen[static_cast<size_t>(step) - 1]; };

    // The main screen, and with it the app-start record, come before the download service.
    EXPECT_FALSE(at(Step::NavigationController).mainScreen);
    EXPECT_TRUE(at(Step::MainScreen).mainScreen);
    EXPECT_TRUE(at(Step::MainScreen).recordSent);
    EXPECT_FALSE(at(Step::MainScreen).downloadService);
    EXPECT_FALSE(at(Step::RootViewController).downloadService);
    // The download service exists before the window is shown.
    EXPECT_TRUE(at(Step::DownloadService).downloadService);
    EXPECT_FALSE(at(Step::DownloadService).windowKey);
    EXPECT_FALSE(at(Step::DownloadService).windowHasBackend);
    EXPECT_TRUE(at(Step::WindowShown).windowKey);
    EXPECT_TRUE(at(Step::WindowShown).windowHasBackend);

    // What the process lives with.
    EXPECT_EQ(AppDelegate::shared(), delegate_);
    auto& window = delegate_->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame(), platform::Rect(0, 0, 320, 480));
    EXPECT_EQ(window->backgroundColor().red, 1.0);
    EXPECT_EQ(window->backgroundColor().alpha, 1.0);
    auto& nav = delegate_->mainViewNavigation();
    ASSERT_TRUE(nav);
    EXPECT_EQ(window->rootViewController(), nav);
    EXPECT_TRUE(nav->hidesBottomBarWhenPushed());
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto screen = mainScreen();
    ASSERT_TRUE(screen);
    // The message is evaluated only when the check fails, which is when there is an error to
    // dereference.
    EXPECT_FALSE(screen->viewLoadError()) << *screen->viewLoadError();
    // The real main screen, under the app's own bar with its main items.
    EXPECT_TRUE(screen->isViewLoaded());
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
    auto* name = dynamic_cast<platform::Label*>(screen->navigationItem().leftBarButtonItem()->customView().get());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "PELORA杂志");
    ASSERT_TRUE(nav->navigationBar());
    EXPECT_TRUE(dynamic_cast<CustomNavigationBar*>(nav->navigationBar()));
    ASSERT_TRUE(nav->navigationBar()->tintColor().has_value());
    EXPECT_EQ(*nav->navigationBar()->tintColor(), platform::Color::rgb255(46, 149, 206));
    // The cast yields the address of the screen's delegate base, which may differ from the address
    // of the screen object, so both sides compare the same part of it.
    EXPECT_EQ(screen->updateInterface()->delegate().get(),
        static_cast<PeloraReaderAccessInterfaceDelegate*>(screen.get()));
    EXPECT_EQ(Application::shared().statusBarOrientation(), platform::Device::Orientation::Portrait);

    // The record reaches the server first, with this build's values and the device identity.
    ASSERT_TRUE(waitForRecord());
    auto entries = server_->log().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().path, kRecordPath);
    auto record = server_->log().last(kRecordPath);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->param("product"), "pelorareader");
    EXPECT_EQ(record->param("childversion"), "appStore");
    EXPECT_EQ(record->param("qudao"), "appstore");
    EXPECT_EQ(record->param("versioncode"), "212");
    EXPECT_EQ(record->param("mac"), DeviceUtil::getMacAddress());
    EXPECT_EQ(record->header("product"), "pelorareader");
    // The screen keeps its record after the answer; no update was offered.
    EXPECT_TRUE(screen->updateInterface());
    EXPECT_FALSE(screen->updateUrl());
}

TEST_F(StartupTest, TheMainScreenKeepsTheUpdateLinkTheServerOffers)
{
    // Set before launch(), because the start record goes out during the launch and its answer
    // brings the link.
    server_->switches().setUpdateUrl("http://127.0.0.1/pelorareader-2.2.ipa");
    launch();
    ASSERT_TRUE(waitForRecord());
    auto screen = mainScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->updateUrl(), "http://127.0.0.1/pelorareader-2.2.ipa");
}

// Covers four stored states: Downloading and Failed both become Paused, while Paused and
// Downloaded stay as they were. A finished issue must not be touched, or the shelf would offer it
// as unfinished.
TEST_F(StartupTest, PausesEveryUnfinishedDownloadAndRestartsNone)
{
    struct Row {
        unsigned sid;
        unsigned before;
        unsigned after;
    };
    const std::vector<Row> rows = {
        {101, MagezineSaveModel::Downloading, MagezineSaveModel::Paused},
        {102, MagezineSaveModel::Downloaded, MagezineSaveModel::Downloaded},
        {103, MagezineSaveModel::Paused, MagezineSaveModel::Paused},
        {104, MagezineSaveModel::Failed, MagezineSaveModel::Paused},
    };
    {
        // This dao ends with the block, before the launch; a new one reads the rows back
        // afterwards, so the result comes from the store and not from the models made here.
        MagezineDao dao;
        for (auto& row : rows) {
            auto model = std::make_shared<MagezineSaveModel>();
            model->sid = row.sid;
            model->name = "第" + std::to_string(row.sid) + "期";
            model->fileUrl = server_->server().packageUrl(static_cast<int>(row.sid));
            ASSERT_TRUE(dao.addMagezineWithMagezinSaveModel(model));
            // The state is written by sid in a second call, so the row has to be added first.
            ASSERT_TRUE(dao.updateTheStateWithSid(row.sid, row.before));
        }
    }

    launch();

    MagezineDao dao;
    for (auto& row : rows) {
        auto model = dao.getTheMagezineWithSid(row.sid);
        ASSERT_TRUE(model) << row.sid;
        EXPECT_EQ(model->downloadState, row.after) << "issue " << row.sid << " was in state " << row.before;
    }
    // The count shows that the reset changed rows in place and neither dropped nor added one.
    EXPECT_EQ(dao.getAllTheMagezine().size(), rows.size());
    // Paused issues wait for their button: nothing was fetched.
    ASSERT_TRUE(waitForRecord());
    // Lets work already queued on the run loop run, so that a download about to start would show
    // up before the zero is checked.
    platform::RunLoop::main().runPending();
    EXPECT_EQ(server_->log().count("/pelorareader/package/"), 0u);
    EXPECT_TRUE(delegate_->mDownloadService()->networkQueue()->operations().empty());
}

// With no stored issue the shelf reset has nothing to pause; it must still let the later steps
// run, up to the download service.
TEST_F(StartupTest, AnEmptyShelfStartsAsUsual)
{
    launch();
    MagezineDao dao;
    EXPECT_TRUE(dao.getAllTheMagezine().empty());
    EXPECT_TRUE(delegate_->mDownloadService());
}

TEST_F(StartupTest, StartsTheAnalyticsClientWithTheVersionAndKey)
{
    launch();
    auto& analytics = platform::AnalyticsClient::shared();
    EXPECT_THAT(analytics.calls(),
        testing::ElementsAre("setAppVersion", "startWithAppkey policy=0 channel=none", "updateOnlineConfig"));
    EXPECT_EQ(analytics.appVersion(), platform::Bundle::main().infoValue("CFBundleShortVersionString"));
    // The line before ties the version to the bundle and this one pins its value, so an empty
    // bundle entry on both sides could not pass.
    EXPECT_EQ(analytics.appVersion(), "2.1.2");
    EXPECT_EQ(analytics.appKey(), "0123456789abcdef01234567");
    EXPECT_TRUE(analytics.started());
}

// The first two fields are written as the settings take them, "320x568" and "2". The sizes are
// those of the picture in pixels, not of the screen in points.
struct ScreenCase {
    const char* screen;
    const char* scale;
    const char* picture;
    int pixelWidth;
    int pixelHeight;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ScreenCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.screen << " at scale " << c.scale; }

class LaunchPictureTest : public StartupTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(LaunchPictureTest, ChoosesThePictureByTheScreensCurrentMode)
{
    const ScreenCase& c = GetParam();
    // Overrides the 320x480 at scale 2 that SetUp() chose, and has to come before both the name
    // lookup and the launch.
    platform::Settings::shared().set("screen", c.screen);
    platform::Settings::shared().set("screen_scale", c.scale);
    EXPECT_EQ(AppDelegate::launchPictureName(), c.picture);

    launch();
    auto& window = delegate_->window();
    auto& defaultView = delegate_->defaultView();
    ASSERT_TRUE(defaultView);
    ASSERT_TRUE(defaultView->image());
    EXPECT_EQ(defaultView->image()->pixelWidth(), c.pixelWidth);
    EXPECT_EQ(defaultView->image()->pixelHeight(), c.pixelHeight);
    // The picture covers the whole window, on top of everything else.
    EXPECT_EQ(defaultView->frame(), window->frame());
    EXPECT_EQ(delegate_->picView()->frame(), window->frame());
    EXPECT_EQ(defaultView->superview(), delegate_->picView().get());
    EXPECT_EQ(window->subviews().back(), delegate_->picView());
}

// The tall picture needs both the 568 height and scale 2. The last case has the height but scale
// 1, and so falls back to "Default" at 320x480 pixels, which the view then shows over the full
// window.
INSTANTIATE_TEST_SUITE_P(ScreenModes, LaunchPictureTest,
    testing::Values(ScreenCase{"320x568", "2", "Default-568h@2x", 640, 1136},
        ScreenCase{"320x480", "2", "Default", 640, 960}, ScreenCase{"320x480", "1", "Default", 320, 480},
        ScreenCase{"320x568", "1", "Default", 320, 480}),
    [](const testing::TestParamInfo<ScreenCase>& info) {
        // Gives names such as 320x568at2. GoogleTest wants them unique and made of letters, digits
        // and underscores, so a scale such as "1.5" would not do here.
        return std::string(info.param.screen) + "at" + info.param.scale;
    });

// frame() jumps to the end position as soon as the slide begins, while presentationFrame() follows
// what is drawn; comparing the two tells a slide that has begun from one that has ended.
TEST_F(StartupTest, TheLaunchPictureSlidesUpAfterFourSecondsAndStaysAway)
{
    launch();
    // The virtual clock stands still during this wait, so the 3.9 seconds below still count from
    // the launch.
    ASSERT_TRUE(waitForRecord());
    auto& window = delegate_->window();
    auto& picView = delegate_->picView();
    const double height = window->frame().height();
    // A plain part of the navigation bar: paper while the picture covers it, the bar's blue after.
    auto barIsShown = [&] {
        // The pixel is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The
        // bar's tint of 46, 149, 206 passes: 206 is above 146 and above 179.
        uint32_t p = pixel(window->renderImage(), 300, 54);
        int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff;
        int b = p & 0xff;
        return b > r + 100 && b > g + 30;
    };
    // Cannot be true together with barIsShown: with red above 220, that check would need a blue
    // above 320, beyond the 255 a channel can hold.
    auto coverIsShown = [&] {
        uint32_t p = pixel(window->renderImage(), 300, 54);
        int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        return r > 220 && g > 210 && b > 190;
    };

    platform::RunLoop::main().advance(3.9);
    EXPECT_EQ(picView->presentationFrame().y(), 0);
    EXPECT_EQ(picView->frame().y(), 0);
    EXPECT_TRUE(coverIsShown());
    keepPng("startup-3.9s");

    platform::RunLoop::main().advance(0.1);  // 4.0 s: the slide begins
    EXPECT_EQ(picView->frame().y(), -height);
    EXPECT_EQ(picView->presentationFrame().y(), 0);
    EXPECT_TRUE(coverIsShown());

    platform::RunLoop::main().advance(0.35);  // 4.35 s: on its way
    double y = picView->presentationFrame().y();
    // Only the two ends are excluded, so the check holds whatever curve the slide follows.
    EXPECT_LT(y, 0);
    EXPECT_GT(y, -height);
    keepPng("startup-4.35s");

    platform::RunLoop::main().advance(0.35);  // 4.7 s: gone
    EXPECT_EQ(picView->presentationFrame().y(), -height);
    EXPECT_FALSE(platform::Animator::shared().isAnimating(*picView));
    EXPECT_TRUE(barIsShown());
    keepPng("startup-4.7s");

    // A long stretch of time would bring out any later timer that moved the picture back. The view
    // is not removed: it stays in the window, exactly one window height above the top edge.
    platform::RunLoop::main().advance(60);
    EXPECT_EQ(picView->presentationFrame().y(), -height);
    EXPECT_EQ(picView->frame(), platform::Rect(0, -height, 320, height));
    EXPECT_EQ(picView->superview(), window.get());
    EXPECT_TRUE(barIsShown());
}

TEST_F(StartupTest, BackgroundForegroundAndTerminationChangeNothing)
{
    launch();
    auto& app = Application::shared();
    // These are copies of the shared pointers, not references: a reference into the delegate would
    // follow a replacement and then be compared with itself.
    auto window = delegate_->window();
    auto nav = delegate_->mainViewNavigation();
    auto service = delegate_->mDownloadService();
    delegate_->applicationWillResignActive(app);
    delegate_->applicationDidEnterBackground(app);
    delegate_->applicationWillEnterForeground(app);
    delegate_->applicationDidBecomeActive(app);
    delegate_->applicationWillTerminate(app);
    EXPECT_EQ(delegate_->window(), window);
    EXPECT_EQ(delegate_->mainViewNavigation(), nav);
    EXPECT_EQ(delegate_->mDownloadService(), service);
    EXPECT_TRUE(window->isKeyWindow());
}

// Makes the screen directly, without launch(): creating it is enough to send the record. Weak
// pointers watch the record and its request, so the test itself keeps neither alive.
TEST_F(StartupTest, AMainScreenGoneBeforeTheAnswerHearsNothing)
{
    auto screen = platform::ViewController::create<MainViewController>("MainViewController");
    std::weak_ptr<PeloraReaderAccessInterface> record = screen->updateInterface();
    ASSERT_FALSE(record.expired());
    std::weak_ptr<platform::HttpRequest> request = record.lock()->request();
    ASSERT_FALSE(request.expired());
    // The screen is the record's only owner, so the record must go at once, even though its
    // request is still under way.
    screen.reset();
    EXPECT_TRUE(record.expired());
    // The request's end still comes, and reaches no one.
    EXPECT_TRUE(runUntil([&] { return request.expired(); }));
}

// AppDelegate::shared() gives null when the application's delegate is of another class, so a
// caller has to be ready for null even while a delegate is set.
TEST_F(StartupTest, TheSharedDelegateIsNoneForAnotherKindOfDelegate)
{
    class Other : public platform::ApplicationDelegate {
    public:
        bool applicationDidFinishLaunchingWithOptions(Application&, const platform::UserInfo&) override
        {
            return true;
        }
    };
    Application::shared().setDelegate(std::make_shared<Other>());
    EXPECT_FALSE(AppDelegate::shared());
}

}  // namespace
