#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/web/WebView.h"

#include <memory>

// The article view's web view: a header above the page (the article's
// title, set with setHeaderView) that scrolls with the text and keeps its
// place when the text is moved sideways. It is its scroll view's delegate
// and passes every scroll event on to its own scroll delegate.
class TWebView : public platform::WebView, public platform::ScrollViewDelegate {
public:
    void initWithFrame(const platform::Rect& frame) override;

    // Told of the scroll view's events after the web view has seen them.
    void setScrollDelegate(std::weak_ptr<platform::ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }

    // The content is never narrower than the view, and the header follows
    // the sideways offset within the content.
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(platform::ScrollView& scrollView, platform::Point velocity,
        platform::Point& targetContentOffset) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) override;

private:
    std::weak_ptr<platform::ScrollViewDelegate> scrollDelegate_;
};
