/*
 * Hosts the recommendations and the title list side by side in a sideways pager, with a strip of
 * tabs above. viewDidLoad loads both pages and starts their requests. From then on a tab tap, or
 * either scroll view coming to rest, picks a page number; the other scroll view is moved to match
 * and the tab is marked. Choices made inside the pages come back through their delegates and push
 * the next screen.
 */
#include "storefront/SubCategoryViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "storefront/MagazineDetailListViewController.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/TabStrip.h"

#include <algorithm>
#include <cmath>

// Only stores its arguments; the pages are loaded in viewDidLoad, where the outlets are needed.
SubCategoryViewController::SubCategoryViewController(uint32_t categoryId, const std::string& headTitle)
    : categoryId_(categoryId), headTitle_(headTitle)
{
}

SubCategoryViewController::~SubCategoryViewController()
{
    // The recommendations' carousel stops with the screen, whoever still holds the page.
    if (subCategoryView_) {
        // Final for that page, and done before the delegate is cleared, so a page held elsewhere
        // neither moves on nor reports here.
        subCategoryView_->stopAutoAdvance();
        subCategoryView_->setDelegate({});
    }
    if (subCategoryListView_)
        subCategoryListView_->setListDelegate({});
}

void SubCategoryViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("topScrollView", topScrollView_);
    c.outlet("DetailScrollView", DetailScrollView_);
    c.action("doClicked", &SubCategoryViewController::doClicked);
}

// The page nearest to an offset, with step as the distance between pages, kept within the pages
// there are.
int SubCategoryViewController::pageAt(double offset, double step)
{
    // A width of 0 would divide by zero below; written this way, the test catches a NaN too.
    if (!(step > 0))
        return 0;
    // Changes over at the half: with a step of 320, offset 150 gives floor(-0.03) + 1 = 0, while
    // 160 gives floor(0) + 1 = 1.
    int page = static_cast<int>(std::floor((offset - step / 2) / step)) + 1;
    return std::clamp(page, 0, PageCount - 1);
}

void SubCategoryViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setDetailViewNavigationBar(headTitle_);
    const double w = view()->bounds().width();
    if (DetailScrollView_) {
        DetailScrollView_->setContentSize({PageCount * w, 0});
        // cameToRest tells the two scroll views apart by these tags alone.
        DetailScrollView_->setTag(PagerTag);
    }
    if (topScrollView_) {
        topScrollView_->setContentSize({stripContentWidth(w), 0});
        topScrollView_->setTag(StripTag);
    }
    // The pages live inside the pager, so without it neither is loaded or asked for data.
    if (!DetailScrollView_)
        return;

    subCategoryView_ = platform::InterfaceFile::loadFirst<SubCategoryView>(
        SubCategoryView::InterfaceName, this, "page \"SubCategoryView\": its first object is not the page");
    // The list takes the height of the recommendations page, or the pager's own if that page did
    // not load.
    double pageHeight = DetailScrollView_->bounds().height();
    if (subCategoryView_) {
        platform::Rect own = subCategoryView_->frame();
        subCategoryView_->setFrame({0, 0, own.width(), own.height()});
        pageHeight = own.height();
        subCategoryView_->setCategoryID(categoryId_);
        subCategoryView_->setDelegate(weakAs<SubCategoryViewDelegate>());
        DetailScrollView_->addSubview(subCategoryView_);
    }

    subCategoryListView_ = platform::InterfaceFile::loadFirst<SubCategoryListView>(
        SubCategoryListView::InterfaceName, this, "page \"SubCategoryListView\": its first object is not the page");
    if (subCategoryListView_) {
        // The frame is set before the category, because the list compares its rows with its height
        // to decide whether to ask for another page at once.
        subCategoryListView_->setFrame({kTitleListX, 0, subCategoryListView_->frame().width(), pageHeight});
        subCategoryListView_->setListDelegate(weakAs<SubCategoryListViewDelegate>());
        subCategoryListView_->setCategoryID(categoryId_);
        DetailScrollView_->addSubview(subCategoryListView_);
    }
}

// --- Tabs and pages -------------------------------------------------------------------

void SubCategoryViewController::selectTab(int page)
{
    if (topScrollView_)
        highlightTab(*topScrollView_, page, PageCount, FirstTabTag, FirstMarkTag);
}

void SubCategoryViewController::doClicked(platform::Button& sender)
{
    // Tab tags run on from FirstTabTag, so the page is the difference; a button with another tag
    // is ignored.
    int t = sender.tag();
    if (t < FirstTabTag || t >= FirstTabTag + PageCount)
        return;
    int page = t - FirstTabTag;
    double w = view()->bounds().width();
    if (DetailScrollView_)
        DetailScrollView_->setContentOffset({w * page, 0}, true);
    if (topScrollView_)
        topScrollView_->setContentOffset({stripStep(w) * page, 0}, true);
    selectTab(page);
}

// Brings the other scroll view and the tabs into line with the one that stopped. With pages 320
// wide, a pager resting at 330 gives page 1. The strip is measured by its own, different step.
void SubCategoryViewController::cameToRest(platform::ScrollView& scrollView)
{
    double w = view()->bounds().width();
    int page = 0;
    if (scrollView.tag() == PagerTag) {
        page = pageAt(scrollView.contentOffset().x, scrollView.frame().width());
        if (topScrollView_)
            topScrollView_->setContentOffset({stripStep(w) * page, 0}, true);
    } else if (scrollView.tag() == StripTag) {
        page = pageAt(scrollView.contentOffset().x, stripStep(scrollView.frame().width()));
        if (DetailScrollView_)
            DetailScrollView_->setContentOffset({w * page, 0}, true);
        // The strip settles on its tab too, not between two.
        scrollView.setContentOffset({stripStep(w) * page, 0}, true);
    } else {
        // Any other scroll view leaves the tabs alone.
        return;
    }
    selectTab(page);
}

void SubCategoryViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    cameToRest(scrollView);
}

void SubCategoryViewController::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate)
{
    // A drag let go at rest does not decelerate, and would leave the other behind.
    if (!willDecelerate)
        cameToRest(scrollView);
}

// --- Pushes ---------------------------------------------------------------------------

void SubCategoryViewController::changViewControllerToMagazineDetailListViewControllerWithMagID(
    uint32_t magID, const std::string& magName)
{
    // Here magID is the scategoryId of the chosen title, and magName is empty if the title has no
    // name.
    pushScreen(platform::ViewController::create<MagazineDetailListViewController>(
        "MagazineDetailListViewController", magID, magName));
}

void SubCategoryViewController::changeViewControllerWithMagID(uint32_t magID)
{
    // Here magID is an issue id, read from a slide, a featured block or the advertisement.
    pushScreen(platform::ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", magID));
}
