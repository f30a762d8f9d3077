/*
 * Keeps a tree of views with their geometry, appearance, layout, drawing, hit testing and
 * animation hooks. Setters compare, hand the old and new value to the shared Animator if it is
 * recording, store the new value and ask the window for a redraw. The stored fields are thus the
 * end state, while optional presentation values hold what is shown meanwhile. Rendering reads the
 * presentation values; hit testing and coordinate conversion read the stored ones. Parents own
 * children through shared pointers, and children point back with raw superview and window pointers
 * that attaching, detaching and destruction must keep in step.
 */
#include "platform/ui/View.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// These helpers pack a property into six numbers, with unused slots at zero. The slot order must
// match the presentation getters further down, which unpack the same indices.
AnimatedValue pointValue(Point p) { return {p.x, p.y, 0, 0, 0, 0}; }
AnimatedValue rectValue(const Rect& r) { return {r.x(), r.y(), r.width(), r.height(), 0, 0}; }
AnimatedValue scalarValue(double v) { return {v, 0, 0, 0, 0, 0}; }
AnimatedValue transformValue(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
AnimatedValue colorValue(const Color& c) { return {c.red, c.green, c.blue, c.alpha, 0, 0}; }

}  // namespace

View::View()
    : layer_(*this)
{
}

// Recognisers and children are held by shared pointers and may outlive this view, so their raw
// pointers back to it, and the children's window pointers, are cleared here.
View::~View()
{
    Animator::shared().forget(this);
    for (auto& recognizer : recognizers_)
        recognizer->setView(nullptr);
    for (auto& child : subviews_) {
        child->superview_ = nullptr;
        child->setWindowRecursively(nullptr);
    }
}

void View::initWithFrame(const Rect& frame) { setFrame(frame); }

// --- Geometry ---------------------------------------------------------------

Rect View::frame() const
{
    // The box is built around the origin, so the transform acts about the view's centre, and is
    // then moved to center_. Bounds of 100 by 50 with the centre at (60, 40) and no transform give
    // the frame (10, 15, 100, 50).
    Size s = bounds_.size;
    Rect local{-s.width / 2, -s.height / 2, s.width, s.height};
    Rect box = transform_.isIdentity() ? local : transform_.apply(local);
    return box.offsetBy(center_.x, center_.y);
}

// The frame is not stored: it is turned into a centre and a bounds size, and frame() derives it
// again from those.
void View::setFrame(const Rect& frame0)
{
    Rect frame = frame0.standardized();
    Size size = frame.size;
    // With a horizontal scale of 2, a frame 200 wide gives bounds 100 wide. A negative scale
    // counts by its magnitude, and a zero scale, which can't be divided by, leaves the size alone.
    if (!transform_.isIdentity()) {
        // Transformed: the centre follows the frame; a plain scale gives the
        // size back, any other transform keeps the size.
        if (transform_.isScaleAndTranslation() && transform_.a != 0 && transform_.d != 0)
            size = {frame.width() / std::fabs(transform_.a), frame.height() / std::fabs(transform_.d)};
        else
            size = bounds_.size;
    }
    setGeometry(frame.center(), size);
}

// Centre and size are handled apart, so a pure move neither records a bounds animation nor
// triggers layout. The bounds origin stays as it was.
void View::setGeometry(Point center, Size size)
{
    if (center != center_) {
        // The recording has to come before the assignment: without a running animation
        // presentationCenter() returns center_, and would otherwise report the new value as the
        // starting point. The same order holds in the other animated setters.
        animateChange(AnimatedProperty::Center, pointValue(presentationCenter()), pointValue(center));
        center_ = center;
        changed();
    }
    if (size != bounds_.size) {
        Rect old = bounds_;
        Rect next{bounds_.origin, size};
        animateChange(AnimatedProperty::Bounds, rectValue(presentationBounds()), rectValue(next));
        bounds_ = next;
        boundsSizeChanged(old.size);
    }
}

void View::setBounds(const Rect& bounds)
{
    // Negative sizes become zero. The origin is taken as given, since moving it shifts the content
    // inside the view.
    Rect next{bounds.origin, {std::max(0.0, bounds.width()), std::max(0.0, bounds.height())}};
    if (next == bounds_)
        return;
    animateChange(AnimatedProperty::Bounds, rectValue(presentationBounds()), rectValue(next));
    Size oldSize = bounds_.size;
    bounds_ = next;
    changed();
    // A change of origin alone needs only a redraw; layout and autoresizing depend on the size.
    if (oldSize != next.size)
        boundsSizeChanged(oldSize);
}

