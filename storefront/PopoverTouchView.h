#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform {
class Touch;
}

// A clear catcher over the whole screen under a popover's bubble. A touch
// that lands outside every subview runs the outside action, one on a
// subview the inside action; either way the touch goes where hit testing
// sends it, so one outside the bubble stops here and reaches nothing under
// it. Each action runs once per touch.
class PopoverTouchView : public platform::View {
public:
    using Block = std::function<void()>;

    void setTouchedOutsideBlock(Block block) { outsideBlock_ = std::move(block); }
    void setTouchedInsideBlock(Block block) { insideBlock_ = std::move(block); }

    platform::View* hitTest(platform::Point point, const platform::Event* event) override;

    // Touches that stop here go no further up the chain.
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override {}
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override {}
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override {}
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override {}

private:
    Block outsideBlock_;
    Block insideBlock_;
    std::weak_ptr<platform::Touch> lastTouch_;
};
