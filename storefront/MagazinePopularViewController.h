#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <memory>

class MagazinePopularView;

// The popularity ranking of issues, under the bar "杂志排行": a thin screen
// over the self-sufficient table MagazinePopularView.
// Made with ViewController::create<MagazinePopularViewController>("MagazinePopularViewController").
class MagazinePopularViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    static constexpr const char* Title = "杂志排行";
    // The navigation bar's height, which the table leaves out.
    static constexpr double kBarHeight = 44;

    // The table's frame: the screen's height less the status bar and the
    // navigation bar. The view is loaded before it is pushed, so its own
    // height cannot tell.
    static platform::Rect tableFrame();

    void viewDidLoad() override;

    const std::shared_ptr<MagazinePopularView>& popularView() const { return popularView_; }

private:
    std::shared_ptr<MagazinePopularView> popularView_;
};