// Expects bounds_ to hold the new size already, as the children are resized from oldSize to
// bounds_.size.
void View::boundsSizeChanged(Size oldSize)
{
    changed();
    setNeedsLayout();
    if (autoresizesSubviews_) {
        // Iterates over a copy, so the loop stays valid and the children stay alive even if
        // resizing one of them alters the list.
        for (auto& child : std::vector<std::shared_ptr<View>>(subviews_))
            child->autoresize(oldSize, bounds_.size);
    }
}

void View::setCenter(Point center)
{
    if (center == center_)
        return;
    animateChange(AnimatedProperty::Center, pointValue(presentationCenter()), pointValue(center));
    center_ = center;
    changed();
}

void View::setTransform(const AffineTransform& transform)
{
    if (transform == transform_)
        return;
    animateChange(AnimatedProperty::Transform, transformValue(presentationTransform()), transformValue(transform));
    transform_ = transform;
    changed();
}

namespace {

// Shares `delta` among the flexible parts in proportion to their sizes.
void share(double delta, bool flexA, double& a, bool flexB, double& b, bool flexC, double& c)
{
    // The bools add up as 0 or 1, giving the number of flexible parts. With none, the delta is
    // dropped and all three parts keep their sizes.
    int count = flexA + flexB + flexC;
    if (count == 0 || delta == 0)
        return;
    double total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
    // Without any size to be in proportion to, the delta is split evenly: 30 over two flexible
    // margins of 0 gives 15 each.
    if (total <= 0) {
        double each = delta / count;
        if (flexA)
            a += each;
        if (flexB)
            b += each;
        if (flexC)
            c += each;
        return;
    }
    // Growing by 30 with a flexible left margin of 10 and a flexible width of 50 has a total of
    // 60, so the margin gains 5 and the width 25.
    double a0 = a, b0 = b, c0 = c;
    if (flexA)
        a += delta * a0 / total;
    if (flexB)
        b += delta * b0 / total;
    if (flexC)
        c += delta * c0 / total;
}

}  // namespace

// Splits each axis into near margin, size and far margin, which together make up the superview's
// old extent, and lets share() spread the change over the flexible ones. A child at x 10, 80 wide
// in a superview 100 wide has a right margin of 10; if the superview grows to 200 and only the
// width is flexible, the child becomes 180 wide.
void View::autoresize(Size oldSuper, Size newSuper)
{
    unsigned m = autoresizingMask_;
    if (m == AutoresizingNone)
        return;
    Rect f = frame();
    double left = f.x(), width = f.width(), right = oldSuper.width - f.maxX();
    share(newSuper.width - oldSuper.width, m & AutoresizingFlexibleLeftMargin, left, m & AutoresizingFlexibleWidth,
        width, m & AutoresizingFlexibleRightMargin, right);
    double top = f.y(), height = f.height(), bottom = oldSuper.height - f.maxY();
    share(newSuper.height - oldSuper.height, m & AutoresizingFlexibleTopMargin, top, m & AutoresizingFlexibleHeight,
        height, m & AutoresizingFlexibleBottomMargin, bottom);
    // A superview that shrinks by more than the flexible parts hold could push a size below zero,
    // hence the clamp.
    Rect next{left, top, std::max(0.0, width), std::max(0.0, height)};
    if (next != f)
        setFrame(next);
}

// --- Appearance ---------------------------------------------------------------

void View::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    // While an animation block is recording, even an unchanged alpha is passed on, because the
    // shown alpha may still differ from the stored one.
    if (alpha == alpha_ && !Animator::shared().isRecording())
        return;
    animateChange(AnimatedProperty::Alpha, scalarValue(presentationAlpha()), scalarValue(alpha));
    alpha_ = alpha;
    changed();
}

void View::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    changed();
}

void View::setBackgroundColor(const Color& color)
{
    if (color == backgroundColor_)
        return;
    // An animated value carries only the red, green, blue and alpha components, so a change from
    // or to a pattern takes effect at once.
    if (!color.isPattern() && !backgroundColor_.isPattern())
        animateChange(AnimatedProperty::BackgroundColor, colorValue(presentationBackgroundColor()), colorValue(color));
    backgroundColor_ = color;
    changed();
}

