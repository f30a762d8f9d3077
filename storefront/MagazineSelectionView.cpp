/*
 * Fills the home page from two independent catalogue calls, one for the slides and one for the
 * covers, which may answer in either order. Loading the page sends both and starts a delayed call
 * that renews itself, so the carousel begins to advance once its slides have arrived. The first
 * answer of each call is kept in its own array and builds its part of the page; the slide array
 * then serves the carousel's questions by index. Slide taps, cover taps and the two buttons all
 * end in one push onto the app's main navigation.
 */
#include "storefront/MagazineSelectionView.h"

#include "app/AppDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "storefront/MagazinePopularViewController.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/NewPubsViewController.h"
#include "storefront/WebViewController.h"

#include <algorithm>

using platform::Rect;
using platform::View;
using platform::ViewController;

namespace {
constexpr const char* kSlidePlaceholder = "slide_default.png";
// The frames the ranking and new-issues screens get before they are pushed,
// which loads their views.
constexpr Rect kPopularViewFrame{0, 0, 320, 100};
constexpr double kNewPubsViewHeight = 300;
}  // namespace

platform::Color MagazineSelectionView::borderColor() { return platform::Color::rgb255(199, 199, 199, 0.9); }

// The carousel and the requests are shared objects that may outlive the page, so each one created
// is detached from it here, and the pending auto-advance step is cancelled.
MagazineSelectionView::~MagazineSelectionView()
{
    platform::RunLoop::main().cancelPerformRequests(this);
    if (lunboScrollView_) {
        lunboScrollView_->setDataource({});
        lunboScrollView_->setDelegate({});
    }
    if (indexSlideInterface_)
        indexSlideInterface_->setDelegate({});
    if (recommenderInterface_)
        recommenderInterface_->setDelegate({});
    if (slideClickInterface_)
        slideClickInterface_->setDelegate({});
}

void MagazineSelectionView::awakeFromNib()
{
    ScrollView::awakeFromNib();
    recommenderInterface_ = std::make_shared<IndexRecommendsInterface>();
    // The delegate is set before the call goes out, so that no answer can come before there is
    // someone to receive it.
    recommenderInterface_->setDelegate(weakAs<IndexRecommendsInterfaceDelegate>());
    recommenderInterface_->getIndexRecommends();

    indexSlideInterface_ = std::make_shared<IndexSlideInterface>();
    indexSlideInterface_->setDelegate(weakAs<IndexSlideInterfaceDelegate>());
    indexSlideInterface_->getIndexSlidePicture();

    scheduleScrollTimer();
}

void MagazineSelectionView::connectInterface(platform::InterfaceConnections& connections)
{
    ScrollView::connectInterface(connections);
    connections.action("topBtnAction", &MagazineSelectionView::topBtnAction);
    connections.action("newPubsAction", &MagazineSelectionView::newPubsAction);
}

// --- Slides ------------------------------------------------------------------

void MagazineSelectionView::getIndexSlidePictureSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& slides)
{
    // The carousel pointer doubles as the mark that the slides are built; a later answer leaves
    // both the array and the views alone.
    if (lunboScrollView_)
        return;  // built once
    // Stored before the carousel gets its datasource, because numberOfPages and pageAtIndex read
    // this array.
    arraySlider_ = slides;
    double w = bounds().width();

    // On a page 320 wide the carousel is 320 - 12 = 308 wide, which matches the slide picture's
    // width, inside a container of 320 - 6 = 314.
    lunboScrollView_ = View::create<CycleScrollView>(Rect{kCarouselX, 0, w - kCarouselInsetWidth, kCarouselHeight});
    lunboScrollView_->setBackgroundColor(platform::Color::whiteColor());
    auto self = sharedAs<MagazineSelectionView>();
    lunboScrollView_->setDelegate(self);
    lunboScrollView_->setDataource(self);

    auto container = View::create<View>({kContainerX, kContainerY, w - kContainerInsetWidth, kContainerHeight});
    container->setBackgroundColor(platform::Color::whiteColor());
    container->layer().setBorderWidth(1);
    container->layer().setBorderColor(borderColor());
    container->addSubview(lunboScrollView_);
    addSubview(container);
}

void MagazineSelectionView::getIndexSlidePictureFailed(const std::optional<std::string>&) {}

int MagazineSelectionView::numberOfPages() { return static_cast<int>(arraySlider_.size()); }

std::shared_ptr<View> MagazineSelectionView::pageAtIndex(int index)
{
    auto page = View::create<platform::RemoteImageView>(kSlidePictureFrame, platform::Image::named(kSlidePlaceholder));
    int count = numberOfPages();
    // This also covers an empty list: with a count of 0 every index returns here, so the wrap to
    // count - 1 below cannot give -1.
    if (index < 0 || index >= count)
        return page;  // an empty page rather than a slide that is not there
    // The caption set is that of the slide before the one asked for, and index 0 wraps to the
    // last. With four slides and slide 0 current, the requests 3, 0, 1 set the captions of 2, 3
    // and 0, so 0 stays.
    page->setImageURL(arraySlider_[index]->imageString.value_or(""));
    // Asked for previous, current and next in turn, so the caption left is the current slide's.
    const auto& captioned = arraySlider_[index == 0 ? count - 1 : index - 1];
    if (lunboScrollView_)
        lunboScrollView_->titleLabel()->setText(captioned->intro.value_or(""));
    return page;
}

