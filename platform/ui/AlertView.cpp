/*
 * Shows a modal box over the whole window, with its texts drawn directly and its buttons as
 * subviews, and reports each stage to a delegate. An alert goes from show through a tap or a
 * direct dismissal to the finish step, and visible_ and dismissing_ turn away calls that come at
 * the wrong stage. boxFrame, layoutSubviews and drawRect each work out positions from the same
 * constants and text measurements, so a change of spacing in one must be made in the others. A
 * list of weak references records the alerts being shown without owning them.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Label.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Above the keyboard and everything else.
constexpr double kAlertLevel = 2000;
constexpr double kPadding = 12;
constexpr double kTopPadding = 16;
constexpr double kButtonHeight = 43;
constexpr double kButtonGap = 8;
constexpr double kBottomPadding = 14;

Font titleFont() { return Font::boldSystemFont(18); }
Font messageFont() { return Font::systemFont(16); }

std::vector<std::weak_ptr<AlertView>>& shownAlerts()
{
    // Allocated once and never freed, so the list can still be used while other statics are
    // destroyed at exit.
    static auto* list = new std::vector<std::weak_ptr<AlertView>>();
    return *list;
}

// The alert's glassy button.
class AlertButton final : public Button {
public:
    explicit AlertButton(bool cancel)
        : cancel_(cancel)
    {
    }
    void initWithFrame(const Rect& frame) override
    {
        Button::initWithFrame(frame);
        titleLabel()->setFont(Font::boldSystemFont(18));
        titleLabel()->setShadowColor(Color::white(0, 0.5));
        titleLabel()->setShadowOffset({0, -1});
        setTitleColor(Color::whiteColor());
    }
    void drawRect(DrawingContext& context, const Rect&) override
    {
        // Half a point of inset keeps the one-point outline of this shape inside the bounds.
        Rect r = bounds().insetBy(0.5, 0.5);
        Path shape = Path::roundedRect(r, 6);
        // The strength of the white laid over the box: brightest while pressed, faintest for the
        // cancel button.
        double base = isHighlighted() ? 0.45 : cancel_ ? 0.06 : 0.16;
        context.save();
        context.clipTo(shape);
        // The gradient covers the upper half and fades to base at the middle, where the flat lower
        // half goes on with the same value.
        context.drawLinearGradient(Gradient::between(Color::white(1, base + 0.18), Color::white(1, base)),
            {0, r.minY()}, {0, r.midY()}, true, false);
        context.setFillColor(Color::white(1, base));
        context.fillRect({r.x(), r.midY(), r.width(), r.height() / 2});
        context.restore();
        context.setStrokeColor(Color::white(0, 0.55));
        context.setLineWidth(1);
        context.stroke(Path::roundedRect(r.offsetBy(0, 1), 6));
        context.setStrokeColor(Color::white(1, 0.45));
        context.stroke(shape);
    }

private:
    bool cancel_;
};

}  // namespace

std::shared_ptr<AlertView> AlertView::withTitle(const std::optional<std::string>& title,
    const std::optional<std::string>& message, std::weak_ptr<AlertViewDelegate> delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    // The alert must already be owned by a shared pointer here, because adding a button makes
    // rebuildButtons call sharedAs.
    auto alert = View::create<AlertView>();
    alert->title_ = title.value_or("");
    alert->message_ = message.value_or("");
    alert->delegate_ = std::move(delegate);
    if (cancelButtonTitle) {
        alert->cancelIndex_ = alert->addButtonWithTitle(*cancelButtonTitle);
    }
    for (const auto& other : otherButtonTitles)
        alert->addButtonWithTitle(other);
    return alert;
}

AlertView::AlertView() = default;
AlertView::~AlertView() = default;

void AlertView::setTitle(const std::string& title)
{
    title_ = title;
    setNeedsLayout();
}

void AlertView::setMessage(const std::string& message)
{
    message_ = message;
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(const std::string& title)
{
    titles_.push_back(title);
    rebuildButtons();
    return static_cast<int>(titles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return titles_[static_cast<size_t>(index)];
}

void AlertView::setCancelButtonIndex(int index)
{
    // An index outside the list means no cancel button. The buttons are rebuilt because each one
    // takes its cancel look in its constructor.
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    rebuildButtons();
}

int AlertView::firstOtherButtonIndex() const
{
    // With three buttons and cancel at 0 this answers 1; with a lone cancel button, or no buttons,
    // it answers -1.
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_)
            return i;
    return -1;
}

void AlertView::rebuildButtons()
{
    // Every button is replaced, as its index is fixed in its action and its look at construction.
    // buttons_ stays parallel to titles_, which layoutSubviews and buttonFrameInWindow rely on
    // when they index it.
    for (auto& b : buttons_)
        b->removeFromSuperview();
    buttons_.clear();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = View::create<AlertButton>({}, i == cancelIndex_);
        button->setTitle(titles_[static_cast<size_t>(i)]);
        // The alert owns its buttons, so a strong reference in a button's action would form a
        // cycle and neither would be freed.
        std::weak_ptr<AlertView> weak = sharedAs<AlertView>();
        button->addAction([weak, i](Control&) {
            if (auto self = weak.lock())
                self->buttonTapped(i);
        }, ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

double AlertView::textHeight() const
{
    // The texts get 284 - 24 = 260 points of width. The gap of 8 counts only when both texts are
    // there: heights of 22 and 40 give 70, a message alone just 40. drawRect measures with the
    // same width and fonts.
    double room = kWidth - 2 * kPadding;
    double h = 0;
    if (!title_.empty())
        h += TextLayout::measure(title_, titleFont(), {room, 1e6}, LineBreakMode::WordWrap).height;
    if (!message_.empty())
        h += (h > 0 ? 8 : 0) + TextLayout::measure(message_, messageFont(), {room, 1e6}, LineBreakMode::WordWrap).height;
    return h;
}

Rect AlertView::boxFrame()
{
    // Two buttons share one row, otherwise each has its own. Three buttons with a cancel button
    // take 3 * 43 + 2 * 8 = 145 points, plus 8 more that set the cancel button apart, so 153.
    // Without buttons the 16 points between text and buttons go too.
    double rows = sideBySide() ? 1 : static_cast<double>(titles_.size());
    double buttons = rows > 0 ? rows * kButtonHeight + (rows - 1) * kButtonGap : 0;
    if (!sideBySide() && cancelIndex_ >= 0 && titles_.size() > 1)
        buttons += kButtonGap;
    double height = kTopPadding + textHeight() + (buttons > 0 ? 16 + buttons : 0) + kBottomPadding;
    Rect b = bounds();
    // Rounding puts the box on whole points: in a width of 320 it starts at 18.
    return {std::round((b.width() - kWidth) / 2), std::round((b.height() - height) / 2), kWidth, height};
}

void AlertView::layoutSubviews()
{
    Rect box = boxFrame();
    // The 16 is the same gap between text and buttons that boxFrame counts into the height.
    double y = box.y() + kTopPadding + textHeight() + 16;
    // Buttons reach one point further out than the texts on both sides: 262 wide, starting 11
    // points into the box.
    double inner = kWidth - 2 * kPadding + 2;
    double x = box.x() + kPadding - 1;
    if (sideBySide()) {
        // Two buttons with 10 points between them: (262 - 10) / 2 = 126 each.
        double w = (inner - 10) / 2;
        // Cancel goes left whatever its index; with cancel at 1, left is 1 and right is 0. Without
        // a cancel button the order of adding stands.
        int left = cancelIndex_ >= 0 ? cancelIndex_ : 0;
        int right = 1 - left;
        buttons_[static_cast<size_t>(left)]->setFrame({x, y, w, kButtonHeight});
        buttons_[static_cast<size_t>(right)]->setFrame({x + w + 10, y, w, kButtonHeight});
        return;
    }
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_)
            continue;
        buttons_[static_cast<size_t>(i)]->setFrame({x, y, inner, kButtonHeight});
        y += kButtonHeight + kButtonGap;
    }
    if (cancelIndex_ >= 0) {
        // y already stands one normal gap below the last button; this adds the extra gap that
        // boxFrame allows for.
        if (titles_.size() > 1)
            y += kButtonGap;
        buttons_[static_cast<size_t>(cancelIndex_)]->setFrame({x, y, inner, kButtonHeight});
    }
}

void AlertView::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    // The dimmed screen, darker towards the edges.
    cairo_t* cr = context.cairo();
    // Half the diagonal, so the darkest stop falls exactly on the corners.
    double r = std::hypot(b.width(), b.height()) / 2;
    cairo_pattern_t* dim = cairo_pattern_create_radial(b.midX(), b.midY(), 0, b.midX(), b.midY(), r);
    // These colours go straight to cairo, so the context's alpha is multiplied in by hand to let
    // the dimming fade with the alert.
    cairo_pattern_add_color_stop_rgba(dim, 0, 0, 0, 0, 0.35 * context.alpha());
    cairo_pattern_add_color_stop_rgba(dim, 1, 0, 0, 0, 0.72 * context.alpha());
    cairo_set_source(cr, dim);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_fill(cr);
    // cairo_set_source took its own reference, so ours is released here.
    cairo_pattern_destroy(dim);

    Rect box = boxFrame();
    // Inset by one point so that the two-point border drawn later stays within the box.
    Path outline = Path::roundedRect(box.insetBy(1, 1), 9);
    context.setFillColor(Color::white(0, 0.35));
    // A soft dark copy three points lower, painted first so that the box covers all but its lower
    // edge.
    context.fill(Path::roundedRect(box.offsetBy(0, 3), 10));
    context.save();
    context.clipTo(outline);
    context.drawLinearGradient(Gradient::between(Color::rgba(0.15, 0.24, 0.44), Color::rgba(0.04, 0.10, 0.27)),
        {0, box.minY()}, {0, box.maxY()}, true, true);
    // The glassy shine at the top.
    Path shine;
    shine.moveTo({box.minX(), box.minY()});
    shine.lineTo({box.maxX(), box.minY()});
    shine.lineTo({box.maxX(), box.minY() + 26});
    shine.curveTo({box.maxX() - box.width() / 3, box.minY() + 34}, {box.minX() + box.width() / 3, box.minY() + 34},
        {box.minX(), box.minY() + 26});
    shine.close();
    context.setFillColor(Color::white(1, 0.13));
    context.fill(shine);
    // The clip ends before the border is drawn; otherwise it would cut off the outer half of the
    // stroke.
    context.restore();
    context.setStrokeColor(Color::white(1, 0.85));
    context.setLineWidth(2);
    context.stroke(outline);

    double room = kWidth - 2 * kPadding;
    double y = box.y() + kTopPadding;
    if (!title_.empty()) {
        double h = TextLayout::measure(title_, titleFont(), {room, 1e6}, LineBreakMode::WordWrap).height;
        Rect t{box.x() + kPadding, y, room, h};
        // A dark copy one point higher makes the white text look engraved.
        context.drawText(title_, t.offsetBy(0, -1), titleFont(), Color::white(0, 0.6), TextAlignment::Center,
            LineBreakMode::WordWrap, 0);
        context.drawText(title_, t, titleFont(), Color::whiteColor(), TextAlignment::Center, LineBreakMode::WordWrap, 0);
        y += h + 8;
    }
    if (!message_.empty()) {
        double h = TextLayout::measure(message_, messageFont(), {room, 1e6}, LineBreakMode::WordWrap).height;
        Rect m{box.x() + kPadding, y, room, h};
        context.drawText(message_, m.offsetBy(0, -1), messageFont(), Color::white(0, 0.5), TextAlignment::Center,
            LineBreakMode::WordWrap, 0);
        context.drawText(message_, m, messageFont(), Color::whiteColor(), TextAlignment::Center,
            LineBreakMode::WordWrap, 0);
    }
}

void AlertView::show()
{
    if (visible_)
        return;
    Window* window = Window::keyWindow();
    if (!window && !Window::windows().empty())
        window = Window::windows().front();
    // Without any window nothing happens: the alert stays invisible and the delegate hears
    // nothing, so show can be called again later.
    if (!window)
        return;
    auto self = sharedAs<AlertView>();
    // Set before the delegate is told, so that a show from inside its callback returns at once.
    visible_ = true;
    dismissing_ = false;
    auto& list = shownAlerts();
    // Entries of alerts that were destroyed while listed are dropped here, as nothing else does it
    // until a dismissal finishes.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(self);
    if (auto d = delegate())
        d->willPresentAlertView(*this);
    setFrame(window->bounds());
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    layer().setZPosition(kAlertLevel);
    window->addSubview(self);
    // Set before the animation block, so that the fade has a transparent start.
    setAlpha(0);
    // Completions hold the alert weakly: the window keeps it while it shows.
    std::weak_ptr<AlertView> weak = self;
    View::animate(kFadeDuration, [this] { setAlpha(1); }, [weak](bool) {
        auto alert = weak.lock();
        // An alert dismissed during its fade-in is never reported as presented.
        if (alert && alert->visible_ && !alert->dismissing_)
            if (auto d = alert->delegate())
                d->didPresentAlertView(*alert);
    });
}

void AlertView::buttonTapped(int index)
{
    if (!visible_ || dismissing_)
        return;
    // Keeps the alert alive through the callbacks. The delegate may dismiss it from within
    // "clicked"; the call below then finds the flags changed and returns.
    auto self = sharedAs<AlertView>();
    if (auto d = delegate())
        d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!visible_ || dismissing_)
        return;
    auto self = sharedAs<AlertView>();
    // From here further taps and dismissals are ignored, so the delegate gets one "will" and one
    // "did" for each showing.
    dismissing_ = true;
    setUserInteractionEnabled(false);
    if (auto d = delegate())
        d->alertViewWillDismissWithButtonIndex(*this, index);
    // Takes the alert off the screen and puts its state back before telling the delegate, so that
    // the delegate can show the same alert again from the "did dismiss" callback.
    auto finish = [index](const std::shared_ptr<AlertView>& self) {
        self->removeFromSuperview();
        self->visible_ = false;
        self->dismissing_ = false;
        self->setUserInteractionEnabled(true);
        self->setAlpha(1);
        auto& list = shownAlerts();
        list.erase(std::remove_if(list.begin(), list.end(),
                       [&](const auto& w) { return w.expired() || w.lock() == self; }),
            list.end());
        if (auto d = self->delegate())
            d->alertViewDidDismissWithButtonIndex(*self, index);
    };
    // Without a window there is nothing to fade, so it finishes within this call; otherwise "did
    // dismiss" comes when the fade completes.
    if (!animated || !window()) {
        finish(self);
        return;
    }
    std::weak_ptr<AlertView> weak = self;
    View::animate(kFadeDuration, [this] { setAlpha(0); }, [finish, weak](bool) {
        if (auto alert = weak.lock())
            finish(alert);
    });
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    std::vector<std::shared_ptr<AlertView>> alive;
    // An alert that is fading out no longer counts, though it stays in the list until it has
    // finished.
    for (auto& weak : shownAlerts())
        if (auto alert = weak.lock(); alert && alert->visible_ && !alert->dismissing_)
            alive.push_back(alert);
    return alive;
}

std::optional<Rect> AlertView::buttonFrameInWindow(int index)
{
    if (index < 0 || index >= numberOfButtons())
        return std::nullopt;
    // Frames may still be waiting for a layout pass, for instance right after a button was added.
    layoutIfNeeded();
    const auto& button = buttons_[static_cast<size_t>(index)];
    return button->convertRectToView(button->bounds(), nullptr);
}

}  // namespace platform
