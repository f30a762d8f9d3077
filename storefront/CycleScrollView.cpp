#include "storefront/CycleScrollView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TapGestureRecognizer.h"

using platform::Color;
using platform::Rect;
using platform::View;

namespace {
// The three page views in use: previous, current, next.
constexpr int kSlots = 3;
}  // namespace

CycleScrollView::~CycleScrollView()
{
    // Cleared without reloading.
    datasource_.reset();
}

void CycleScrollView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    double w = frame.width();
    double h = bounds().height();

    scrollView_ = View::create<platform::ScrollView>(bounds());
    scrollView_->setContentSize({kSlots * w, h});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setDelegate(weakAs<CycleScrollView>());
    addSubview(scrollView_);

    backgroundView_ = View::create<View>({0, h - kStripHeight, w, kStripHeight});
    backgroundView_->setBackgroundColor(Color::white(0, kStripAlpha));

    titleLabel_ = View::create<platform::Label>({kCaptionX, 0, kCaptionWidth, kStripHeight});
    titleLabel_->setBackgroundColor(Color::clearColor());
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setFont(platform::Font::systemFont(kCaptionFontSize));
    titleLabel_->setLineBreakMode(platform::LineBreakMode::Clip);
    backgroundView_->addSubview(titleLabel_);

    pageControl_ = View::create<platform::PageControl>({w - kDotsWidth, 0, kDotsWidth, kStripHeight});
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->setPageIndicatorTintColor(Color::whiteColor());
    pageControl_->setCurrentPageIndicatorTintColor(Color::redColor());
    backgroundView_->addSubview(pageControl_);

    // Added last: the strip lies over the pages.
    addSubview(backgroundView_);
    curPage_ = 0;
}

void CycleScrollView::setDataource(std::weak_ptr<CycleScrollViewDatasource> datasource)
{
    datasource_ = std::move(datasource);
    if (!datasource_.expired())
        reloadData();
}

void CycleScrollView::reloadData()
{
    auto source = datasource();
    if (!source)
        return;
    totalPages_ = source->numberOfPages();
    if (totalPages_ <= 0) {
        totalPages_ = 0;
        return;
    }
    // A datasource that shrank must not be asked for a page it no longer has.
    if (curPage_ < 0 || curPage_ >= totalPages_)
        curPage_ = 0;
    pageControl_->setNumberOfPages(totalPages_);
    loadData();
}

void CycleScrollView::loadData()
{
    pageControl_->setCurrentPage(curPage_);

    auto old = scrollView_->subviews();
    for (const auto& view : old)
        view->removeFromSuperview();

    getDisplayImagesWithCurpage(curPage_);

    auto self = sharedAs<CycleScrollView>();
    for (size_t i = 0; i < curViews_.size(); ++i) {
        const auto& view = curViews_[i];
        view->setUserInteractionEnabled(true);
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget(self, &CycleScrollView::handleTap);
        view->addGestureRecognizer(tap);
        Rect frame = view->frame();
        view->setFrame(frame.offsetBy(static_cast<double>(i) * frame.width(), 0));
        scrollView_->addSubview(view);
    }

    scrollView_->setContentOffset({scrollView_->frame().width(), 0});
}

void CycleScrollView::getDisplayImagesWithCurpage(int page)
{
    curViews_.clear();
    auto source = datasource();
    if (!source || totalPages_ <= 0)
        return;
    int pages[kSlots] = {validPageValue(page - 1), page, validPageValue(page + 1)};
    for (int index : pages)
        if (auto view = source->pageAtIndex(index))
            curViews_.push_back(std::move(view));
}

int CycleScrollView::validPageValue(int value) const
{
    if (value <= -1)
        value = totalPages_ - 1;
    if (value >= totalPages_)
        value = 0;
    return value;
}

void CycleScrollView::handleTap(platform::TapGestureRecognizer&)
{
    // Views left from a datasource that has since no pages report nothing.
    if (totalPages_ <= 0)
        return;
    auto target = delegate();
    if (!target)
        return;
    // The delegate may drop the carousel while it is told.
    auto keep = sharedAs<CycleScrollView>();
    target->didClickPage(*this, curPage_);
}

void CycleScrollView::scrollViewDidScroll(platform::ScrollView& scrollView)
{
    // Without pages there is nothing to page to (and no page -1 to ask for).
    if (&scrollView != scrollView_.get() || totalPages_ <= 0)
        return;
    int x = static_cast<int>(scrollView.contentOffset().x);
    double w = frame().width();
    if (x >= 2 * w) {
        curPage_ = validPageValue(curPage_ + 1);
        loadData();
    }
    if (x <= 0) {
        curPage_ = validPageValue(curPage_ - 1);
        loadData();
    }
}

void CycleScrollView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    scrollView.setContentOffset({scrollView.frame().width(), 0}, true);
}

void CycleScrollView::scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView)
{
    // With pages, reaching a side page re-centres at once; without, an
    // advance would otherwise leave the content a page further each time.
    if (totalPages_ <= 0)
        scrollView.setContentOffset({scrollView.frame().width(), 0});
}
