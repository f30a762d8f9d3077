/*
 * Plays scripted gestures, keys and text into a window. A touch gesture is built from batches sent
 * to the window with waits between them, and the waits advance the main run loop so that timers
 * can fire while the finger rests or moves. Gestures end by running pending work, so what the
 * release queued has its turn before the call returns. The functions in views search a view tree
 * for something to act on or check.
 */
#include "platform/ui/SyntheticInput.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace platform {

namespace {
// Two taps go down at 0, up at 0.05, down at 0.15 and up at 0.2 seconds.
constexpr TimeInterval kTapHold = 0.05;
constexpr TimeInterval kBetweenTaps = 0.1;
}  // namespace

SyntheticInput::SyntheticInput(Window& window)
    : window_(window)
{
}

void SyntheticInput::down(uint64_t finger, Point p) { window_.sendTouches({{finger, TouchPhase::Began, p}}); }
void SyntheticInput::move(uint64_t finger, Point p) { window_.sendTouches({{finger, TouchPhase::Moved, p}}); }
void SyntheticInput::up(uint64_t finger, Point p) { window_.sendTouches({{finger, TouchPhase::Ended, p}}); }
void SyntheticInput::cancel(uint64_t finger, Point p) { window_.sendTouches({{finger, TouchPhase::Cancelled, p}}); }
void SyntheticInput::wait(TimeInterval seconds) { RunLoop::main().advance(seconds); }

Point SyntheticInput::centreOf(const View& view)
{
    return view.convertPointToView(view.bounds().center(), nullptr);
}

void SyntheticInput::tap(Point p, int taps)
{
    for (int i = 0; i < taps; ++i) {
        // A fresh id per tap, counted up from 100, so a low id used with down and up by hand does
        // not clash.
        uint64_t finger = nextFinger_++;
        down(finger, p);
        wait(kTapHold);
        up(finger, p);
        if (i + 1 < taps)
            wait(kBetweenTaps);
    }
    RunLoop::main().runPending();
}

void SyntheticInput::tap(const View& view, int taps)
{
    // Where the view is once pending layout has run, as the touch will find it.
    window_.layoutTree();
    tap(centreOf(view), taps);
}

void SyntheticInput::longPress(Point p, TimeInterval hold)
{
    uint64_t finger = nextFinger_++;
    down(finger, p);
    wait(hold);
    up(finger, p);
    RunLoop::main().runPending();
}

void SyntheticInput::drag(Point from, Point to, TimeInterval duration, int steps)
{
    // At least one step, so duration / steps has a divisor and the finger reaches the end point.
    steps = std::max(1, steps);
    uint64_t finger = nextFinger_++;
    down(finger, from);
    for (int i = 1; i <= steps; ++i) {
        // With the defaults, a move every 0.03 seconds covers a tenth of the way; the last has t =
        // 1 and lands on the end point.
        wait(duration / steps);
        double t = static_cast<double>(i) / steps;
        move(finger, from + (to - from) * t);
    }
    up(finger, to);
    RunLoop::main().runPending();
}

void SyntheticInput::twoFingers(Point a0, Point b0, const std::function<std::pair<Point, Point>(double)>& at,
    TimeInterval duration, int steps)
{
    steps = std::max(1, steps);
    uint64_t a = nextFinger_++, b = nextFinger_++;
    // Both fingers go in one batch, so neither is down, moved or lifted before the other.
    window_.sendTouches({{a, TouchPhase::Began, a0}, {b, TouchPhase::Began, b0}});
    Point lastA = a0, lastB = b0;
    for (int i = 1; i <= steps; ++i) {
        wait(duration / steps);
        auto [pa, pb] = at(static_cast<double>(i) / steps);
        window_.sendTouches({{a, TouchPhase::Moved, pa}, {b, TouchPhase::Moved, pb}});
        lastA = pa;
        lastB = pb;
    }
    // Lifts the fingers where the last move left them, adding no jump.
    window_.sendTouches({{a, TouchPhase::Ended, lastA}, {b, TouchPhase::Ended, lastB}});
    RunLoop::main().runPending();
}

void SyntheticInput::pinch(Point c, double d0, double d1, TimeInterval duration, int steps)
{
    // Borrows the arguments by reference, which holds because twoFingers calls it only before
    // returning. From 100 to 200 apart, t = 0.5 gives 150, so each finger is 75 from the centre.
    auto at = [&](double t) {
        double d = d0 + (d1 - d0) * t;
        return std::pair<Point, Point>{{c.x - d / 2, c.y}, {c.x + d / 2, c.y}};
    };
    auto [a0, b0] = at(0);
    twoFingers(a0, b0, at, duration, steps);
}

void SyntheticInput::rotate(Point c, double distance, double radians, TimeInterval duration, int steps)
{
    auto at = [&](double t) {
        double a = radians * t, r = distance / 2;
        Point v{std::cos(a) * r, std::sin(a) * r};
        // The centre stays halfway between the fingers, and as y grows downwards a positive angle
        // turns clockwise on screen.
        return std::pair<Point, Point>{c - v, c + v};
    };
    auto [a0, b0] = at(0);
    twoFingers(a0, b0, at, duration, steps);
}

void SyntheticInput::wheel(Point p, double dx, double dy) { window_.sendWheel({p, dx, dy}); }
bool SyntheticInput::tapAlertButton(int index)
{
    auto alerts = AlertView::visibleAlerts();
    if (alerts.empty())
        return false;
    auto frame = alerts.back()->buttonFrameInWindow(index);
    if (!frame)
        return false;
    tap(frame->center());
    return true;
}

bool SyntheticInput::tapKeyboardKey(const std::string& label)
{
    Keyboard* keyboard = Keyboard::of(window_);
    if (!keyboard || !keyboard->isShown())
        return false;
    const Keyboard::Key* key = keyboard->keyLabelled(label);
    if (!key)
        return false;
    // Key rectangles are in the keyboard's own coordinates, touches in window points.
    tap(keyboard->convertPointToView(key->rect.center(), nullptr));
    return true;
}

void SyntheticInput::typeText(const std::string& text) { window_.sendText(text); }
void SyntheticInput::press(Key key) { window_.sendKey(key); }

namespace views {

std::vector<View*> all(View& root, const std::function<bool(View&)>& match)
{
    std::vector<View*> found;
    std::vector<View*> stack{&root};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        if (match(*v))
            found.push_back(v);
        const auto& children = v->subviews();
        // Pushed in reverse so the first subview is popped first: a root with A holding A1, then
        // B, gives root, A, A1, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
    return found;
}

View* withTag(View& root, int tag) { return root.viewWithTag(tag); }

std::vector<View*> allWithText(View& root, const std::string& text)
{
    return all(root, [&](View& v) { return v.textContent() == text; });
}

View* withText(View& root, const std::string& text)
{
    auto found = allWithText(root, text);
    return found.empty() ? nullptr : found.front();
}

bool isVisible(const View& view)
{
    // One hidden or fully transparent ancestor hides the view; position and clipping are not
    // considered.
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0)
            return false;
    return true;
}

}  // namespace views

}  // namespace platform