void View::setClipsToBounds(bool clip)
{
    clipsToBounds_ = clip;
    changed();
}

void View::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    changed();
}

void View::setContentStretch(const Rect& stretch)
{
    contentStretch_ = stretch;
    changed();
}

// Searches depth first, beginning with this view itself. If several views share the tag, the first
// one met in subview order wins.
View* View::viewWithTag(int tag)
{
    if (tag_ == tag)
        return this;
    for (auto& child : subviews_)
        if (View* found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

// --- Hierarchy ----------------------------------------------------------------

Window* View::window() const { return window_; }

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size() + 1); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    PELORA_ASSERT_MAIN_THREAD();
    // isDescendantOf() is true for an ancestor of this view as well, so this also keeps the tree
    // free of cycles.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    attach(view, index);
}

// Puts the view into this one's list, either by reordering it there or by moving it from
// elsewhere. The will callbacks run while the old links are in place, the did callbacks once the
// whole subtree has the new window. Indices past the end append.
void View::attach(const std::shared_ptr<View>& view, size_t index)
{
    auto keep = view;  // the old superview may hold the last reference
    // Already a child: only the order changes, so no hierarchy callbacks are sent.
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t from = static_cast<size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifts later entries down by one. Moving the view at 0 in front of the one at 2
        // must therefore insert at 1.
        if (index > from)
            --index;
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        changed();
        return;
    }
    Window* newWindow = window_;
    view->willMoveToSuperview(this);
    if (view->window_ != newWindow)
        view->willMoveToWindow(newWindow);
    if (view->superview_)
        view->detach();
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    view->superview_ = this;
    // Has to be read before setWindowRecursively() overwrites the view's window. That call
    // notifies only the descendants; the view's own window callbacks are sent from here.
    bool windowChanged = view->window_ != newWindow;
    view->setWindowRecursively(newWindow);
    changed();
    view->didMoveToSuperview();
    if (windowChanged)
        view->didMoveToWindow();
    didAddSubview(view.get());
}

// Cuts the link to the superview but leaves window_ to the caller. The caller must also hold a
// reference, since the parent's list may own the last one.
void View::detach()
{
    View* parent = superview_;
    if (!parent)
        return;
    parent->willRemoveSubview(this);
    auto& list = parent->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; });
    // Cleared before the erase, which can drop a reference to this very view. The parent is told
    // beforehand, while the view is still in its list.
    superview_ = nullptr;
    parent->changed();
    if (it != list.end())
        list.erase(it);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling)
{
    // An unknown sibling leaves the iterator at the end, so the view is added on top of the
    // others.
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    insertSubview(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // The end iterator must not be stepped past, so an unknown sibling again means appending.
    size_t index = it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1;
    insertSubview(view, index);
}

// Later entries are drawn later, so the front is the end of the list. A view that is not a child
// here is ignored.
void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end())
        return;
    // A copy of the pointer, because erasing invalidates the iterator and could release the view.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    changed();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end())
        return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    changed();
}

void View::exchangeSubviews(size_t first, size_t second)
{
    if (first >= subviews_.size() || second >= subviews_.size())
        return;
    std::swap(subviews_[first], subviews_[second]);
    changed();
}

// Requires the view to be owned by a shared pointer. The order matters: will callbacks, giving up
// first responder status, unlinking, clearing the window, then did callbacks.
void View::removeFromSuperview()
{
    PELORA_ASSERT_MAIN_THREAD();
    if (!superview_)
        return;
    // The superview may hold the last reference: stay alive until we return.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    Window* oldWindow = window_;
    willMoveToSuperview(nullptr);
    if (oldWindow) {
        willMoveToWindow(nullptr);
        // Done before detach(), as the window and the superview chain are still intact for the
        // resigning responder. The cast is needed because a responder need not be a view; focus
        // held anywhere in this subtree is given up too.
        if (Responder* first = oldWindow->firstResponder()) {
            auto* firstView = dynamic_cast<View*>(first);
            if (firstView && (firstView == this || firstView->isDescendantOf(this)))
                first->resignFirstResponder();
        }
    }
    detach();
    setWindowRecursively(nullptr);
    didMoveToSuperview();
    if (oldWindow)
        didMoveToWindow();
}

