/*
 * Runs the root screen: it builds the pages side by side in a pager, keeps the tab strip in step
 * with them, pushes the search and category screens, and offers an update. A tapped tab moves both
 * pager and strip in doClicked(), while a swipe reaches pageShown() through the scroll callbacks
 * and moves just the strip; both end in selectTab(). The update path runs from the access
 * interface's answer through an alert to the URL opener, with the link kept in updateUrl_ in
 * between.
 */
#include "storefront/MainViewController.h"

#include "app/AppDelegate.h"
#include "platform/core/Device.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "service/DeviceUtil.h"
#include "storefront/OutsideLink.h"
#include "storefront/SearchViewController.h"
#include "storefront/SubCategoryViewController.h"
#include "storefront/TabStrip.h"

#include <cmath>
#include <cstdio>

namespace {

using platform::Rect;

// The bar and the status bar above the screen's view.
constexpr double kBarsHeight = 64;

// The order the pages are made in: categories, favourites, home, bookshelf, apps.
constexpr int kMakingOrder[MainViewController::PageCount] = {1, 4, 2, 3, 0};

// Lets a page's delegate outlet take `target`, as an interface file would.
void connectOutlet(platform::Responder& object, const std::string& name, const std::shared_ptr<platform::Responder>& target)
{
    // The object lists its own outlets into a temporary table, which is then searched by name. An
    // unknown outlet, or one that does not accept the target's type, is left unbound without a
    // message.
    platform::InterfaceConnections connections(object);
    object.connectInterface(connections);
    const auto* outlet = connections.findOutlet(name);
    platform::InterfaceObject value{target, nullptr};
    if (outlet && outlet->accepts(value))
        outlet->bind(value);
}

}  // namespace

// The position in this table is the page index used everywhere else: HomePage, kMakingOrder, the
// tab tags and the bookshelf case in pageFrame() all depend on it, so reordering the entries means
// changing those too.
const MainViewController::Page MainViewController::Pages[PageCount] = {
    {"ApplicationView", true, nullptr},
    {"MainCategoryView", false, "CellViewdelegate"},
    {"MagazineSelectionView", true, nullptr},
    {"MyBookShelfView", true, nullptr},
    {"MyFavouriteBookView", false, nullptr},
};

MainViewController::~MainViewController()
{
    // The record may still be on its way: no answer may reach a screen that is gone.
    if (updateInterface_)
        updateInterface_->setDelegate({});
    updateInterface_.reset();
}

void MainViewController::initWithNibName(const std::string& nibName)
{
    ViewController::initWithNibName(nibName);
    updateInterface_ = std::make_shared<PeloraReaderAccessInterface>(
        Product, ChildVersion, Channel, VersionCode, DeviceUtil::getMacAddress());
    // The interface is kept by this screen and gets only a weak link back, so that the two do not
    // own each other.
    updateInterface_->setDelegate(weakAs<PeloraReaderAccessInterfaceDelegate>());
}

void MainViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("DetailScrollView", DetailScrollView_);
    c.outlet("topScrolllView", topScrolllView_);
    c.action("doClicked", &MainViewController::doClicked);
}

// --- Geometry -----------------------------------------------------------------------

int MainViewController::pageFromOffset(double offset, double pageWidth)
{
    return platform::ScrollView::nearestPage(offset, pageWidth);
}

Rect MainViewController::pageFrame(int index, double w, double screenHeight, double stripHeight)
{
    // The bookshelf keeps its own height on every screen.
    double h = index == 3 ? BookShelfHeight : screenHeight - kBarsHeight - stripHeight;
    // The index sets the place: at a width of 320 the bookshelf, index 3, starts at x = 960. On a
    // screen 480 high with a strip of 40, the other pages are 480 - 64 - 40 = 376 high.
    return {index * w, 0, w, h};
}

std::shared_ptr<platform::View> MainViewController::page(int index) const
{
    // Gives null for an index out of range, and for a valid one as long as viewDidLoad() has not
    // made the page.
    return index >= 0 && index < PageCount ? pages_[index] : nullptr;
}

// --- Loading ------------------------------------------------------------------------

void MainViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    const double w = view()->frame().width();
    const double stripHeight = topScrolllView_ ? topScrolllView_->frame().height() : 0;

    if (DetailScrollView_)
        DetailScrollView_->setContentSize({PageCount * w, 0});
    if (topScrolllView_) {
        // At a width of 320 the content is 576 + 320 = 896 wide. The last tab puts the strip at 4
        // * 128 = 512, where it needs 832, so the content is wide enough for each tab's offset.
        topScrolllView_->setContentSize({stripContentWidth(w), stripHeight});
        // With scrolling by hand off, the strip moves only when this code sets its offset, which
        // keeps it matched to the pager.
        topScrolllView_->setScrollEnabled(false);
    }
    // The home page and its tab are current; the tabs' first look is the interface file's.
    if (DetailScrollView_)
        DetailScrollView_->setContentOffset({HomePage * w, 0}, false);
    // The start offset equals the home tab's own: at a width of 320, 64 * 4 = 256, the same as
    // tabWidth() times HomePage, 128 * 2.
    if (topScrolllView_)
        topScrolllView_->setContentOffset({stripStartOffset(w), 0}, false);

    const double screenHeight = platform::Screen::main().height();
    for (int index : kMakingOrder) {
        // Each page is stored and placed by its index, so the making order does not affect where
        // it appears. makePage() falls back to a plain view, so no slot stays empty.
        pages_[index] = makePage(Pages[index], pageFrame(index, w, screenHeight, stripHeight));
        if (DetailScrollView_)
            DetailScrollView_->addSubview(pages_[index]);
    }

    setMainViewNavigationBar();
}

