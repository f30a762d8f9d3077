#pragma once

#include "platform/core/Device.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform {
class Window;
}  // namespace platform

// What the sign-in dialog and the compose panel share: an overlay over the
// window's application frame, turned with the status bar, holding a panel
// that bounces in (grows past its size, shrinks below it, settles).
class MBOverlayView : public platform::View {
public:
    using Orientation = platform::Device::Orientation;
    // How long the overlay takes to fade out.
    static constexpr double FadeSeconds = 0.3;

    const std::shared_ptr<platform::View>& panelView() const { return panelView_; }
    Orientation previousOrientation() const { return previousOrientation_; }

    Orientation currentOrientation() const;
    platform::AffineTransform transformForOrientation(Orientation orientation) const;
    // One of the four orientations, and not the one laid out last.
    bool shouldRotateToOrientation(Orientation orientation) const;

    // The bounce's steps, each starting the next.
    void bounceOutAnimationStopped();
    void bounceInAnimationStopped();
    void bounceNormalAnimationStopped();
    virtual void allAnimationsStopped() {}
    // Takes the overlay out of the window once it has faded.
    virtual void hideAndCleanUp() = 0;

protected:
    static bool isLandscape(Orientation orientation);
    // The frame to build an overlay with: the key window's application
    // frame, or the screen without the status bar.
    static platform::Rect initialFrame();
    // The key window, else the first window, else none.
    static platform::Window* hostWindow();
    // The host window's application frame, else the overlay's own frame.
    platform::Rect applicationFrame() const;

    // Starts the bounce in from a small, clear panel; `alongside` is
    // animated with its first step.
    void bounceIn(std::function<void()> alongside = {});
    // The panel as the bounce leaves it.
    void settlePanel();
    // Fades the overlay out, then cleans up if it is still alive.
    void fadeOut();

    std::shared_ptr<platform::View> panelView_;
    Orientation previousOrientation_ = Orientation::Unknown;
};