// A view counts as its own descendant. Null gives false, since the walk ends before comparing it.
bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

// A subtree shares one window pointer, so an equal pointer at the top means that nothing below
// needs an update. Callbacks go to the descendants only; the caller handles those of the view it
// started from.
void View::setWindowRecursively(Window* window)
{
    if (window_ == window)
        return;
    bool changedWindow = window_ != window;
    window_ = window;
    // Each child hears about the move before its own pointer changes, and again after its entire
    // subtree has switched.
    for (auto& child : subviews_) {
        if (changedWindow)
            child->willMoveToWindow(window);
        child->setWindowRecursively(window);
        if (changedWindow)
            child->didMoveToWindow();
    }
    // Requests made while the view had no window were dropped by changed(), so entering one asks
    // for a redraw. After leaving, there is no window to ask.
    if (window)
        changed();
}

// --- Layout -------------------------------------------------------------------

void View::setNeedsLayout()
{
    PELORA_ASSERT_MAIN_THREAD();
    needsLayout_ = true;
    changed();
}

// Works from the top down, so a parent can size its children before they lay out their own.
// Children are visited even when this view is up to date, because a deeper one may be marked.
void View::layoutIfNeeded()
{
    if (needsLayout_) {
        // Cleared before the call, so that a setNeedsLayout() made inside layoutSubviews()
        // survives for the next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    for (auto& child : std::vector<std::shared_ptr<View>>(subviews_))
        child->layoutIfNeeded();
}

// The default answer is the current size, whatever size is offered; overrides give sizeToFit()
// something to work with.
Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit()
{
    Size fit = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin, fit});
}

// --- Drawing ------------------------------------------------------------------

void View::changed()
{
    // A view outside a window has nothing to redraw; setWindowRecursively() makes up for it on
    // entry.
    if (window_)
        window_->setNeedsDisplayInWindow();
}

void View::setNeedsDisplay()
{
    PELORA_ASSERT_MAIN_THREAD();
    changed();
}

void View::drawRect(DrawingContext&, const Rect&) {}

// Returns the children from back to front. The raw pointers are valid only as long as subviews_
// keeps the children alive.
std::vector<View*> View::drawingOrder() const
{
    std::vector<View*> order;
    order.reserve(subviews_.size());
    bool layered = false;
    for (auto& child : subviews_) {
        order.push_back(child.get());
        layered = layered || child->layer_.zPosition() != 0;
    }
    // Sorting is skipped when every z position is zero. The stable sort keeps list order among
    // equals: z positions 0, 1, 0 draw as first, third, second.
    if (layered)
        std::stable_sort(order.begin(), order.end(),
            [](const View* a, const View* b) { return a->layer_.zPosition() < b->layer_.zPosition(); });
    return order;
}

namespace {

// Maps the centre of the bounds onto `center`, with the transform acting about that point. Bounds
// at y 20 and 100 high have their middle at 70; with the centre at y 50 and no transform, content
// at y 20 lands at 0, so raising the origin scrolls the content up.
AffineTransform toSuperview(Point center, const Rect& bounds, const AffineTransform& transform)
{
    double ox = bounds.x() + bounds.width() / 2, oy = bounds.y() + bounds.height() / 2;
    if (transform.isIdentity())
        return AffineTransform::translation(center.x - ox, center.y - oy);
    return AffineTransform::translation(-ox, -oy).concat(transform).concat(
        AffineTransform::translation(center.x, center.y));
}

}  // namespace

// Expects the context in the superview's coordinates and leaves it as it was. A hidden or fully
// transparent view takes its whole subtree with it.
void View::render(DrawingContext& context)
{
    if (hidden_)
        return;
    double alpha = presentationAlpha();
    if (alpha <= 0)
        return;
    context.save();
    context.concat(toSuperview(presentationCenter(), presentationBounds(), presentationTransform()));
    context.multiplyAlpha(alpha);
    if (layer_.shadowOpacity() > 0 && !layer_.shadowColor().isInvisible())
        renderWithShadow(context);
    else
        renderContent(context);
    context.restore();
}

