#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class PageCurlView;
class PageViewController;
class PanGestureRecognizer;
class TapGestureRecognizer;

// The platform's numbering.
enum class PageViewControllerTransitionStyle { PageCurl = 0, Scroll = 1 };
enum class PageViewControllerNavigationOrientation { Horizontal = 0, Vertical = 1 };
enum class PageViewControllerNavigationDirection { Forward = 0, Reverse = 1 };
enum class PageViewControllerSpineLocation { None = 0, Min = 1, Mid = 2, Max = 3 };

// Gives the pages on either side of a page, when a turn starts. Answering
// none means there is no page that way: the turn does not happen.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> pageViewControllerViewControllerBeforeViewController(
        PageViewController&, ViewController& viewController) = 0;
    virtual std::shared_ptr<ViewController> pageViewControllerViewControllerAfterViewController(
        PageViewController&, ViewController& viewController) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    // A turn the user made has ended: completed, or given up (the old page stays).
    virtual void pageViewControllerDidFinishAnimating(PageViewController&, bool /*finished*/,
        const std::vector<std::shared_ptr<ViewController>>& /*previousViewControllers*/, bool /*completed*/) {}
};

// Shows one page (a view controller, its child) at a time and turns to the
// next or previous one with a page curl: the page folds over from its right
// edge towards the spine on the left. A pan turns it under the finger
// (dragging leftwards turns forward, rightwards back) and, let go, it
// completes or falls back depending on how far and how fast it went; a tap
// on the right half turns forward, on the left half back, animated. The
// data source is asked for the neighbour page when a turn starts; a turn
// given up drops that page and keeps the one shown, without asking again.
//
// The pan and tap recognisers sit on the controller's view until a screen
// moves them to a view of its own (View::addGestureRecognizer moves them)
// and becomes their delegate; locations are read in this controller's view
// wherever they are.
//
// Only the page-curl style with one page (spine at the left, or none) is
// drawn; the other styles, orientations and spine places show the same.
class PageViewController : public ViewController {
public:
    using TransitionStyle = PageViewControllerTransitionStyle;
    using NavigationOrientation = PageViewControllerNavigationOrientation;
    using NavigationDirection = PageViewControllerNavigationDirection;
    using SpineLocation = PageViewControllerSpineLocation;

    static constexpr TimeInterval kTurnDuration = 0.45;

    explicit PageViewController(TransitionStyle style = TransitionStyle::PageCurl,
        NavigationOrientation orientation = NavigationOrientation::Horizontal,
        SpineLocation spine = SpineLocation::Min);
    ~PageViewController() override;

    TransitionStyle transitionStyle() const { return style_; }
    NavigationOrientation navigationOrientation() const { return orientation_; }
    SpineLocation spineLocation() const { return spine_; }

    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }

    // The page shown (one; empty before the first is given).
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
    // Shows the first of `pages`; animated, it curls over forward or back.
    // A turn in progress ends first where it was heading.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, NavigationDirection direction,
        bool animated, std::function<void(bool finished)> completion = {});

    // The pan recogniser first, then the tap recogniser.
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    bool isTurning() const { return static_cast<bool>(turn_); }
    // The curl drawn during a turn, none otherwise.
    std::shared_ptr<PageCurlView> curlView() const;

    void loadView() override;

private:
    struct Turn;
    void handlePan(PanGestureRecognizer& pan);
    void handleTap(TapGestureRecognizer& tap);
    std::shared_ptr<ViewController> neighbour(NavigationDirection direction);
    void beginTurn(std::shared_ptr<ViewController> page, NavigationDirection direction, double cornerY,
        bool userDriven, std::function<void(bool)> completion);
    void followFinger(Point location);
    void release(Point velocity);
    void animateTurnTo(bool complete, bool alongPath);
    void step();
    void endTurn();
    void install(const std::shared_ptr<ViewController>& page);
    void showOnly(const std::shared_ptr<ViewController>& page);
    Point fingerLocation(const GestureRecognizer& recognizer) const;

    TransitionStyle style_;
    NavigationOrientation orientation_;
    SpineLocation spine_;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::unique_ptr<Turn> turn_;
    bool panIgnored_ = false;
};

}  // namespace platform
