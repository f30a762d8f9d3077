/*
 * Forms the top of a view tree: routes input into it, draws it into a cairo surface and has a
 * backend show the result. Touches go to the dispatcher, wheel events to the view under the
 * pointer, and text and keys to the first responder. displayIfNeeded() does nothing until the
 * window is dirty, then settles layout, draws the frame and presents it. All windows share one
 * list, one key window and one hook that installs root views. The input and display calls belong
 * on the main thread.
 */
#include "platform/ui/Window.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/WindowBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

// Allocated on first use and not freed, so a window destroyed late in program exit can still take
// itself off the list.
std::vector<Window*>& allWindows()
{
    static auto* windows = new std::vector<Window*>();
    return *windows;
}

Window* theKeyWindow = nullptr;

// Holds an empty function until one is set, which setRootViewController() tests for before
// calling.
Window::RootViewInstaller& installer()
{
    static auto* hook = new Window::RootViewInstaller();
    return *hook;
}

}  // namespace

Window::Window()
    : dispatcher_(std::make_unique<TouchDispatcher>(*this))
{
    allWindows().push_back(this);
}

// The backend was attached to this window, so it is detached before the members go. The list and
// the key window hold plain pointers and must drop this one too.
Window::~Window()
{
    if (backend_)
        backend_->detach();
    auto& list = allWindows();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (theKeyWindow == this)
        theKeyWindow = nullptr;
    if (frame_)
        cairo_surface_destroy(frame_);
}

void Window::initWithFrame(const Rect& frame)
{
    // A window is its own window_. Setting it before the base call means a setFrame() reached from
    // there already finds it.
    window_ = this;
    View::initWithFrame(frame);
}

// Returns a copy, so a caller can loop over it while windows are made or destroyed.
std::vector<Window*> Window::windows() { return allWindows(); }
Window* Window::keyWindow() { return theKeyWindow; }

void Window::makeKeyWindow()
{
    theKeyWindow = this;
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    setHidden(false);
    // A backend set beforehand is kept; one is created only when there is none.
    if (!backend_) {
        std::string message;
        auto backend = WindowBackend::createForThisRun(&message);
        if (!message.empty())
            std::fprintf(stderr, "%s\n", message.c_str());
        setBackend(std::move(backend));
    }
    setNeedsDisplayInWindow();
}

// The old backend is detached before the new one is attached, so two are not attached at once.
// Null leaves the window without one, and frames are still drawn into frame_.
void Window::setBackend(std::unique_ptr<WindowBackend> backend)
{
    if (backend_)
        backend_->detach();
    backend_ = std::move(backend);
    if (backend_)
        backend_->attach(*this);
    setNeedsDisplayInWindow();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Keeps the old controller alive while the hook takes its view down. Passing the current
    // controller again removes and reinserts its view, with the disappear and appear hooks.
    auto previous = rootViewController_;
    rootViewController_ = std::move(controller);
    if (installer())
        installer()(*this, previous.get(), rootViewController_.get());
    setNeedsDisplayInWindow();
}

void Window::setRootViewInstaller(RootViewInstaller hook) { installer() = std::move(hook); }

void Window::setStatusBarHidden(bool hidden)
{
    statusBarHidden_ = hidden;
    setNeedsDisplayInWindow();
}

// The bar's height comes off the top only: were it 20, bounds of 320 by 480 would give {0, 20,
// 320, 460}, or the full size with the bar hidden.
Rect Window::applicationFrame() const
{
    Rect b = bounds();
    double top = statusBarHidden_ ? 0 : kStatusBarHeight;
    return {0, top, b.width(), b.height() - top};
}

// --- Input ----------------------------------------------------------------------

void Window::sendTouches(const std::vector<TouchInput>& touches)
{
    PELORA_ASSERT_MAIN_THREAD();
    // A touch handler may release the last other reference to the window; this one keeps it and
    // its dispatcher alive until handle() returns.
    auto self = shared_from_this();
    dispatcher_->handle(touches);
}

bool Window::sendWheel(const WheelEvent& event)
{
    PELORA_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    // Settles layout first, so the hit test uses up-to-date frames.
    layoutTree();
    Event probe(Event::Type::Wheel, currentClock().now());
    View* hit = hitTest(event.location, &probe);
    if (!hit)
        return false;
    auto keep = hit->shared_from_this();
    return hit->scrollWheel(event);
}

