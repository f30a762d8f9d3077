#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

namespace platform {
class ImageView;
}  // namespace platform

// One page of the picture viewer: a picture that zooms. Fingers may pinch it
// from 0.5 to 4.5; when they let go it settles between 1 and 2. A double tap
// takes it from 1 to 2, and from any other scale back to 1. It is its own
// zoom delegate.
class MyScrollView : public platform::ScrollView, public platform::ScrollViewDelegate {
public:
    static constexpr double MinimumZoomScale = 0.5;
    static constexpr double MaximumZoomScale = 4.5;
    // Where a zoom comes to rest.
    static constexpr double RestingMinimumScale = 1;
    static constexpr double RestingMaximumScale = 2;
    static constexpr double DoubleTapScale = 2;
    // The picture's margin on either side, in points.
    static constexpr double PictureInset = 5;

    void initWithFrame(const platform::Rect& frame) override;

    const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }

    platform::View* viewForZoomingInScrollView(platform::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(platform::ScrollView& scrollView, platform::View* view, double scale) override;
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    std::shared_ptr<platform::ImageView> imageView_;
};
