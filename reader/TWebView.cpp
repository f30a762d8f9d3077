/*
 * Sits between the scroll view and an outside delegate: each event arrives here first, and only
 * scrolling does work of its own before it is passed on. The outside delegate is held weakly and
 * locked for each call, so events are dropped quietly once it is gone.
 */
#include "reader/TWebView.h"

#include <algorithm>
#include <cmath>

void TWebView::initWithFrame(const platform::Rect& frame)
{
    WebView::initWithFrame(frame);
    scrollView()->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(sharedAs<TWebView>()));
}

void TWebView::scrollViewDidScroll(platform::ScrollView& scrollView)
{
    // Rounding down keeps a fractional view from counting as wider than its content: 320.5 becomes
    // 320, so content 320 wide is left alone.
    double width = std::floor(bounds().size.width);
    platform::Size content = scrollView.contentSize();
    if (content.width < width) {
        content.width = width;
        scrollView.setContentSize(content);
    }
    if (const auto& header = headerView()) {
        platform::Rect frame = header->frame();
        // Content 500 wide in a view of 320 gives 180: an offset of -20 puts the header at 0, one
        // of 200 at 180. The limit may not fall below 0, as std::clamp needs ordered bounds.
        double farthest = std::max(0.0, content.width - width);
        frame.origin.x = std::clamp(scrollView.contentOffset().x, 0.0, farthest);
        header->setFrame(frame);
    }
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewDidScroll(scrollView);
}

void TWebView::scrollViewWillBeginDragging(platform::ScrollView& scrollView)
{
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewWillBeginDragging(scrollView);
}

void TWebView::scrollViewWillEndDragging(platform::ScrollView& scrollView, platform::Point velocity,
    platform::Point& targetContentOffset)
{
    // The target offset goes on by reference, so a change the delegate makes reaches the caller.
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewWillEndDragging(scrollView, velocity, targetContentOffset);
}

void TWebView::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate)
{
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewDidEndDragging(scrollView, willDecelerate);
}

void TWebView::scrollViewWillBeginDecelerating(platform::ScrollView& scrollView)
{
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewWillBeginDecelerating(scrollView);
}

void TWebView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewDidEndDecelerating(scrollView);
}

void TWebView::scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView)
{
    if (auto delegate = scrollDelegate_.lock())
        delegate->scrollViewDidEndScrollingAnimation(scrollView);
}
