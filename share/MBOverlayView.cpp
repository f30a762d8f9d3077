/*
 * Places an overlay over the application window, turns it with the status bar and runs its
 * entrance and exit animations. The frame and rotation helpers are queries that leave the overlay
 * unchanged; the caller applies what they return. bounceIn starts a chain in which the completion
 * of one animation calls the method that starts the next, ending in allAnimationsStopped, while
 * fadeOut ends in hideAndCleanUp. The completions hold weak links, so an overlay destroyed midway
 * ends its chain quietly. panelView_ is dereferenced without a check and has to be set before the
 * bounce begins.
 */
#include "share/MBOverlayView.h"

#include "platform/core/Application.h"
#include "platform/ui/Window.h"

#include <numbers>

using platform::AffineTransform;
using platform::Rect;

namespace {

constexpr double kStartScale = 0.3;
constexpr double kBounceOutSeconds = 0.2;
constexpr double kBounceStepSeconds = 0.13;

}  // namespace

bool MBOverlayView::isLandscape(Orientation orientation)
{
    return orientation == Orientation::LandscapeHomeRight || orientation == Orientation::LandscapeHomeLeft;
}

Rect MBOverlayView::initialFrame()
{
    if (auto* window = platform::Window::keyWindow())
        return window->applicationFrame();
    // The origin moves down by the bar's height and the height shrinks by the same amount, so the
    // bottom edge stays on the screen's: a bar of 20 on a screen 480 high gives y 20 and height
    // 460.
    return {0, platform::Window::kStatusBarHeight, platform::Screen::main().width(),
        platform::Screen::main().height() - platform::Window::kStatusBarHeight};
}

platform::Window* MBOverlayView::hostWindow()
{
    if (auto* window = platform::Window::keyWindow())
        return window;
    auto windows = platform::Window::windows();
    return windows.empty() ? nullptr : windows.front();
}

Rect MBOverlayView::applicationFrame() const
{
    if (auto* window = hostWindow())
        return window->applicationFrame();
    return frame();
}

MBOverlayView::Orientation MBOverlayView::currentOrientation() const
{
    return platform::Application::shared().statusBarOrientation();
}

AffineTransform MBOverlayView::transformForOrientation(Orientation orientation) const
{
    // Upside down is half a turn and the two landscapes are quarter turns in opposite directions.
    // Portrait and Unknown share the default and stay unturned.
    switch (orientation) {
    case Orientation::PortraitUpsideDown:
        return AffineTransform::rotation(-std::numbers::pi);
    case Orientation::LandscapeHomeRight:
        return AffineTransform::rotation(std::numbers::pi / 2);
    case Orientation::LandscapeHomeLeft:
        return AffineTransform::rotation(-std::numbers::pi / 2);
    default:
        return AffineTransform::identity();
    }
}

bool MBOverlayView::shouldRotateToOrientation(Orientation orientation) const
{
    int number = platform::orientationNumber(orientation);
    // previousOrientation_ starts as Unknown, so the first real orientation passes. The new one is
    // not recorded here; until previousOrientation_ is updated, the same orientation keeps
    // passing.
    return number >= 1 && number <= 4 && orientation != previousOrientation_;
}

// --- The bounce in and the fade out ---------------------------------------------------

void MBOverlayView::bounceIn(std::function<void()> alongside)
{
    // Set outside the animation block, as the state it starts from. From here alpha runs 0, 0.5,
    // 0.8, 1 and scale 0.3, 1.1, 0.9, 1, over 0.2 + 0.13 + 0.13 = 0.46 seconds.
    panelView_->setAlpha(0);
    panelView_->setTransform(AffineTransform::scale(kStartScale, kStartScale));
    std::weak_ptr<MBOverlayView> weak = sharedAs<MBOverlayView>();
    View::animate(kBounceOutSeconds, [this, alongside = std::move(alongside)] {
        if (alongside)
            alongside();
        panelView_->setAlpha(0.5);
        panelView_->setTransform(AffineTransform::scale(1.1, 1.1));
    }, [weak](bool) {
        if (auto self = weak.lock())
            self->bounceOutAnimationStopped();
    });
}

void MBOverlayView::bounceOutAnimationStopped()
{
    std::weak_ptr<MBOverlayView> weak = sharedAs<MBOverlayView>();
    View::animate(kBounceStepSeconds, [this] {
        panelView_->setAlpha(0.8);
        panelView_->setTransform(AffineTransform::scale(0.9, 0.9));
    }, [weak](bool) {
        if (auto self = weak.lock())
            self->bounceInAnimationStopped();
    });
}

void MBOverlayView::bounceInAnimationStopped()
{
    std::weak_ptr<MBOverlayView> weak = sharedAs<MBOverlayView>();
    View::animate(kBounceStepSeconds, [this] { settlePanel(); }, [weak](bool) {
        if (auto self = weak.lock())
            self->bounceNormalAnimationStopped();
    });
}

void MBOverlayView::bounceNormalAnimationStopped() { allAnimationsStopped(); }

void MBOverlayView::settlePanel()
{
    panelView_->setAlpha(1);
    panelView_->setTransform(AffineTransform::identity());
}

void MBOverlayView::fadeOut()
{
    std::weak_ptr<MBOverlayView> weak = sharedAs<MBOverlayView>();
    // The completion ignores its flag, so the clean-up runs whether or not the fade is reported as
    // finished.
    View::animate(FadeSeconds, [this] { setAlpha(0); }, [weak](bool) {
        if (auto self = weak.lock())
            self->hideAndCleanUp();
    });
}
