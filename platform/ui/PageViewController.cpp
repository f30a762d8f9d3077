/*
 * Shows one page at a time and turns to a neighbour on a tap, a drag or a call. A turn lives in
 * turn_: beginTurn installs the new page beside the old one, takes pictures of both and hides them
 * under a curl view. A finger then moves the curl through followFinger, or animateTurnTo starts a
 * timer whose step moves it. endTurn takes the curl away and keeps one of the two pages. pages_
 * holds the page shown, and a turn changes it only on completing. beginTurn must come first, since
 * the other turn methods, step excepted, use turn_ without testing it.
 */
#include "platform/ui/PageViewController.h"

#include "platform/core/Device.h"
#include "platform/ui/Animation.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PageCurlView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace platform {

namespace {

// Faster than this (points a second) along the turn, a released page
// follows the finger's way; slower, it completes once past this much.
constexpr double kFlickSpeed = 400;
constexpr double kCompleteProgress = 0.35;
// The shortest fall of a released page.
constexpr TimeInterval kShortestFall = 0.12;
constexpr TimeInterval kFrameInterval = 1.0 / 60;

// The view as it is on screen now, at the scale its window shows it.
std::shared_ptr<const Image> snapshot(View& view)
{
    // A view outside a window has no frame scale to ask for, so the main screen's stands in.
    double scale = view.window() ? view.window()->frameScale() : Screen::main().scale();
    Size size = view.bounds().size;
    // Rounded to whole pixels: 100.3 points at scale 2 are 200.6, so 201.
    int w = static_cast<int>(std::lround(size.width * scale)), h = static_cast<int>(std::lround(size.height * scale));
    // An empty view gives no picture, which the curl shows as blank paper.
    if (w <= 0 || h <= 0)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        // The block ends the drawing context's life before the cairo context under it is
        // destroyed.
        DrawingContext context(cr, scale);
        Rect frame = view.frame();
        // Takes the frame's origin off again, so that the page starts at the picture's top left
        // corner wherever it lies in its container.
        context.translate(-frame.x(), -frame.y());
        view.render(context);
    }
    cairo_destroy(cr);
    auto image = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }

}  // namespace

// A turn from the page shown to its neighbour, from its start to its end.
struct PageViewController::Turn {
    // The page shown when the turn began, and below it the one to be shown after, whichever way
    // the turn goes.
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    NavigationDirection direction = NavigationDirection::Forward;
    // Set for taps and pans; endTurn tells the delegate of these turns and of no others.
    bool byUser = false;
    std::function<void(bool)> completion;
    std::shared_ptr<PageCurlView> curl;
    Point corner;  // the lifted corner of the turning page
    Point flat;    // the corner's place with the turning page lying flat
    Point over;    // ... and turned over
    Point grab;    // where the finger came down
    bool appearance = false;  // the pages are told of appearing and disappearing

    // Once let go (or started by a tap or in code): where the page falls.
    bool falling = false;
    // Counts only together with falling: a turn cut short under the finger is given up, one cut
    // short in its fall ends where it was falling to.
    bool completing = false;
    // Chooses what step uses: pathFrom and pathTo, shares of the whole turn, or fallFrom and
    // fallTo, places of the corner.
    bool alongPath = false;
    Point fallFrom, fallTo;
    double pathFrom = 0, pathTo = 0;
    TimeInterval start = 0, duration = 0;
    Timer ticker;

    bool forward() const { return direction == NavigationDirection::Forward; }
    // 0 where the turn began, 1 where it completes.
    double done() const { return forward() ? curl->progress() : 1 - curl->progress(); }
};

PageViewController::PageViewController(TransitionStyle style, NavigationOrientation orientation, SpineLocation spine)
    : style_(style)
    , orientation_(orientation)
    , spine_(spine)
{
}

// Defined here, where Turn is complete, because the unique_ptr in turn_ needs the whole type to
// delete it.
PageViewController::~PageViewController() = default;

std::shared_ptr<PageCurlView> PageViewController::curlView() const { return turn_ ? turn_->curl : nullptr; }

