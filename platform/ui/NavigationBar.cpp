/*
 * Shows the top navigation item as up to three subviews, left, title and right, and animates the
 * change from one item to the next. New items are compared with the old ones to choose a push, pop
 * or fade; the views for the new top are then built, swapped into the three slots, and slid or
 * faded in while the old ones go out. Layout later puts the slots' views in place from their own
 * sizes. The slots are the record of what is current, and a finished exit animation checks them
 * before it removes a view.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Button.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// As long as the screens' own slide.
constexpr TimeInterval kSlide = 0.35;
constexpr double kItemGap = 5;
const Color kDefaultTint = Color::rgba(0.44, 0.53, 0.64);

// Darkens for factors below 1 and keeps the alpha; the clamp keeps channels valid for factors
// above 1.
Color scaled(const Color& c, double f)
{
    return Color::rgba(std::clamp(c.red * f, 0.0, 1.0), std::clamp(c.green * f, 0.0, 1.0),
        std::clamp(c.blue * f, 0.0, 1.0), c.alpha);
}

Color lighter(const Color& c, double amount)
{
    return Color::rgba(c.red + (1 - c.red) * amount, c.green + (1 - c.green) * amount, c.blue + (1 - c.blue) * amount,
        c.alpha);
}

// A bordered button of the bar in its tint; the back button points left.
class BarButton final : public Button {
public:
    BarButton(Color tint, bool back)
        : tint_(tint)
        , back_(back)
    {
    }
    void initWithFrame(const Rect& frame) override
    {
        Button::initWithFrame(frame);
        titleLabel()->setFont(Font::boldSystemFont(12));
        titleLabel()->setShadowColor(Color::white(0, 0.45));
        titleLabel()->setShadowOffset({0, -1});
        // The back button's wider left inset keeps its title clear of the 11-point tip.
        setContentEdgeInsets({0, back_ ? 13.0 : 8.0, 0, 8});
    }
    void drawRect(DrawingContext& context, const Rect&) override
    {
        // The half-point inset keeps the 1-point stroke, which is centred on the outline, inside
        // the bounds.
        Rect r = bounds().insetBy(0.5, 0.5);
        double radius = 5;
        Path outline;
        if (back_) {
            double tip = 11;
            // The path starts at the tip in the middle of the left edge and runs along the top,
            // down the right side and back along the bottom; close draws the last slant.
            outline.moveTo({r.minX(), r.midY()});
            outline.lineTo({r.minX() + tip, r.minY() + 1});
            outline.arcTo({r.minX() + tip + 1, r.minY()}, {r.maxX(), r.minY()}, 1.5);
            outline.arcTo({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, radius);
            outline.arcTo({r.maxX(), r.maxY()}, {r.minX() + tip, r.maxY()}, radius);
            outline.arcTo({r.minX() + tip + 1, r.maxY()}, {r.minX() + tip, r.maxY() - 1}, 1.5);
            outline.close();
        } else {
            outline = Path::roundedRect(r, radius);
        }
        Color base = isHighlighted() ? scaled(tint_, 0.6) : scaled(tint_, 0.82);
        // The clip confines the gradient to the outline and must be undone before the stroke,
        // whose outer half would otherwise be cut off.
        context.save();
        context.clipTo(outline);
        context.drawLinearGradient(Gradient::between(lighter(base, 0.25), base), {0, r.minY()}, {0, r.maxY()}, true,
            true);
        context.restore();
        context.setStrokeColor(scaled(tint_, 0.45));
        context.setLineWidth(1);
        context.stroke(outline);
    }

private:
    Color tint_;
    bool back_;
};

}  // namespace

NavigationBar::NavigationBar() = default;
NavigationBar::~NavigationBar() = default;

void NavigationBar::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::clearColor());
}

void NavigationBar::setTintColor(const std::optional<Color>& color)
{
    tintColor_ = color;
    setNeedsDisplay();
}

NavigationItem* NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back().get(); }

// The item just below the top: for A, B, C it is B. With fewer than two items there is nothing to
// go back to.
NavigationItem* NavigationBar::backItem() const
{
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get();
}

// The kind of change follows from the two lists. A to A, B is a push, A, B to A is a pop, and A to
// C is a fade, as is going to or from an empty list. An unchanged top, or animated being false,
// gives no animation.
void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated)
{
    auto oldTop = items_.empty() ? nullptr : items_.back();
    auto contains = [](const std::vector<std::shared_ptr<NavigationItem>>& list, const std::shared_ptr<NavigationItem>& item) {
        return item && std::find(list.begin(), list.end(), item) != list.end();
    };
    auto newTop = items.empty() ? nullptr : items.back();
    Change change = Change::None;
    if (animated && oldTop != newTop) {
        if (contains(items, oldTop) && !contains(items_, newTop))
            change = Change::Push;
        else if (contains(items_, newTop) && !contains(items, oldTop))
            change = Change::Pop;
        else
            change = Change::Fade;
    }
    // The old list is needed for the comparison above, so it is replaced only now.
    items_ = std::move(items);
    topObservation_.reset();
    if (newTop) {
        // The bar rebuilds its views without animation whenever the top item reports a change. The
        // weak pointer keeps the callback from holding the bar alive.
        std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
        topObservation_ = newTop->observe([weak] {
            if (auto self = weak.lock())
                self->showTopItem(Change::None);
        });
    }
    showTopItem(change);
}

std::shared_ptr<Button> NavigationBar::makeBackButton(const std::string& title)
{
    auto button = View::create<BarButton>({0, 0, 60, 30}, tintColor_.value_or(kDefaultTint), true);
    button->setTitle(title);
    // The title must be set before measuring. The clamped width goes into the frame because
    // placeItems reads sizes from there: a fit of 30 becomes 50, and one of 200 becomes 140.
    Size fit = button->sizeThatFits({140, 30});
    button->setFrame({0, 0, std::clamp(fit.width, 50.0, 140.0), 30});
    std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
    button->addAction([weak](Control&) {
        // onBack is looked up at the tap, so it may be set or replaced after the button was made.
        if (auto self = weak.lock())
            if (self->onBack)
                self->onBack();
    }, ControlEventTouchUpInside);
    return button;
}

std::shared_ptr<Button> NavigationBar::makeItemButton(const std::string& title, std::function<void()> action)
{
    auto button = View::create<BarButton>({0, 0, 50, 30}, tintColor_.value_or(kDefaultTint), false);
    button->setTitle(title);
    Size fit = button->sizeThatFits({140, 30});
    button->setFrame({0, 0, std::clamp(fit.width, 44.0, 140.0), 30});
    // Calling an empty std::function throws, so a button without an action gets no handler.
    if (action)
        button->addAction([action](Control&) { action(); }, ControlEventTouchUpInside);
    return button;
}

// An item's own bar item comes first, as its custom view or as a button made from its title and
// action. Only the left side falls back to a back button, and only when an item lies below and the
// top does not hide it.
std::shared_ptr<View> NavigationBar::viewForItemSide(NavigationItem& item, bool left)
{
    const auto& barItem = left ? item.leftBarButtonItem() : item.rightBarButtonItem();
    if (barItem) {
        if (barItem->customView())
            return barItem->customView();
        return makeItemButton(barItem->title(), barItem->action());
    }
    if (!left)
        return nullptr;
    NavigationItem* back = backItem();
    if (!back || item.hidesBackButton())
        return nullptr;
    // A back item on the screen below supplies just the title; taps still go to onBack. An empty
    // title gets the default label.
    std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
    return makeBackButton(title.empty() ? "返回" : title);
}

std::shared_ptr<View> NavigationBar::makeTitleLabel(const std::string& text)
{
    auto label = View::create<Label>();
    label->setBackgroundColor(Color::clearColor());
    label->setFont(Font::boldSystemFont(20));
    label->setTextColor(Color::whiteColor());
    label->setShadowColor(Color::white(0, 0.5));
    label->setShadowOffset({0, -1});
    label->setTextAlignment(TextAlignment::Center);
    label->setText(text);
    return label;
}

// Replaces the views in the three slots. Generated buttons and labels are new each time, while a
// custom view that is already showing in the same slot stays put and is not animated again.
void NavigationBar::showTopItem(Change change)
{
    NavigationItem* top = topItem();
    std::shared_ptr<View> next[3];  // left, title, right
    if (top) {
        next[0] = viewForItemSide(*top, true);
        next[1] = top->titleView() ? top->titleView() : makeTitleLabel(top->title());
        next[2] = viewForItemSide(*top, false);
    }
    std::shared_ptr<View>* slots[3] = {&left_, &title_, &right_};
    // Holding shared pointers keeps the replaced views alive after their slots are overwritten,
    // until leave has dealt with them.
    std::vector<std::pair<std::shared_ptr<View>, bool>> gone;  // and whether it slides
    for (int i = 0; i < 3; ++i) {
        if (*slots[i] && *slots[i] != next[i])
            gone.push_back({*slots[i], i < 2});
        *slots[i] = next[i];
    }
    std::vector<std::pair<View*, bool>> entering;
    for (int i = 0; i < 3; ++i) {
        const auto& v = next[i];
        if (v && v->superview() != this) {
            addSubview(v);
            entering.push_back({v.get(), i < 2});
        }
    }
    setNeedsLayout();
    for (auto& [v, slides] : entering)
        enter(*v, change, slides);
    for (auto& [v, slides] : gone)
        leave(v, change, slides);
}

// Pushing, the titles and left items move left and fade, the new ones
// coming in from the right; popping, the other way; right items fade in place.
double NavigationBar::slideDistance(Change change) const
{
    double half = bounds().width() / 2;
    return change == Change::Push ? half : change == Change::Pop ? -half : 0;
}

void NavigationBar::enter(View& v, Change change, bool slides)
{
    // A custom view may still carry a transform or alpha from an earlier animation, so both are
    // set afresh.
    v.setTransform(AffineTransform::identity());
    if (change == Change::None) {
        v.setAlpha(1);
        return;
    }
    double from = slides ? slideDistance(change) : 0;
    // The starting look is set outside the animation block, so that the block has something to
    // animate from.
    v.setAlpha(0);
    v.setTransform(AffineTransform::translation(from, 0));
    auto keep = v.shared_from_this();
    View::animate(kSlide, 0, AnimationOptionCurveEaseInOut, [&v] {
        v.setAlpha(1);
        v.setTransform(AffineTransform::identity());
    });
}

void NavigationBar::leave(const std::shared_ptr<View>& v, Change change, bool slides)
{
    // Without animation the view goes at once; one that already sits in another parent is left
    // alone.
    if (change == Change::None || v->superview() != this) {
        if (v->superview() == this)
            v->removeFromSuperview();
        return;
    }
    double to = slides ? -slideDistance(change) : 0;
    std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
    View::animate(kSlide, 0, AnimationOptionCurveEaseInOut, [&] {
        v->setAlpha(0);
        v->setTransform(AffineTransform::translation(to, 0));
    }, [v, weak](bool) {
        // Custom views can be shown again later, so the faded and shifted look is undone once the
        // animation ends.
        v->setAlpha(1);
        v->setTransform(AffineTransform::identity());
        auto self = weak.lock();
        // It may be showing again already (a quick push and pop).
        bool current = self && (v == self->left_ || v == self->title_ || v == self->right_);
        if (!current && self && v->superview() == self.get())
            v->removeFromSuperview();
    });
}

void NavigationBar::layoutSubviews()
{
    // The items take their places at once, even inside the screens' own
    // animation block: only their slide and fade are animated.
    View::performWithoutAnimation([this] { placeItems(); });
}

// Places the side views first, at their own sizes, then fits the title between them. In a bar 320
// wide with a left view of 60 and a right one of 50, the title may run from 70 to 259.
void NavigationBar::placeItems()
{
    Rect b = bounds();
    double leftEdge = kLeftMargin, rightEdge = b.width() - kRightMargin;
    double leftMax = leftEdge, rightMin = rightEdge;
    if (left_) {
        Size s = left_->frame().size;
        left_->setFrame({leftEdge, std::round((b.height() - s.height) / 2), s.width, s.height});
        leftMax = leftEdge + s.width;
    }
    if (right_) {
        Size s = right_->frame().size;
        right_->setFrame({rightEdge - s.width, std::round((b.height() - s.height) / 2), s.width, s.height});
        rightMin = rightEdge - s.width;
    }
    if (!title_)
        return;
    double lo = leftMax + (left_ ? kItemGap : 0), hi = rightMin - (right_ ? kItemGap : 0);
    Size s = title_->frame().size;
    // Only the bar's own label is resized to its text; a custom title view keeps its size. A title
    // exists only while there is a top item, so topItem() is not null here.
    if (auto* label = dynamic_cast<Label*>(title_.get()); label && label == title_.get() && !topItem()->titleView()) {
        Size text = label->sizeThatFits({std::max(0.0, hi - lo), b.height()});
        s = {std::min(text.width, std::max(0.0, hi - lo)), b.height()};
    }
    // The title is centred in the whole bar and shifted only if it would touch a side. With room
    // from 70 to 259, a title 100 wide sits at 110, while one 189 wide would start at 66 and is
    // moved to 70.
    double x = std::round((b.width() - s.width) / 2);
    if (x < lo)
        x = lo;
    if (x + s.width > hi)
        x = std::max(lo, hi - s.width);
    title_->setFrame({x, std::round((b.height() - s.height) / 2), s.width, s.height});
}

void NavigationBar::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    Color tint = tintColor_.value_or(kDefaultTint);
    context.save();
    context.clipToRect(b);
    context.drawLinearGradient(Gradient{{{0, lighter(tint, 0.45)}, {0.5, lighter(tint, 0.2)}, {1, tint}}},
        {0, b.minY()}, {0, b.maxY()}, true, true);
    context.restore();
    // The light top line and dark bottom line are drawn after the gradient, which would otherwise
    // cover them.
    context.setFillColor(Color::white(1, 0.35));
    context.fillRect({b.x(), b.y(), b.width(), 1});
    context.setFillColor(scaled(tint, 0.55));
    context.fillRect({b.x(), b.maxY() - 1, b.width(), 1});
}

void NavigationBar::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    c.property<Color>("tintColor", [this](const Color& v) { setTintColor(v); });
}

}  // namespace platform
