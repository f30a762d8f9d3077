/*
 * Drives the app for the journey tests: launches it through its delegate, turns taps and drags
 * into synthetic input on its window, and reads results back from the screen and the store. A test
 * calls start or startAndWait before anything that touches or looks at the window, because the
 * delegate and the input object are made there. Touches aimed at a view or a text go through
 * touchable, while touches at a bare point are sent unchecked. Larger steps such as goToPage,
 * openCoverDetail and downloadAndWait are built from those touches and from polling with waitFor.
 */
#include "tests/journeys/JourneyTest.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "store/DataRoot.h"
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "service/InterfaceCache.h"
#include "store/MagezineDao.h"
#include "storefront/CustomButton.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "tests/support/AppDriving.h"


namespace journey {

using platform::Point;
using platform::View;

namespace {

// The launch picture waits 2 s + 2 s and slides for 0.7 s.
constexpr double kLaunchPictureGone = 4.8;

}  // namespace

void JourneyTest::SetUp()
{
    AppTest::SetUp();
    // The running test's name leads the file name of each picture shot keeps.
    journey_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The response cache lives for the process; this journey's replies go in its own home.
    InterfaceCache::sharedCache()->setStoragePath(
        platform::files::join(platform::Sandbox::cachesDirectory(), InterfaceCache::folderName));
}

// Alerts still showing are closed through their cancel button without animation, and queued work
// is drained, both before the base class tears down what they may still use.
void JourneyTest::TearDown()
{
    for (auto& alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    // Work handed to the global queue (unpacking, clearing the cache) ends before the sandbox goes.
    platform::waitForGlobalQueue();
    AppTest::TearDown();
}

void JourneyTest::start()
{
    delegate_ = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(delegate_);
    ASSERT_TRUE(delegate_->applicationDidFinishLaunchingWithOptions(platform::Application::shared(), {}));
    // The input is bound to the delegate's window, so it can be made only once launching has
    // succeeded.
    input_ = std::make_unique<platform::SyntheticInput>(*delegate_->window());
    settle();
}

void JourneyTest::startAndWait()
{
    start();
    waitForLaunchPictureToGo();
}

void JourneyTest::waitForLaunchPictureToGo()
{
    advance(kLaunchPictureGone);
    settle();
}

void JourneyTest::waitForPictures(double seconds)
{
    // The result is dropped on purpose of the helper: pictures still loading after the given
    // seconds do not fail the test, they only end the wait.
    waitFor([&] { return !appdriving::picturesLoading(window()); }, seconds);
    advance(0.05);
}

void JourneyTest::shot(const std::string& what)
{
    waitForPictures();
    render();
    // Counts from one and pads to two digits, so the first picture is 01, the ninth 09 and the
    // tenth 10, which keeps them in order by name.
    std::string number = std::to_string(++shots_);
    if (number.size() < 2)
        number.insert(0, 1, '0');
    keepPng(journey_ + "-" + number + "-" + what);
}

// Judges only the view's middle point: it must be visible, in the app's window and inside its
// bounds, and then the hit test decides whether something else takes the finger.
bool JourneyTest::touchable(const View& view) const
{
    if (!platform::views::isVisible(view) || view.window() != delegate_->window().get())
        return false;
    Point middle = platform::SyntheticInput::centreOf(view);
    if (!window().bounds().contains(middle))
        return false;
    // What a finger there lands on: the view, a part of it, or (for a label
    // in a row) the row holding it.
    View* hit = window().hitTest(middle, nullptr);
    if (!hit)
        return false;
    if (hit == &view || hit->isDescendantOf(&view) || view.isDescendantOf(hit))
        return true;
    // Text that takes no touches lets the finger through to what lies under
    // it (a tile's name over the tile's button); anything drawn over it covers it.
    return !takesTouches(view) && drawnBefore(*hit, view);
}

// One ancestor with interaction switched off is enough to make the whole branch deaf to touches,
// so the walk goes up to the root.
bool JourneyTest::takesTouches(const View& view)
{
    for (const View* v = &view; v; v = v->superview())
        if (!v->isUserInteractionEnabled())
            return false;
    return true;
}

// The search serves only as a walk over the tree: its predicate returns false throughout and just
// notes which of the two views comes first. Unless both are met the answer is false, which also
// covers a and b being the same view.
bool JourneyTest::drawnBefore(const View& a, const View& b) const
{
    // Depth first in subview order is the order views are drawn in.
    int found = 0;
    bool aFirst = false;
    platform::views::all(window(), [&](View& v) {
        if (&v == &a || &v == &b) {
            if (found++ == 0)
                aFirst = &v == &a;
        }
        return false;
    });
    return found == 2 && aFirst;
}

platform::View* JourneyTest::visibleText(const std::string& text) const
{
    // Lists make their rows as they lay out.
    window().layoutTree();
    // Several views may show the same text; hidden or covered ones are passed over and the first
    // touchable one wins.
    for (View* view : platform::views::allWithText(window(), text))
        if (touchable(*view))
            return view;
    return nullptr;
}

void JourneyTest::touch(const View& view)
{
    // A failed assertion returns from this helper only, so the calling test carries on without the
    // tap having been made.
    ASSERT_TRUE(touchable(view)) << "a reader cannot touch this view: hidden, off the screen or covered";
    tapView(view);
}

void JourneyTest::touch(Point point) { tap(point.x, point.y); }

void JourneyTest::touchText(const std::string& text)
{
    View* view = visibleText(text);
    ASSERT_TRUE(view) << "nothing a reader can touch shows \"" << text << "\"";
    tapView(*view);
}

void JourneyTest::back() { touch(kBackButton); }

void JourneyTest::swipe(Point from, Point to, double duration)
{
    input().drag(from, to, duration, 8);
    advance(1.0);
}

// Each drag starts 20 points above the list's bottom edge and moves up half its height: in a list
// 400 high, from 380 to 180. The condition is tested before each drag and once more at the end, so
// success on the last drag still counts.
bool JourneyTest::scrollUntil(const View& list, const std::function<bool()>& done, int most)
{
    for (int i = 0; i < most && !done(); ++i) {
        Point bottom = list.convertPointToView({list.bounds().width() / 2, list.bounds().height() - 20}, nullptr);
        input().drag(bottom, {bottom.x, bottom.y - list.bounds().height() / 2}, 0.15, 6);
        advance(1.5);
        settle();
    }
    return done();
}

void JourneyTest::openMoreMenuRow(const std::string& row)
{
    touch(kMoreButton);
    touchText(row);
    advance(0.5);
}

std::shared_ptr<MainViewController> JourneyTest::mainScreen() const
{
    return std::dynamic_pointer_cast<MainViewController>(navigation().viewControllers().front());
}

int JourneyTest::currentPage() const
{
    auto& pager = *mainScreen()->DetailScrollView();
    return MainViewController::pageFromOffset(pager.contentOffset().x, pager.frame().width());
}

void JourneyTest::goToPage(int page)
{
    auto& strip = *mainScreen()->topScrolllView();
    // Going from page 0 to page 3 touches tabs 1, 2 and 3 in turn. The guard ends the loop if
    // touches stop changing the page, and the assertion below then reports it.
    for (int guard = 0; guard < MainViewController::PageCount && currentPage() != page; ++guard) {
        int next = currentPage() + (page > currentPage() ? 1 : -1);
        auto* tab = strip.viewWithTag(MainViewController::FirstTabTag + next);
        ASSERT_TRUE(tab);
        touch(*tab);
    }
    ASSERT_EQ(currentPage(), page);
}

void JourneyTest::popToMainScreen()
{
    while (navigation().viewControllers().size() > 1) {
        size_t before = navigation().viewControllers().size();
        back();
        // Without this check a back button that does nothing would keep the loop running forever.
        ASSERT_LT(navigation().viewControllers().size(), before) << "the back button did not go back";
    }
}

std::shared_ptr<MagazineSelectionView> JourneyTest::home() const
{
    return std::dynamic_pointer_cast<MagazineSelectionView>(mainScreen()->page(MainViewController::HomePage));
}

// Failures are recorded with EXPECT and ADD_FAILURE because ASSERT cannot be used in a function
// that returns a value. The caller must check for null; a detail whose model did not arrive in
// time is still returned, with the failure noted.
std::shared_ptr<MagezineDetailViewController> JourneyTest::openCoverDetail(size_t index)
{
    EXPECT_TRUE(waitFor([&] { return home()->arrayRecommender().size() > index; }));
    auto covers = platform::views::all(*home(), [](View& v) { return dynamic_cast<MagazineCoverView*>(&v) != nullptr; });
    if (covers.size() <= index) {
        ADD_FAILURE() << "the home page has no cover " << index;
        return nullptr;
    }
    touch(*covers[index]);
    auto detail = top<MagezineDetailViewController>();
    EXPECT_TRUE(detail) << "the cover opened no detail";
    if (detail && !waitFor([&] { return detail->magezineDeatilModel() != nullptr; }))
        ADD_FAILURE() << "the detail did not come";
    return detail;
}

void JourneyTest::downloadAndWait(const MagezineDetailViewController& detail)
{
    const unsigned sid = detail.magId();
    touch(*detail.downReadButton());
    // Both the state and the full percentage must be in the store before the issue counts as
    // arrived.
    ASSERT_TRUE(waitFor([&] { return downloadState(sid) == MagezineSaveModel::Downloaded && downloadPercent(sid) == 1.0; }, 30))
        << "the issue did not arrive";
    settle(0.1);
}

// Asks the store anew on each call, which lets the waits poll the state and percentage as they
// change.
std::shared_ptr<MagezineSaveModel> JourneyTest::shelfRow(unsigned sid) const
{
    return MagezineDao().getTheMagezineWithSid(sid);
}

uint32_t JourneyTest::downloadState(unsigned sid) const
{
    auto row = shelfRow(sid);
    // An issue without a row reads as not on the shelf, and its percentage as 0, so both can be
    // polled before a download has begun.
    return row ? row->downloadState : MagezineSaveModel::NotOnShelf;
}

double JourneyTest::downloadPercent(unsigned sid) const
{
    auto row = shelfRow(sid);
    return row ? row->downloadPercent : 0;
}

std::string JourneyTest::packageBytes(unsigned sid)
{
    auto bytes = server_->server().packageBytes(static_cast<int>(sid));
    // A package the server does not have comes back as an empty string.
    return bytes ? *bytes : std::string();
}

std::string JourneyTest::packageFile(unsigned sid) const
{
    return DataRoot::path("/Application/" + std::to_string(sid) + ".zip");
}

}  // namespace journey