void PageViewController::loadView()
{
    ViewController::loadView();
    if (!isViewLoaded()) {
        Screen& screen = Screen::main();
        setView(View::create<View>({0, 0, screen.width(), screen.height()}));
    }
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->setMaximumNumberOfTouches(1);
    auto tap = std::make_shared<TapGestureRecognizer>();
    // The controller holds the recognizers and they hold their actions, so a strong pointer in an
    // action would keep the controller alive for good.
    std::weak_ptr<PageViewController> weak = sharedAs<PageViewController>();
    pan->addAction([weak](GestureRecognizer& r) {
        if (auto self = weak.lock())
            self->handlePan(static_cast<PanGestureRecognizer&>(r));
    });
    tap->addAction([weak](GestureRecognizer& r) {
        if (auto self = weak.lock())
            self->handleTap(static_cast<TapGestureRecognizer&>(r));
    });
    recognizers_ = {pan, tap};
    for (const auto& r : recognizers_)
        view()->addGestureRecognizer(r);
    // A page set before the view existed was only noted in pages_; it gets its place now.
    if (!pages_.empty())
        install(pages_.front());
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
    NavigationDirection direction, bool animated, std::function<void(bool finished)> completion)
{
    // endTurn and the completions run callers' code, which may drop the last other reference to
    // this controller.
    auto keep = sharedAs<PageViewController>();
    // Ended before pages_ is read, because a turn that was completing puts its new page there.
    if (turn_)
        endTurn();
    if (pages.empty() || !pages.front())
        return;
    auto page = pages.front();
    auto current = pages_.empty() ? nullptr : pages_.front();
    if (page == current) {
        if (completion)
            completion(true);
        return;
    }
    // Without a view there is nothing to draw in: the page is noted, and loadView installs it.
    if (!isViewLoaded()) {
        pages_ = {page};
        if (completion)
            completion(true);
        return;
    }
    if (animated && current) {
        // The full height as cornerY lies in the lower half, so the bottom corner is lifted. The
        // completion goes with the turn, and endTurn calls it.
        beginTurn(page, direction, view()->bounds().height(), false, std::move(completion));
        animateTurnTo(true, true);
        return;
    }
    bool visible = isVisible() || isAppearing();
    if (visible) {
        if (current)
            current->beginAppearanceTransition(false, false);
        page->beginAppearanceTransition(true, false);
    }
    // pages_ still names the old page here: install looks there to slip the new view beneath it,
    // and showOnly then removes the old one.
    install(page);
    showOnly(page);
    pages_ = {page};
    if (visible) {
        if (current)
            current->endAppearanceTransition();
        page->endAppearanceTransition();
    }
    if (completion)
        completion(true);
}

void PageViewController::install(const std::shared_ptr<ViewController>& page)
{
    const auto& container = view();
    addChildViewController(page);
    const auto& pageView = page->view();
    pageView->setFrame(container->bounds());
    pageView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // The new view goes under the page shown, so it does not cover that page before the change.
    // When loadView installs the first page, pages_.front() is that page itself and it is simply
    // added.
    if (!pages_.empty() && pages_.front() != page && pages_.front()->isViewLoaded() &&
        pages_.front()->view()->superview() == container.get())
        container->insertSubviewBelow(pageView, pages_.front()->view().get());
    else
        container->addSubview(pageView);
    page->didMoveToParentViewController(this);
}

void PageViewController::showOnly(const std::shared_ptr<ViewController>& page)
{
    // A copy, since removing a child changes the controller's own list while the loop runs.
    auto children = childViewControllers();
    for (const auto& child : children) {
        if (child == page)
            continue;
        child->willMoveToParentViewController(nullptr);
        if (child->isViewLoaded())
            child->view()->removeFromSuperview();
        child->removeFromParentViewController();
    }
}

Point PageViewController::fingerLocation(const GestureRecognizer& recognizer) const
{
    return recognizer.locationInView(isViewLoaded() ? const_cast<PageViewController*>(this)->view().get() : nullptr);
}

std::shared_ptr<ViewController> PageViewController::neighbour(NavigationDirection direction)
{
    auto source = dataSource();
    if (!source || pages_.empty())
        return nullptr;
    auto current = pages_.front();
    auto page = direction == NavigationDirection::Forward
        ? source->pageViewControllerViewControllerAfterViewController(*this, *current)
        : source->pageViewControllerViewControllerBeforeViewController(*this, *current);
    // A source that answers with the page already shown counts as having no neighbour, as a page
    // cannot turn to itself.
    return page == current ? nullptr : page;
}

void PageViewController::handleTap(TapGestureRecognizer& tap)
{
    if (tap.state() != GestureRecognizer::Recognized || turn_ || pages_.empty())
        return;
    auto keep = sharedAs<PageViewController>();
    double width = view()->bounds().width();
    // With a width of 400, a tap at 199 goes back and one at 200 goes forward.
    auto direction = fingerLocation(tap).x < width / 2 ? NavigationDirection::Reverse : NavigationDirection::Forward;
    auto page = neighbour(direction);
    // turn_ is tested again because the data source's code has run since and may have started a
    // turn through setViewControllers.
    if (!page || turn_)
        return;
    beginTurn(page, direction, view()->bounds().height(), true, {});
    animateTurnTo(true, true);
}

