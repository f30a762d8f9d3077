#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/Animation.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DrawingContext;
class GestureRecognizer;
class Window;

// How a view grows with its superview, in the platform's bits.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

// How content (a picture) is fitted into the bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// A rectangle of the screen that draws itself and its subviews and takes
// touches. Views are held by shared_ptr: a parent owns its subviews, a
// subview knows its parent by a plain pointer that the parent keeps valid.
//
// Make views with View::create<T>(frame, constructor arguments...): it
// calls the virtual initWithFrame(), which sets the frame through the
// (overridable) setFrame(), as the platform does at creation.
//
// Geometry follows the platform: the frame is derived from the centre, the
// bounds' size and the transform (its bounding box when transformed);
// setting the bounds keeps the centre; the transform turns and scales about
// the centre; the bounds' origin shifts the content (scrolling).
class View : public Responder {
public:
    template <class T = View, class... Args>
    static std::shared_ptr<T> create(const Rect& frame = {}, Args&&... args)
    {
        auto view = std::make_shared<T>(std::forward<Args>(args)...);
        view->initWithFrame(frame);
        return view;
    }

    View();
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Set-up at creation; subclasses call the base first.
    virtual void initWithFrame(const Rect& frame);

    // --- Geometry -------------------------------------------------------
    virtual Rect frame() const;
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    virtual void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    virtual void setTransform(const AffineTransform& transform);

    // --- Appearance -----------------------------------------------------
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clip);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // The stretchable part of the content, in unit coordinates (0 to 1).
    const Rect& contentStretch() const { return contentStretch_; }
    void setContentStretch(const Rect& stretch);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    View* viewWithTag(int tag);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

    // --- Hierarchy ------------------------------------------------------
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    Window* window() const;
    // Adding a view that has another superview moves it; adding a subview
    // again moves it to the top.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(size_t first, size_t second);
    // Safe inside the view's own callbacks: the view lives until the caller's
    // reference goes.
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;

    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // --- Layout ---------------------------------------------------------
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs layoutSubviews where asked, for this view and below.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The properties every view takes from interface files.
    void connectInterface(InterfaceConnections& connections) override;
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // --- Drawing --------------------------------------------------------
    void setNeedsDisplay();
    // The view's own content, drawn in its bounds' coordinates through
    // DrawingContext::current() (also passed here).
    virtual void drawRect(DrawingContext& context, const Rect& rect);
    // Drawn over the subviews, in the same coordinates (scroll indicators).
    virtual void drawOverSubviews(DrawingContext& /*context*/, const Rect& /*rect*/) {}
    // Draws the view and its subviews as they are on screen now.
    void render(DrawingContext& context);

    // --- Coordinates ----------------------------------------------------
    // From this view's coordinates to its superview's.
    AffineTransform transformToSuperview() const;
    // From this view's coordinates to the window's (or the topmost view's).
    AffineTransform transformToWindow() const;
    // `view` none means the window.
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;

    // --- Events ---------------------------------------------------------
    // The deepest visible, interactive view under `point` (in this view's
    // coordinates): later subviews first; hidden views, views with alpha
    // under 0.01 and views without user interaction are passed over.
    virtual View* hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    Responder* nextResponder() const override;
    Window* windowForInput() const override { return window(); }
    // The controller whose view this is: it comes next in the responder chain.
    void setViewController(Responder* controller) { controller_ = controller; }
    Responder* viewController() const { return controller_; }

    // Text shown by the view (labels, button titles), for finding views in tests.
    virtual std::string textContent() const { return {}; }

    // --- Animations -----------------------------------------------------
    static void animate(TimeInterval duration, const std::function<void()>& animations,
        std::function<void(bool finished)> completion = {});
    static void animate(TimeInterval duration, TimeInterval delay, AnimationOptions options,
        const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Runs `changes` as plain changes, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);
    // What is on screen during an animation (the model value otherwise).
    Point presentationCenter() const;
    Rect presentationBounds() const;
    double presentationAlpha() const;
    AffineTransform presentationTransform() const;
    Color presentationBackgroundColor() const;
    Rect presentationFrame() const;

    // The animator's side.
    void setPresentationValue(AnimatedProperty property, const std::optional<AnimatedValue>& value);

protected:
    // Marks the window for redrawing.
    void changed();

private:
    friend class Window;
    void setGeometry(Point center, Size size);
    void boundsSizeChanged(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void attach(const std::shared_ptr<View>& view, size_t index);
    void detach();
    void setWindowRecursively(Window* window);
    std::vector<View*> drawingOrder() const;
    void animateChange(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to);
    void drawLayerDecorations(DrawingContext& context, const Rect& bounds);
    void renderWithShadow(DrawingContext& context);
    void renderContent(DrawingContext& context);

    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Responder* controller_ = nullptr;

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clearColor();
    bool clipsToBounds_ = false;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Rect contentStretch_{0, 0, 1, 1};
    Layer layer_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool animating_ = false;

    struct Presentation {
        std::optional<AnimatedValue> center, bounds, alpha, transform, background;
    };
    std::unique_ptr<Presentation> presentation_;
};

}  // namespace platform