// Empty text is dropped here, whereas sendMarkedText() passes it on.
void Window::sendText(const std::string& text)
{
    PELORA_ASSERT_MAIN_THREAD();
    Responder* first = firstResponder();
    if (!first || text.empty())
        return;
    // Inserting text can lead to the responder being released, so it is held for the call.
    auto keep = first->shared_from_this();
    first->insertText(text);
}

void Window::sendMarkedText(const std::string& text, int cursor)
{
    PELORA_ASSERT_MAIN_THREAD();
    Responder* first = firstResponder();
    if (!first)
        return;
    auto keep = first->shared_from_this();
    first->setMarkedText(text, cursor);
}

void Window::sendKey(Key key)
{
    PELORA_ASSERT_MAIN_THREAD();
    Responder* first = firstResponder();
    if (!first)
        return;
    auto keep = first->shared_from_this();
    // As the phone's keyboard does: return types a line end, backspace deletes.
    if (key == Key::Return)
        first->insertText("\n");
    else if (key == Key::Backspace)
        first->deleteBackward();
    else
        first->keyPressed(key);
}

// The strong reference ends on return, so the pointer lasts only while something else owns the
// responder. Callers that go on to use it take their own reference at once.
Responder* Window::firstResponder() const
{
    auto first = firstResponder_.lock();
    return first.get();
}

// Being first responder does not keep an object alive, as the link is weak. The link is stored
// before the backend, the callback and the keyboard are told, so all of them see the new one. Null
// reports text input off, with no rectangle.
void Window::setFirstResponder(Responder* responder)
{
    if (responder)
        firstResponder_ = responder->weak_from_this();
    else
        firstResponder_.reset();
    bool on = responder && responder->acceptsTextInput();
    auto where = responder ? responder->textInputRect() : std::nullopt;
    if (backend_)
        backend_->textInputChanged(on, where);
    if (onTextInputChanged)
        onTextInputChanged(on, where);
    if (!switchingFirstResponder_)
        Keyboard::firstResponderChanged(*this, responder);
}

// --- Drawing ----------------------------------------------------------------------

double Window::scale() const { return Screen::main().scale(); }

// The backend may name its own scale for shown frames; otherwise the screen's is used.
// renderImage() uses scale(), so its pictures do not depend on the backend.
double Window::frameScale() const
{
    auto shown = backend_ ? backend_->frameScale() : std::nullopt;
    return shown.value_or(scale());
}

void Window::layoutTree()
{
    // Layout may ask for more layout (a view sizing its subviews); a few passes settle it.
    for (int pass = 0; pass < 4 && needsLayoutAnywhere(); ++pass)
        layoutIfNeeded();
}

// Walks the tree with its own stack and stops at the first view that asks for layout, hidden ones
// included.
bool Window::needsLayoutAnywhere() const
{
    std::vector<const View*> stack{this};
    while (!stack.empty()) {
        const View* v = stack.back();
        stack.pop_back();
        if (v->needsLayout())
            return true;
        for (const auto& child : v->subviews())
            stack.push_back(child.get());
    }
    return false;
}

namespace {

// Five bars of full signal, rising left to right, from x.
double drawSignalBars(DrawingContext& context, double x)
{
    context.setFillColor(Color::whiteColor());
    // Heights run 3, 5, 7, 9, 11, all standing on y = 15. Bars are 2 wide and start 3 apart, so
    // the last ends at x + 14 and the result leaves a gap of 1.
    for (int i = 0; i < 5; ++i) {
        double h = 3 + 2 * i;
        context.fillRect({x + 3.0 * i, 15 - h, 2, h});
    }
    return x + 15;
}

// The Wi-Fi fan: a dot and two arcs above it, its foot at (x + 7, 15).
double drawWifiMark(DrawingContext& context, double x)
{
    // y grows downwards, so angles from -135 to -45 degrees open upwards. The wedge reaches radius
    // 3.5; strokes 1.6 wide cover 5.7 to 7.3 and 8.7 to 10.3, which leaves clear gaps.
    Point foot{x + 7, 15};
    context.setFillColor(Color::whiteColor());
    context.fill(Path().moveTo(foot).addArc(foot, 3.5, -M_PI * 3 / 4, -M_PI / 4, true).close());
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(1.6);
    for (double r : {6.5, 9.5})
        context.stroke(Path().addArc(foot, r, -M_PI * 3 / 4, -M_PI / 4, true));
    return x + 14;
}

// A full battery: its outline, its tip and the charge, ending at `right`.
void drawBattery(DrawingContext& context, double right)
{
    // The body ends at right - 2 and the 2-wide tip fills the rest. The half-unit inset keeps the
    // 1-wide outline inside the body, and the inset of 2 leaves a charge of 18 by 5.
    Rect body{right - 24, 6, 22, 9};
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(1);
    context.stroke(Path::roundedRect(body.insetBy(0.5, 0.5), 1.5));
    context.setFillColor(Color::whiteColor());
    context.fillRect({body.maxX(), body.y() + 3, 2, 3});
    context.fillRect(body.insetBy(2, 2));
}

}  // namespace