void PageViewController::handlePan(PanGestureRecognizer& pan)
{
    auto keep = sharedAs<PageViewController>();
    Point location = fingerLocation(pan);
    switch (pan.state()) {
    case GestureRecognizer::State::Began: {
        // Stays set unless this pan begins a turn, so that a pan which found no neighbour cannot
        // steer or release a turn started in some other way.
        panIgnored_ = true;
        if (turn_ || pages_.empty())
            return;
        Point moved = pan.translationInView(view().get());
        // The pan has already moved when it is recognized; taking the movement off gives the point
        // where the finger came down.
        Point start = location - moved;
        // Leftward goes forward, rightward goes back. With no sideways movement, the half in which
        // the finger came down decides, as for a tap.
        auto direction = moved.x < 0 ? NavigationDirection::Forward
            : moved.x > 0            ? NavigationDirection::Reverse
            : start.x < view()->bounds().width() / 2 ? NavigationDirection::Reverse
                                                     : NavigationDirection::Forward;
        auto page = neighbour(direction);
        if (!page || turn_)
            return;
        panIgnored_ = false;
        beginTurn(page, direction, start.y, true, {});
        // Measured from the first touch, so the movement made before recognition also moves the
        // corner.
        turn_->grab = start;
        followFinger(location);
        return;
    }
    case GestureRecognizer::State::Changed:
        // Once the page is falling the timer moves it, and the finger has no more say.
        if (!panIgnored_ && turn_ && !turn_->falling)
            followFinger(location);
        return;
    case GestureRecognizer::State::Ended:
        if (!panIgnored_ && turn_ && !turn_->falling)
            release(pan.velocityInView(view().get()));
        return;
    case GestureRecognizer::State::Cancelled:
    case GestureRecognizer::State::Failed:
        // A pan broken off lets the page fall back to where the turn began, however far it had
        // got.
        if (!panIgnored_ && turn_ && !turn_->falling)
            animateTurnTo(false, false);
        return;
    case GestureRecognizer::State::Possible:
        return;
    }
}

// Needs a page in pages_ and no turn running. The caller must then steer the turn or call
// animateTurnTo, as nothing here moves the curl.
void PageViewController::beginTurn(std::shared_ptr<ViewController> page, NavigationDirection direction,
    double cornerY, bool byUser, std::function<void(bool)> completion)
{
    const auto& container = view();
    Size size = container->bounds().size;
    auto turn = std::make_unique<Turn>();
    turn->from = pages_.front();
    turn->to = std::move(page);
    turn->direction = direction;
    turn->byUser = byUser;
    turn->completion = std::move(completion);
    // The corner nearer to cornerY is lifted: at a height of 600, 200 gives the top corner and 300
    // the bottom one.
    turn->corner = {size.width, cornerY < size.height / 2 ? 0.0 : size.height};
    turn->flat = turn->corner;
    // At a width of 400 the corner goes from x = 400 to x = -400, its mirror place across the
    // spine at 0.
    turn->over = {turn->corner.x - 2 * size.width, turn->corner.y};

    install(turn->to);
    // The new page has just been given its frame and must be laid out before its picture is taken.
    turn->to->view()->layoutIfNeeded();
    // Remembered for endTurn, so that each begin gets its end even if the controller's own
    // visibility changes during the turn.
    turn->appearance = isVisible() || isAppearing();
    if (turn->appearance) {
        turn->to->beginAppearanceTransition(true, true);
        turn->from->beginAppearanceTransition(false, true);
    }
    auto fromPicture = snapshot(*turn->from->view());
    auto toPicture = snapshot(*turn->to->view());
    turn->curl = View::create<PageCurlView>(container->bounds());
    turn->curl->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Going forward, the old page turns away and uncovers the new one. Going back, the new page is
    // the one that turns: it starts turned over and comes down on the old.
    if (turn->forward()) {
        turn->curl->setPages(fromPicture, toPicture);
        turn->curl->setFold(turn->corner, turn->flat);
    } else {
        turn->curl->setPages(toPicture, fromPicture);
        turn->curl->setFold(turn->corner, turn->over);
    }
    container->addSubview(turn->curl);
    // The curl covers the container with both pages' pictures: the pages
    // themselves are not drawn under it in every frame of the turn.
    turn->from->view()->setHidden(true);
    turn->to->view()->setHidden(true);
    turn_ = std::move(turn);
}

// At a width of 400, a finger 100 to the left puts the corner at 400 - 130 = 270 going forward;
// 100 to the right puts it at -400 + 200 = -200 coming back. setFold keeps the result within the
// page's reach.
void PageViewController::followFinger(Point location)
{
    Turn& turn = *turn_;
    Point moved = location - turn.grab;
    // The corner goes a little faster than the finger going forward; coming
    // back the page has twice the way to go.
    Point position = turn.forward() ? Point{turn.flat.x + 1.3 * moved.x, turn.flat.y + moved.y}
                                    : Point{turn.over.x + 2 * moved.x, turn.over.y + moved.y};
    turn.curl->setFold(turn.corner, position);
}

