#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
class PageControl;
class TapGestureRecognizer;
}  // namespace platform

class CycleScrollView;

// Where a carousel's pages come from.
//
// Each time the carousel (re)loads it asks pageAtIndex for the previous, the
// current and the next page, in exactly this order, and wants a new view
// every time (the old ones are dropped). A datasource that sets the
// carousel's titleLabel to the caption of page i - 1 (of the last page when
// i is 0) while it is asked for page i thus leaves the current page's
// caption on the strip. With one page all three are page 0; with two,
// previous and next are the same index, asked for twice.
class CycleScrollViewDatasource {
public:
    virtual ~CycleScrollViewDatasource() = default;
    virtual int numberOfPages() = 0;
    // A new view for page `index`, framed for the first of the three slots
    // (the carousel moves it right into its own slot).
    virtual std::shared_ptr<platform::View> pageAtIndex(int index) = 0;
};

// What a carousel tells about taps.
class CycleScrollViewDelegate {
public:
    virtual ~CycleScrollViewDelegate() = default;
    // A tap anywhere on the page area; `index` is the current page.
    virtual void didClickPage(CycleScrollView& /*csView*/, int /*index*/) {}
};

// The endless horizontal slide carousel. A paging scroll view holds only
// three page views (previous, current, next) and re-centres on the middle
// one after every page change, so the user can page for ever both ways. A
// translucent strip over the bottom edge shows the caption (titleLabel, set
// by the datasource) and the page dots.
//
//   auto carousel = platform::View::create<CycleScrollView>({3, 0, 308, 132});
//   carousel->setDelegate(page);
//   carousel->setDataource(page);       // loads the pages at once
//
// The carousel has no timer: a page that advances it on its own scrolls
// scrollView(), animated, by its frame width, and the page change follows.
// Datasource and delegate are not kept alive.
class CycleScrollView : public platform::View, public platform::ScrollViewDelegate {
public:
    static constexpr double kStripHeight = 30;
    static constexpr double kStripAlpha = 0.3;
    static constexpr double kCaptionX = 5;
    static constexpr double kCaptionWidth = 200;
    static constexpr double kCaptionFontSize = 14;
    static constexpr double kDotsWidth = 80;

    ~CycleScrollView() override;
    // Builds the scroll view, the strip, the caption and the dots; no page
    // is loaded until a datasource is set.
    void initWithFrame(const platform::Rect& frame) override;

    std::shared_ptr<CycleScrollViewDatasource> datasource() const { return datasource_.lock(); }
    // Stores the datasource and, when there is one, reloads at once.
    void setDataource(std::weak_ptr<CycleScrollViewDatasource> datasource);
    std::shared_ptr<CycleScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CycleScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks the number of pages; with none nothing else changes.
    void reloadData();
    // Rebuilds the three page views around the current page and shows the middle one.
    void loadData();
    // Refills curViews() with the previous, the given and the next page.
    void getDisplayImagesWithCurpage(int page);
    // Wraps a page index: -1 or less is the last page, the page count or more is 0.
    int validPageValue(int value) const;
    // A tap on any of the three views reports the current page.
    void handleTap(platform::TapGestureRecognizer& recognizer);

    int currentPage() const { return curPage_; }
    void setCurrentPage(int page) { curPage_ = page; }
    int totalPages() const { return totalPages_; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
    const std::vector<std::shared_ptr<platform::View>>& curViews() const { return curViews_; }

    // The inner scroll view's delegate.
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) override;

private:
    int totalPages_ = 0;
    int curPage_ = 0;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::PageControl> pageControl_;
    std::weak_ptr<CycleScrollViewDatasource> datasource_;
    std::weak_ptr<CycleScrollViewDelegate> delegate_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::View> backgroundView_;
    std::vector<std::shared_ptr<platform::View>> curViews_;
};