// Paints from back to front: background, the view's own drawing, the children, drawOverSubviews()
// and the border. Called directly or on an offscreen context by renderWithShadow(), with the
// view's coordinates already set up.
void View::renderContent(DrawingContext& context)
{
    Rect bounds = presentationBounds();
    double radius = layer_.cornerRadius();
    Color background = presentationBackgroundColor();
    if (!background.isInvisible()) {
        context.setFillColor(background);
        if (radius > 0)
            context.fill(Path::roundedRect(bounds, radius));
        else
            context.fillRect(bounds);
    }
    bool clip = clipsToBounds_;
    if (clip) {
        context.save();
        if (radius > 0)
            context.clipTo(Path::roundedRect(bounds, radius));
        else
            context.clipToRect(bounds);
    }
    {
        // The scope and the saved state end before the children are drawn, so what drawRect() does
        // to the context can't leak into them.
        DrawingContext::Scope scope(context);
        context.save();
        drawRect(context, bounds);
        context.restore();
    }
    for (View* child : drawingOrder())
        child->render(context);
    drawOverSubviews(context, bounds);
    // The clip is lifted before the border is drawn, so the border is not cut by it.
    if (clip)
        context.restore();
    drawLayerDecorations(context, bounds);
}

void View::drawLayerDecorations(DrawingContext& context, const Rect& bounds)
{
    double width = layer_.borderWidth();
    if (width <= 0 || layer_.borderColor().isInvisible())
        return;
    context.save();
    context.setStrokeColor(layer_.borderColor());
    context.setLineWidth(width);
    // A stroke runs along the middle of its path, so the path moves in by half the width to keep
    // the border inside the bounds. A border of 4 is centred 2 inside the edge, and a corner
    // radius of 10 becomes 8.
    Rect inner = bounds.insetBy(width / 2, width / 2);
    double radius = std::max(0.0, layer_.cornerRadius() - width / 2);
    context.stroke(radius > 0 ? Path::roundedRect(inner, radius) : Path::rect(inner));
    context.restore();
}