void PageViewController::release(Point velocity)
{
    Turn& turn = *turn_;
    // Positive when the finger moves the way the turn goes, negative against it.
    double along = turn.forward() ? -velocity.x : velocity.x;
    // A speed of 500 along the turn completes it even at 0.1 done, and 500 against it gives it up
    // even at 0.9. At 100 the distance decides: 0.4 completes, 0.3 falls back.
    bool complete = along > kFlickSpeed ? true : along < -kFlickSpeed ? false : turn.done() > kCompleteProgress;
    animateTurnTo(complete, false);
}

void PageViewController::animateTurnTo(bool complete, bool alongPath)
{
    Turn& turn = *turn_;
    turn.falling = true;
    turn.completing = complete;
    turn.alongPath = alongPath;
    turn.start = currentClock().now();
    if (alongPath) {
        // A tap or a call: the whole turn, the corner lifting on its way over.
        turn.pathFrom = turn.forward() ? 0 : 1;
        turn.pathTo = turn.forward() ? 1 : 0;
        turn.duration = kTurnDuration;
    } else {
        turn.fallFrom = turn.curl->position();
        // Turned over is the end of a forward turn that completes and of a backward one given up;
        // the other two cases end flat.
        bool toOver = turn.forward() == complete;
        turn.fallTo = toOver ? turn.over : turn.flat;
        // The time follows the way left: 0.4 done and completing takes 0.6 of kTurnDuration, but
        // not less than kShortestFall.
        double remaining = complete ? 1 - turn.done() : turn.done();
        turn.duration = std::max(kShortestFall, kTurnDuration * remaining);
    }
    std::weak_ptr<PageViewController> weak = sharedAs<PageViewController>();
    turn.ticker = RunLoop::main().scheduleTimer(kFrameInterval, true, [weak] {
        if (auto self = weak.lock())
            self->step();
    });
}

void PageViewController::step()
{
    if (!turn_ || !turn_->falling)
        return;
    auto keep = sharedAs<PageViewController>();
    Turn& turn = *turn_;
    // Taken from the clock and not from a count of ticks, so late ticks make the page jump ahead
    // instead of lengthening the turn. 0.1 s into a fall of 0.4 s gives 0.25.
    double t = turn.duration > 0 ? std::clamp((currentClock().now() - turn.start) / turn.duration, 0.0, 1.0) : 1;
    if (turn.alongPath) {
        double eased = animationProgress(AnimationCurve::EaseInOut, t);
        double progress = turn.pathFrom + (turn.pathTo - turn.pathFrom) * eased;
        turn.curl->setFold(turn.corner, turn.curl->positionForProgress(turn.corner, progress));
    } else {
        turn.curl->setFold(turn.corner, lerp(turn.fallFrom, turn.fallTo, animationProgress(AnimationCurve::EaseOut, t)));
    }
    // The last position has been set by now. endTurn destroys the Turn that `turn` refers to, so
    // nothing may use it afterwards.
    if (t >= 1)
        endTurn();
}

// Also called in the middle of a turn, by setViewControllers; turn_ must not be empty.
void PageViewController::endTurn()
{
    auto keep = sharedAs<PageViewController>();
    // Emptied first, so that the code called below finds no turn running and may start another.
    std::unique_ptr<Turn> turn = std::move(turn_);
    turn->ticker.invalidate();
    turn->curl->removeFromSuperview();
    turn->from->view()->setHidden(false);
    turn->to->view()->setHidden(false);
    bool completed = turn->falling && turn->completing;
    bool appearing = turn->appearance;
    if (completed) {
        showOnly(turn->to);
        pages_ = {turn->to};
        if (appearing) {
            turn->from->endAppearanceTransition();
            turn->to->endAppearanceTransition();
        }
    } else {
        // Given up: the page built for it goes, the one shown stays.
        if (appearing) {
            // Both pages were told the opposite in beginTurn; the transitions are turned round
            // before they are ended, so the page shown ends as appeared and the other as gone.
            turn->to->beginAppearanceTransition(false, true);
            turn->from->beginAppearanceTransition(true, true);
        }
        showOnly(turn->from);
        if (appearing) {
            turn->to->endAppearanceTransition();
            turn->from->endAppearanceTransition();
        }
    }
    // Called when pages_ already names the page that stays; the page passed is the one the turn
    // started from, completed or not.
    if (turn->byUser)
        if (auto target = delegate())
            target->pageViewControllerDidFinishAnimating(*this, true, {turn->from}, completed);
    if (turn->completion)
        turn->completion(completed);
}

}  // namespace platform
