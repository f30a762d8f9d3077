/*
 * A scroll view that zooms one picture and acts as its own delegate, so the zoom callbacks below
 * reach the object itself. Pinches and double taps both change the zoom scale, and a scale outside
 * the resting range is brought back when zooming ends.
 */
#include "reader/MyScrollView.h"

#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

void MyScrollView::initWithFrame(const platform::Rect& frame)
{
    ScrollView::initWithFrame(frame);
    setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(sharedAs<MyScrollView>()));
    setMinimumZoomScale(MinimumZoomScale);
    setMaximumZoomScale(MaximumZoomScale);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);

    imageView_ = View::create<platform::ImageView>(
        {PictureInset, 0, frame.width() - 2 * PictureInset, frame.height()});
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
    imageView_->setBackgroundColor(platform::Color::blackColor());
    addSubview(imageView_);
}

platform::View* MyScrollView::viewForZoomingInScrollView(platform::ScrollView&) { return imageView_.get(); }

void MyScrollView::scrollViewDidEndZooming(platform::ScrollView&, platform::View*, double scale)
{
    // A scale within the range is left alone. One outside animates to the nearest bound, where the
    // next call finds nothing to change, so the calls end.
    double resting = std::clamp(scale, RestingMinimumScale, RestingMaximumScale);
    // Settling ends in this call again, at a scale that stays.
    if (resting != scale)
        setZoomScale(resting, true);
}

void MyScrollView::touchesBegan(const platform::TouchSet& touches, const platform::Event&)
{
    for (const auto& touch : touches) {
        if (touch->tapCount() == 2) {
            // Any scale other than exactly 1 goes back to 1. Returning at once keeps a second
            // touch in the set from undoing the change.
            setZoomScale(zoomScale() == 1 ? DoubleTapScale : 1, true);
            return;
        }
    }
}