void MagazineSelectionView::didClickPage(CycleScrollView&, int index)
{
    if (index < 0 || index >= numberOfPages())
        return;
    // This copy of the pointer keeps the slide alive through the calls below.
    auto slide = arraySlider_[index];

    // The record goes out first, whatever becomes of it.
    if (slideClickInterface_)
        slideClickInterface_->setDelegate({});
    // Held in a member so that the request outlives this method. Only the latest click's request
    // reports to the page, as the previous one has just lost its delegate.
    slideClickInterface_ = std::make_shared<SlideClickInterface>();
    slideClickInterface_->setDelegate(weakAs<SlideClickInterfaceDelegate>());
    slideClickInterface_->commitSlideClickWithSlideId(static_cast<int32_t>(slide->slideId));

    if (slide->type == kSlideTypeMagazine)
        pushMagazineDetail(slide->sid);
    else
        push(ViewController::create<WebViewController>("WebViewController", slide->link.value_or("")));
}

// The page is passed as the target so that cancelPerformRequests(this) can find the pending call.
// The closure itself holds only a weak pointer and does nothing once the page is gone.
void MagazineSelectionView::scheduleScrollTimer()
{
    std::weak_ptr<MagazineSelectionView> weak = sharedAs<MagazineSelectionView>();
    platform::RunLoop::main().performAfter(kAutoAdvancePeriod, sharedAs<MagazineSelectionView>(), [weak] {
        if (auto self = weak.lock())
            self->scrollTimer();
    });
}

void MagazineSelectionView::scrollTimer()
{
    // Since this method is public it may run while a step is still pending. Cancelling first keeps
    // one chain of steps; otherwise each extra call would add another and the slides would advance
    // faster.
    platform::RunLoop::main().cancelPerformRequests(this);
    if (lunboScrollView_) {
        const auto& pages = lunboScrollView_->scrollView();
        // One page width to the right, animated. Until the slides are there the step moves nothing
        // and just schedules the next.
        pages->setContentOffset({pages->contentOffset().x + pages->frame().width(), 0}, true);
    }
    scheduleScrollTimer();
}

// --- Covers ------------------------------------------------------------------

void MagazineSelectionView::getIndexRecommendsSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& recommends)
{
    if (coversBuilt_)
        return;  // built once
    arrayRecommender_ = recommends;
    initPic();
}

void MagazineSelectionView::getIndexRecommendsFailed(const std::optional<std::string>&) {}

void MagazineSelectionView::initPic()
{
    // Set even when the list is empty, so an empty first answer also counts as built and later
    // ones are ignored.
    coversBuilt_ = true;
    double w = bounds().width();
    // The lower limit of the content height, 4 + 136 + 4 = 144, which stands when there are no
    // covers.
    double contentHeight = kSlideAreaBottom;
    auto self = sharedAs<MagazineSelectionView>();
    for (size_t i = 0; i < arrayRecommender_.size(); ++i) {
        auto cover = platform::InterfaceFile::loadFirst<MagazineCoverView>(
            kCoverInterface, this, "the cover file holds no cover view");
        // Stops at the first cover that fails to load; those already placed stay, and the content
        // size is still set for them.
        if (!cover)
            break;
        double cw = cover->frame().width();
        double ch = cover->frame().height();
        // The width left by three covers is split into four equal gaps. For covers 90 wide on a
        // page of 320 the gap is (320 - 270) / 4 = 12.5, and the columns start at 12.5, 115 and
        // 217.5.
        double gap = (w - kCoversPerRow * cw) / (kCoversPerRow + 1);
        int row = static_cast<int>(i) / kCoversPerRow;
        int column = static_cast<int>(i) % kCoversPerRow;
        // The same gap separates the rows. With covers 120 high and that gap of 12.5, entry 4
        // falls in row 1, column 1, at y = 75 + 120 + 132.5 = 327.5.
        Rect frame{column * cw + (column + 1) * gap, kGridTopMargin + ch + row * (ch + gap), cw, ch};
        cover->setFrame(frame);
        cover->setDelegate(self);
        cover->setModel(arrayRecommender_[i]);
        addSubview(cover);
        // The content ends one gap below the last row, so that every cover
        // can be reached and nothing empty follows.
        contentHeight = std::max(contentHeight, frame.maxY() + gap);
    }
    setContentSize({w, contentHeight});
}

void MagazineSelectionView::tapMagazineCover(uint32_t magId) { pushMagazineDetail(magId); }

// --- Buttons -----------------------------------------------------------------

void MagazineSelectionView::topBtnAction(platform::Button&)
{
    auto screen = ViewController::create<MagazinePopularViewController>("MagazinePopularViewController");
    // Asking for the view runs the screen's viewDidLoad now. The ranking table does not take its
    // size from this frame but from MagazinePopularViewController::tableFrame.
    screen->view()->setFrame(kPopularViewFrame);
    push(screen);
}

void MagazineSelectionView::newPubsAction(platform::Button&)
{
    auto screen = ViewController::create<NewPubsViewController>("NewPubsViewController");
    screen->view()->setFrame({0, 0, bounds().width(), kNewPubsViewHeight});
    push(screen);
}

// --- Pushing -----------------------------------------------------------------

void MagazineSelectionView::pushMagazineDetail(uint32_t magId)
{
    push(ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", magId));
}

void MagazineSelectionView::push(const std::shared_ptr<ViewController>& screen)
{
    auto app = AppDelegate::shared();
    // Without an app or its main navigation the screen is dropped and the tap has no visible
    // effect.
    if (!app || !app->mainViewNavigation())
        return;
    app->mainViewNavigation()->pushViewController(screen, true);
}
