#pragma once

#include "platform/core/Clock.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class View;
class Window;

// Fingers and keys for tests and scripted runs. Everything goes through
// the window's touch dispatcher (hit testing, gesture recognisers, views)
// exactly as a back end's input does; time passes on the main run loop
// (instantly with the virtual clock), so long presses and double-tap
// windows behave as with a real finger.
class SyntheticInput {
public:
    explicit SyntheticInput(Window& window);

    // Window points.
    void tap(Point p, int taps = 1);
    void tap(const View& view, int taps = 1);
    void longPress(Point p, TimeInterval hold = 0.8);
    // A finger from `from` to `to` in `steps` moves over `duration`.
    void drag(Point from, Point to, TimeInterval duration = 0.3, int steps = 10);
    // Two fingers about `centre`, on a horizontal line, from `startDistance`
    // apart to `endDistance` apart.
    void pinch(Point centre, double startDistance, double endDistance, TimeInterval duration = 0.3, int steps = 10);
    // Two fingers `distance` apart turning by `radians` about `centre`.
    void rotate(Point centre, double distance, double radians, TimeInterval duration = 0.3, int steps = 10);
    void wheel(Point p, double dx, double dy);
    // Taps the button of that index on the topmost alert shown; false when
    // no alert shows or it has no such button.
    bool tapAlertButton(int index);
    // Taps a key of the on-screen keyboard by its label ("a", "空格"...).
    bool tapKeyboardKey(const std::string& label);
    void typeText(const std::string& text);
    void press(Key key);

    // The single steps.
    void down(uint64_t finger, Point p);
    void move(uint64_t finger, Point p);
    void up(uint64_t finger, Point p);
    void cancel(uint64_t finger, Point p);
    void wait(TimeInterval seconds);

    // The centre of a view in window points.
    static Point centreOf(const View& view);

private:
    void twoFingers(Point a0, Point b0, const std::function<std::pair<Point, Point>(double)>& at,
        TimeInterval duration, int steps);
    Window& window_;
    uint64_t nextFinger_ = 100;
};

// Looking views up in a tree.
namespace views {

// Depth first, in subview order, the root included.
std::vector<View*> all(View& root, const std::function<bool(View&)>& match);
View* withTag(View& root, int tag);
// Views whose text (label text, button title) is exactly `text`.
View* withText(View& root, const std::string& text);
std::vector<View*> allWithText(View& root, const std::string& text);
// Visible: it and every ancestor shown, with some opacity.
bool isVisible(const View& view);

}  // namespace views

}  // namespace platform