namespace {

// Three box blurs of the alpha channel approximate a gaussian.
void blurAlpha(cairo_surface_t* surface, double sigma)
{
    // Expects a flushed surface with one byte per pixel, as the indexing below moves one byte for
    // each pixel. The stride may be larger than the width.
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Sigma 4 gives 3.72, rounded to a radius of 4 and so a window of 9 pixels. The minimum of 1
    // means that even a zero sigma blurs a little.
    int radius = std::max(1, static_cast<int>(std::lround(sigma * 0.93)));
    std::vector<unsigned char> line(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        int n = horizontal ? w : h, count = horizontal ? h : w;
        for (int k = 0; k < count; ++k) {
            auto at = [&](int i) -> unsigned char& {
                return horizontal ? data[static_cast<size_t>(k) * stride + i] : data[static_cast<size_t>(i) * stride + k];
            };
            // The results overwrite the pixels in place, so the sums have to read from a copy of
            // the row or column.
            for (int i = 0; i < n; ++i)
                line[static_cast<size_t>(i)] = at(i);
            int sum = 0, window = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < n) ? line[static_cast<size_t>(i)] : 0;
            for (int i = 0; i < n; ++i) {
                at(i) = static_cast<unsigned char>(sum / window);
                int out = i - radius, in = i + radius + 1;
                sum -= (out >= 0 && out < n) ? line[static_cast<size_t>(out)] : 0;
                sum += (in >= 0 && in < n) ? line[static_cast<size_t>(in)] : 0;
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    // The pixels were written behind cairo's back, so it must be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(surface);
}

}  // namespace

// Draws the content into an image, blurs a copy of its alpha into a shadow and paints first the
// shadow, then the content. The shadow therefore follows the shape of what was drawn, children
// included, not just the bounds.
void View::renderWithShadow(DrawingContext& context)
{
    double s = context.scale();
    Rect bounds = presentationBounds();
    // Leaves room around the bounds for the blur to fade out: a shadow radius of 10 pads each side
    // by 22.
    double pad = layer_.shadowRadius() * 2 + 2;
    Rect area = bounds.insetBy(-pad, -pad).integral();
    int w = static_cast<int>(std::ceil(area.width() * s)), h = static_cast<int>(std::ceil(area.height() * s));
    // An empty or very large image is not created; the view is then drawn directly, without its
    // shadow.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        renderContent(context);
        return;
    }
    cairo_surface_t* content = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    {
        cairo_t* cr = cairo_create(content);
        // The image is in device pixels, so drawing is scaled up by s and shifted to put the
        // corner of `area` at pixel (0, 0). Both compositing steps below undo this with a
        // translation to `area` and a scale of 1 / s.
        cairo_scale(cr, s, s);
        cairo_translate(cr, -area.x(), -area.y());
        DrawingContext offscreen(cr, s);
        renderContent(offscreen);
        cairo_destroy(cr);
    }
    cairo_surface_flush(content);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    {
        cairo_t* cr = cairo_create(mask);
        // An A8 surface stores only alpha, so painting the content into it drops the colours.
        cairo_set_source_surface(cr, content, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(mask);
    // The radius is in view units and the blur works in pixels: a radius of 10 at scale 2 gives a
    // sigma of 10 pixels.
    blurAlpha(mask, layer_.shadowRadius() * s / 2);
    cairo_t* cr = context.cairo();
    const Color& sc = layer_.shadowColor();
    cairo_save(cr);
    cairo_translate(cr, area.x() + layer_.shadowOffset().width, area.y() + layer_.shadowOffset().height);
    cairo_scale(cr, 1 / s, 1 / s);
    // The mask supplies only the shape; colour and strength come from here. The context's alpha is
    // applied to the shadow and to the finished content image, so overlapping children fade as one
    // picture.
    cairo_set_source_rgba(cr, sc.red, sc.green, sc.blue, sc.alpha * layer_.shadowOpacity() * context.alpha());
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, area.x(), area.y());
    cairo_scale(cr, 1 / s, 1 / s);
    cairo_set_source_surface(cr, content, 0, 0);
    cairo_paint_with_alpha(cr, context.alpha());
    cairo_restore(cr);
    // cairo surfaces are reference counted by hand, so both references created above are released
    // here.
    cairo_surface_destroy(mask);
    cairo_surface_destroy(content);
}

// --- Coordinates --------------------------------------------------------------

AffineTransform View::transformToSuperview() const { return toSuperview(center_, bounds_, transform_); }

// Chains the steps up to the topmost view, whose own placement is left out: its bounds are the
// common coordinate space. Converting between two views therefore makes sense only if they share
// the same top.
AffineTransform View::transformToWindow() const
{
    AffineTransform t;
    for (const View* v = this; v->superview_; v = v->superview_)
        t = t.concat(v->transformToSuperview());
    return t;
}

Point View::convertPointToView(Point p, const View* view) const
{
    Point inWindow = transformToWindow().apply(p);
    // Goes through the shared top space: out of this view, then back down into the other. A null
    // view leaves the result in that space.
    return view ? view->transformToWindow().inverted().apply(inWindow) : inWindow;
}

Point View::convertPointFromView(Point p, const View* view) const
{
    Point inWindow = view ? view->transformToWindow().apply(p) : p;
    return transformToWindow().inverted().apply(inWindow);
}

Rect View::convertRectToView(const Rect& r, const View* view) const
{
    // Both transforms are combined before being applied, so the rectangle is mapped once. Boxing
    // it in the top space first could enlarge it when views are rotated.
    AffineTransform t = transformToWindow();
    if (view)
        t = t.concat(view->transformToWindow().inverted());
    return t.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const
{
    AffineTransform t = view ? view->transformToWindow() : AffineTransform();
    t = t.concat(transformToWindow().inverted());
    return t.apply(r);
}

// --- Events -------------------------------------------------------------------

bool View::pointInside(Point point, const Event*) const { return bounds_.contains(point); }

// Takes a point in this view's own coordinates and returns the deepest view under it, or null. A
// point outside this view is refused before the children are asked, so parts of children that
// stick out can't be hit.
View* View::hitTest(Point point, const Event* event)
{
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    auto order = drawingOrder();
    // Keep the children alive while their hit tests run.
    std::vector<std::shared_ptr<View>> keep(subviews_);
    // Goes backwards through the drawing order, so the child drawn on top is asked first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        View* child = *it;
        // A view scaled to nothing covers no point (its transform has no inverse).
        AffineTransform toChild = child->transformToSuperview();
        if (!toChild.isInvertible())
            continue;
        Point inChild = toChild.inverted().apply(point);
        if (View* hit = child->hitTest(inChild, event))
            return hit;
    }
    return this;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    if (View* old = recognizer->view()) {
        // Adding a recogniser again to the same view does nothing; one belonging to another view
        // is moved, so it has one view at a time.
        if (old == this)
            return;
        old->removeGestureRecognizer(recognizer.get());
    }
    recognizers_.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
        [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    // The list may own the last reference, and the recogniser has to survive until its view
    // pointer is cleared.
    auto keep = *it;
    recognizers_.erase(it);
    keep->setView(nullptr);
}

// A view with a controller passes events on to it rather than directly to the superview.
Responder* View::nextResponder() const
{
    if (controller_)
        return controller_;
    return superview_;
}

// --- Animations ---------------------------------------------------------------

void View::animate(TimeInterval duration, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::animate(TimeInterval duration, TimeInterval delay, AnimationOptions options,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // Setters called between begin() and end() find the animator recording and report their
    // changes through animateChange(). The pair runs even without an animations function.
    Animator::shared().begin(duration, delay, options, std::move(completion));
    if (animations)
        animations();
    Animator::shared().end();
}

void View::setAnimationsEnabled(bool enabled) { Animator::shared().setEnabled(enabled); }
bool View::areAnimationsEnabled() { return Animator::shared().enabled(); }

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    // The previous setting is restored, not simply switched on, so nested calls work. The
    // destructor does it, which also covers an exception thrown by `changes`.
    bool was = areAnimationsEnabled();
    setAnimationsEnabled(false);
    struct Restore {
        bool on;
        ~Restore() { setAnimationsEnabled(on); }
    } restore{was};
    changes();
}

// Callers pass the shown value as `from`, so a change made in the middle of an animation continues
// from what is on screen instead of jumping.
void View::animateChange(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to)
{
    if (Animator::shared().isRecording())
        Animator::shared().record(*this, property, from, to);
}

// Sets the shown value of one property; an empty value removes it, and the getters return to the
// stored field. The storage is created with the first real value, so views that never animate
// don't carry it.
void View::setPresentationValue(AnimatedProperty property, const std::optional<AnimatedValue>& value)
{
    if (!presentation_) {
        if (!value)
            return;
        presentation_ = std::make_unique<Presentation>();
    }
    switch (property) {
    case AnimatedProperty::Center:
        presentation_->center = value;
        break;
    case AnimatedProperty::Bounds:
        presentation_->bounds = value;
        break;
    case AnimatedProperty::Alpha:
        presentation_->alpha = value;
        break;
    case AnimatedProperty::Transform:
        presentation_->transform = value;
        break;
    case AnimatedProperty::BackgroundColor:
        presentation_->background = value;
        break;
    }
    changed();
}

Point View::presentationCenter() const
{
    if (presentation_ && presentation_->center)
        return {(*presentation_->center)[0], (*presentation_->center)[1]};
    return center_;
}

Rect View::presentationBounds() const
{
    if (presentation_ && presentation_->bounds) {
        const auto& v = *presentation_->bounds;
        // Sizes are clamped on the way out, as setPresentationValue() stores whatever it is given.
        return {v[0], v[1], std::max(0.0, v[2]), std::max(0.0, v[3])};
    }
    return bounds_;
}

double View::presentationAlpha() const
{
    if (presentation_ && presentation_->alpha)
        return std::clamp((*presentation_->alpha)[0], 0.0, 1.0);
    return alpha_;
}

AffineTransform View::presentationTransform() const
{
    if (presentation_ && presentation_->transform) {
        const auto& v = *presentation_->transform;
        return {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    return transform_;
}

Color View::presentationBackgroundColor() const
{
    if (presentation_ && presentation_->background) {
        const auto& v = *presentation_->background;
        return Color::rgba(v[0], v[1], v[2], v[3]);
    }
    return backgroundColor_;
}

// The same calculation as frame(), made from the shown values.
Rect View::presentationFrame() const
{
    Rect b = presentationBounds();
    Point c = presentationCenter();
    Rect local{-b.width() / 2, -b.height() / 2, b.width(), b.height()};
    AffineTransform t = presentationTransform();
    return (t.isIdentity() ? local : t.apply(local)).offsetBy(c.x, c.y);
}

// --- Layer ----------------------------------------------------------------------

void Layer::changed() { view_.setNeedsDisplay(); }
// The layer's own values take effect at once, without being recorded for animation. Radii and
// widths are kept from going negative, and the drawing code relies on zero meaning none.
void Layer::setCornerRadius(double r) { cornerRadius_ = std::max(0.0, r), changed(); }
void Layer::setBorderWidth(double w) { borderWidth_ = std::max(0.0, w), changed(); }
void Layer::setBorderColor(const Color& c) { borderColor_ = c, changed(); }
void Layer::setShadowColor(const Color& c) { shadowColor_ = c, changed(); }
void Layer::setShadowOpacity(double o) { shadowOpacity_ = std::clamp(o, 0.0, 1.0), changed(); }
void Layer::setShadowRadius(double r) { shadowRadius_ = std::max(0.0, r), changed(); }
void Layer::setShadowOffset(Size s) { shadowOffset_ = s, changed(); }
void Layer::setZPosition(double z) { zPosition_ = z, changed(); }
// Clipping, transform and opacity live in the view alone. Setting them through the layer thus goes
// through the view's setters, and transform and opacity changes can be animated.
bool Layer::masksToBounds() const { return view_.clipsToBounds(); }
void Layer::setMasksToBounds(bool clip) { view_.setClipsToBounds(clip); }
Transform3D Layer::transform() const { return Transform3D::fromAffine(view_.transform()); }
void Layer::setTransform(const Transform3D& t) { view_.setTransform(t.affine()); }
double Layer::opacity() const { return view_.alpha(); }
void Layer::setOpacity(double o) { view_.setAlpha(o); }

// Binds property names to setters, so loaded values get the same clamping and redraw requests as
// values set in code. The lambdas capture this view and must not run after it is gone.
void View::connectInterface(InterfaceConnections& c)
{
    Responder::connectInterface(c);
    c.property<Color>("backgroundColor", [this](const Color& v) { setBackgroundColor(v); });
    c.property<int>("tag", [this](int v) { setTag(v); });
    c.property<bool>("hidden", [this](bool v) { setHidden(v); });
    c.property<double>("alpha", [this](double v) { setAlpha(v); });
    c.property<bool>("opaque", [this](bool v) { setOpaque(v); });
    c.property<bool>("clipsToBounds", [this](bool v) { setClipsToBounds(v); });
    c.property<bool>("userInteractionEnabled", [this](bool v) { setUserInteractionEnabled(v); });
    c.property<bool>("multipleTouchEnabled", [this](bool v) { setMultipleTouchEnabled(v); });
    c.flagsProperty("autoresizing",
        {{"none", AutoresizingNone}, {"flexibleLeftMargin", AutoresizingFlexibleLeftMargin},
            {"flexibleWidth", AutoresizingFlexibleWidth}, {"flexibleRightMargin", AutoresizingFlexibleRightMargin},
            {"flexibleTopMargin", AutoresizingFlexibleTopMargin}, {"flexibleHeight", AutoresizingFlexibleHeight},
            {"flexibleBottomMargin", AutoresizingFlexibleBottomMargin}},
        [this](unsigned v) { setAutoresizingMask(v); }, true);
    c.property<bool>("autoresizesSubviews", [this](bool v) { setAutoresizesSubviews(v); });
    c.property<Rect>("contentStretch", [this](const Rect& v) { setContentStretch(v); });
    c.property<double>("cornerRadius", [this](double v) { layer().setCornerRadius(v); });
    c.property<double>("borderWidth", [this](double v) { layer().setBorderWidth(v); });
    c.property<Color>("borderColor", [this](const Color& v) { layer().setBorderColor(v); });
    c.choiceProperty<ContentMode>("contentMode",
        {{"scaleToFill", ContentMode::ScaleToFill}, {"scaleAspectFit", ContentMode::ScaleAspectFit},
            {"scaleAspectFill", ContentMode::ScaleAspectFill}, {"redraw", ContentMode::Redraw},
            {"center", ContentMode::Center}, {"top", ContentMode::Top}, {"bottom", ContentMode::Bottom},
            {"left", ContentMode::Left}, {"right", ContentMode::Right}, {"topLeft", ContentMode::TopLeft},
            {"topRight", ContentMode::TopRight}, {"bottomLeft", ContentMode::BottomLeft},
            {"bottomRight", ContentMode::BottomRight}},
        [this](ContentMode v) { setContentMode(v); });
}

}  // namespace platform