void Window::drawStatusBar(DrawingContext& context)
{
    if (statusBarHidden_)
        return;
    Rect bar{0, 0, bounds().width(), kStatusBarHeight};
    context.setFillColor(Color::blackColor());
    context.fillRect(bar);
    // Static, so the layouts are reused from frame to frame and shared by all windows.
    static TextLayout carrier, clock;
    Font font = Font::boldSystemFont(12);
    // The bars start at 5 and return 20, so the carrier text starts at 24.
    double x = drawSignalBars(context, 5) + 4;
    carrier.set("PELORA", font, 0, 0, LineBreakMode::Clip, TextAlignment::Left, 1);
    carrier.draw(context, {x, (kStatusBarHeight - carrier.size().height) / 2}, Color::whiteColor());
    drawWifiMark(context, x + carrier.size().width + 4);
    std::time_t now = static_cast<std::time_t>(currentClock().dateNow());
    std::tm local{};
    localtime_r(&now, &local);
    // The longest time, such as 23:59, takes six bytes with its terminator. Hours are not padded:
    // five past nine is 9:05.
    char text[8];
    std::snprintf(text, sizeof text, "%d:%02d", local.tm_hour, local.tm_min);
    clock.set(text, font, 0, 0, LineBreakMode::Clip, TextAlignment::Left, 1);
    clock.draw(context, {(bar.width() - clock.size().width) / 2, (kStatusBarHeight - clock.size().height) / 2},
        Color::whiteColor());
    drawBattery(context, bar.width() - 7);
}

// Drawing is in points, scaled by s to pixels. Black is painted first because frame_ is reused and
// would otherwise show the last frame through clear areas. The status bar comes after the tree and
// so covers it.
void Window::renderInto(cairo_surface_t* surface, double s)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, s, s);
    {
        // The inner block ends the context's life before the cairo_t it draws with is destroyed.
        DrawingContext context(cr, s);
        render(context);
        drawStatusBar(context);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

std::shared_ptr<Image> Window::renderImage()
{
    layoutTree();
    double s = scale();
    int w = static_cast<int>(std::lround(bounds().width() * s));
    int h = static_cast<int>(std::lround(bounds().height() * s));
    // At least one pixel each way, so an empty window still gives a surface. Bounds of 320 by 480
    // at scale 2 give 640 by 960.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    renderInto(surface, s);
    auto image = Image::fromSurface(surface, s);
    cairo_surface_destroy(surface);
    return image;
}

bool Window::writePng(const std::string& path)
{
    auto image = renderImage();
    return image && cairo_surface_write_to_png(image->surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Window::displayIfNeeded()
{
    PELORA_ASSERT_MAIN_THREAD();
    if (!dirty_)
        return false;
    layoutTree();
    // Cleared after layout and before drawing: requests made by layout are met by this frame,
    // while those made during drawing stay for the next call.
    dirty_ = false;
    double s = frameScale();
    int w = static_cast<int>(std::lround(bounds().width() * s));
    int h = static_cast<int>(std::lround(bounds().height() * s));
    if (w <= 0 || h <= 0)
        return false;
    // The surface is reused while its pixel size holds; a change of bounds or of frame scale
    // replaces it.
    if (!frame_ || cairo_image_surface_get_width(frame_) != w || cairo_image_surface_get_height(frame_) != h) {
        if (frame_)
            cairo_surface_destroy(frame_);
        frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    renderInto(frame_, s);
    if (backend_)
        backend_->present(*this);
    // True means a new frame was drawn, even when there is no backend to show it.
    return true;
}

}  // namespace platform