std::shared_ptr<platform::View> MainViewController::makePage(const Page& page, const Rect& frame)
{
    using namespace platform;
    std::shared_ptr<View> made;
    // The file is looked for first, so an absent one falls through quietly to the plain view,
    // while one that exists but cannot be used is reported on stderr.
    if (page.fromInterfaceFile && InterfaceFile::pathFor(page.className)) {
        auto loaded = InterfaceFile::load(page.className, this);
        made = loaded.first<View>();
        if (made) {
            made->setFrame(frame);
        } else {
            // A damaged page leaves a plain one in its place; the rest of the screen works.
            std::string why = loaded ? "its first object is not a view" : loaded.error();
            std::fprintf(stderr, "page \"%s\": %s\n", page.className, why.c_str());
        }
    } else if (!page.fromInterfaceFile && InterfaceClasses::contains(page.className)) {
        // The cast gives null if the registered class is not a view, which also ends in the plain
        // view.
        made = std::dynamic_pointer_cast<View>(InterfaceClasses::make(page.className));
        if (made)
            made->initWithFrame(frame);
    }
    if (!made)
        return View::create<View>(frame);
    if (page.delegateOutlet)
        connectOutlet(*made, page.delegateOutlet, shared_from_this());
    return made;
}

// --- Tabs and pages -----------------------------------------------------------------

void MainViewController::selectTab(int selected)
{
    if (topScrolllView_)
        highlightTab(*topScrolllView_, selected, PageCount, FirstTabTag, FirstIndicatorTag);
}

void MainViewController::doClicked(platform::Button& sender)
{
    // Tags 1 to 5 become indexes 0 to 4, so tag 3 is the home page; a sender with any other tag is
    // ignored.
    int t = sender.tag();
    if (t < FirstTabTag || t >= FirstTabTag + PageCount)
        return;
    int index = t - FirstTabTag;
    double w = view()->frame().width();
    if (DetailScrollView_)
        DetailScrollView_->setContentOffset({w * index, 0}, true);
    if (topScrolllView_)
        topScrolllView_->setContentOffset({tabWidth(w) * index, 0}, true);
    // The tab is marked at once, without waiting for the animated pager to arrive.
    selectTab(index);
}

void MainViewController::pageShown(platform::ScrollView& pager)
{
    double w = pager.frame().width();
    // A pager pulled past either end could give an index outside the pages, hence the clamp. At a
    // width of 320, an offset of 480 is half-way between pages 1 and 2 and counts as 2.
    int shown = std::clamp(pageFromOffset(pager.contentOffset().x, w), 0, PageCount - 1);
    if (topScrolllView_)
        topScrolllView_->setContentOffset({shown * tabWidth(view()->frame().width()), 0}, true);
    selectTab(shown);
}

void MainViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    // The tag check keeps any other scroll view that reports here from being read as the pager.
    if (scrollView.tag() == PagerTag)
        pageShown(scrollView);
}

void MainViewController::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate)
{
    // A drag let go at rest does not decelerate, and would leave the tabs behind.
    if (!willDecelerate && scrollView.tag() == PagerTag)
        pageShown(scrollView);
}

// --- Pushes -------------------------------------------------------------------------

void MainViewController::searchBtnAction(platform::Button&)
{
    auto app = AppDelegate::shared();
    auto navigation = app ? app->mainViewNavigation() : nullptr;
    if (navigation)
        navigation->pushViewController(
            platform::ViewController::create<SearchViewController>("SearchViewController"), true);
}

void MainViewController::changeViewController(const MainCategoryModel& model)
{
    // The category is pushed on the controller holding this screen; without one the tap does
    // nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(platform::ViewController::create<SubCategoryViewController>(
                                           "SubCategoryViewController", model.mcategoryid, model.mname.value_or("")),
            true);
}

// --- The update offer ---------------------------------------------------------------

bool MainViewController::isOpenableUpdateLink(const std::string& url) { return isOpenableWebLink(url); }

void MainViewController::PeloraReaderProductUpdateConnectDidFinished(
    const std::string&, const std::optional<std::string>& updateurl)
{
    if (!updateurl)
        return;
    // The link is kept before it is checked, so updateUrl_ may hold one that cannot be opened, and
    // a later answer can replace it while the alert is up.
    updateUrl_ = updateurl;
    // One offer per run, and only of a link that can be opened.
    if (updateOffered_ || !isOpenableUpdateLink(*updateurl))
        return;
    // Set only once an offer is really made, so an answer with an unusable link does not use up
    // the single offer.
    updateOffered_ = true;
    auto alert = platform::AlertView::withTitle(UpdateTitle, UpdateMessage, weakAs<platform::AlertViewDelegate>(),
        UpdateCancel, {UpdateConfirm});
    alert->show();
}

void MainViewController::PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>&) {}

void MainViewController::alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex)
{
    // The cancel title is passed apart from the others, and index 1 is taken as the confirm
    // button. The link is checked again because it may have changed since the offer.
    if (buttonIndex == 1 && updateUrl_ && isOpenableUpdateLink(*updateUrl_))
        platform::UrlOpener::open(*updateUrl_);
}
