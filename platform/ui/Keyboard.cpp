/*
 * Shows an on-screen keyboard inside a window and turns touches on its keys into calls on the
 * window's first responder. A change of first responder enters at firstResponderChanged(), which
 * finds or makes the window's one keyboard and slides it in or out, posting notifications around
 * the slide. Touches mark a key as pressed, and lifting the finger on that key sends it through
 * press(). The key list made by buildKeys() serves both hit testing and drawing, so what is seen
 * and what is touched agree.
 */
#include "platform/ui/Keyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Above every view of the app but alerts.
constexpr double kKeyboardLevel = 1000;
constexpr double kKeyHeight = 39;
// Rows are 54 points apart, which leaves 15 points between keys 39 high. These heights stay the
// same at any width.
constexpr double kRowTops[] = {12, 66, 120, 174};

void post(const char* name, const Rect& begin, const Rect& end)
{
    NotificationCenter::defaultCenter().post(name, nullptr,
        {{KeyboardFrameBeginUserInfoKey, begin}, {KeyboardFrameEndUserInfoKey, end},
            {KeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration}});
}

}  // namespace

// The window's subviews are the only record of its keyboard, so no separate pointer can go stale.
Keyboard* Keyboard::of(const Window& window)
{
    for (const auto& v : window.subviews())
        if (auto* keyboard = dynamic_cast<Keyboard*>(v.get()))
            return keyboard;
    return nullptr;
}

// The flag changes when a slide starts, so this is already true while the keyboard slides in and
// already false while it slides out.
bool Keyboard::isShown(const Window& window)
{
    Keyboard* keyboard = of(window);
    return keyboard && keyboard->shown_;
}

// A null responder fails the cast and so counts as not wanting text, which hides the keyboard.
// When one text responder follows another, the keyboard stays up and show() only updates its
// return key.
void Keyboard::firstResponderChanged(Window& window, Responder* responder)
{
    auto* traits = dynamic_cast<TextInputTraits*>(responder);
    bool wanted = traits && responder->acceptsTextInput();
    Keyboard* keyboard = of(window);
    if (!wanted) {
        if (keyboard)
            keyboard->hide(window);
        return;
    }
    if (!keyboard) {
        Rect b = window.bounds();
        // Made on first need, hidden and just below the window's bottom edge, then kept in the
        // window for later use.
        auto made = View::create<Keyboard>({0, b.height(), b.width(), kHeight});
        made->setHidden(true);
        made->layer().setZPosition(kKeyboardLevel);
        window.addSubview(made);
        keyboard = made.get();
    }
    keyboard->show(window, traits->returnKeyType());
}

void Keyboard::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setMultipleTouchEnabled(false);
    buildKeys();
}

Rect Keyboard::shownFrame() const
{
    // Worked out from the superview's current size, so the frame follows a window whose bounds
    // have changed.
    Rect b = superview() ? superview()->bounds() : Rect{0, 0, bounds().width(), kHeight};
    return {0, b.height() - kHeight, b.width(), kHeight};
}

std::string Keyboard::returnKeyTitle(ReturnKeyType type)
{
    switch (type) {
    case ReturnKeyType::Go:
        return "前往";
    case ReturnKeyType::Google:
    case ReturnKeyType::Yahoo:
    case ReturnKeyType::Search:
        return "搜索";
    case ReturnKeyType::Join:
        return "加入";
    case ReturnKeyType::Next:
        return "下一项";
    case ReturnKeyType::Route:
        return "路线";
    case ReturnKeyType::Send:
        return "发送";
    case ReturnKeyType::Done:
        return "完成";
    case ReturnKeyType::EmergencyCall:
        return "紧急呼叫";
    case ReturnKeyType::Default:
        // Default leaves the switch and gets the line-break title below.
        break;
    }
    return "换行";
}

void Keyboard::show(Window& window, ReturnKeyType type)
{
    // Notification observers run inside this call, so the reference keeps the keyboard alive until
    // it returns.
    auto self = shared_from_this();
    if (type != returnKeyType_) {
        returnKeyType_ = type;
        buildKeys();
        setNeedsDisplay();
    }
    // The return key is brought up to date before this test, so a change of field while shown
    // updates the title without a new slide or notifications.
    if (shown_)
        return;
    shown_ = true;
    // Each show or hide takes a new number, and a finished slide acts only if its number is still
    // current. If a show takes 1 and a hide follows as 2 before it ends, the first slide posts no
    // "did show".
    uint64_t serial = ++serial_;
    Rect end = shownFrame();
    Rect begin = end.offsetBy(0, kHeight);
    window.bringSubviewToFront(this);
    setHidden(false);
    // The start frame is set before the animation, so the slide runs from one keyboard height
    // below the final place.
    setFrame(begin);
    post(KeyboardWillShowNotification, begin, end);
    std::weak_ptr<Keyboard> weak = sharedAs<Keyboard>();
    View::animate(kAnimationDuration, [this, end] { setFrame(end); }, [weak, serial, begin, end](bool) {
        auto keyboard = weak.lock();
        if (keyboard && keyboard->serial_ == serial && keyboard->shown_)
            post(KeyboardDidShowNotification, begin, end);
    });
}

void Keyboard::hide(Window&)
{
    if (!shown_)
        return;
    auto self = shared_from_this();
    shown_ = false;
    // Shift and the pressed key are dropped, so the next show starts in lower case with no key
    // held down.
    shift_ = false;
    pressed_.reset();
    uint64_t serial = ++serial_;
    Rect begin = shownFrame();
    Rect end = begin.offsetBy(0, kHeight);
    post(KeyboardWillHideNotification, begin, end);
    std::weak_ptr<Keyboard> weak = sharedAs<Keyboard>();
    View::animate(kAnimationDuration, [this, end] { setFrame(end); }, [weak, serial, begin, end](bool) {
        auto keyboard = weak.lock();
        // A show that came during the slide must win; without this test the old completion would
        // hide a keyboard that is in use again.
        if (!keyboard || keyboard->serial_ != serial || keyboard->shown_)
            return;
        keyboard->setHidden(true);
        post(KeyboardDidHideNotification, begin, end);
    });
}

// --- Keys -----------------------------------------------------------------------

void Keyboard::buildKeys()
{
    // Rebuilding ends the life of every Key pointer handed out before. The order of the keys is
    // the same each time, so an index such as pressed_ still means the same key.
    keys_.clear();
    // Positions are written for a width of 320 and scaled across. At a width of 640 k is 2, so "w"
    // starts at (3 + 32) * 2 = 70 and is 52 wide. A width of zero falls back to a scale of 1.
    double k = bounds().width() > 0 ? bounds().width() / 320 : 1;
    auto key = [&](Key::Kind kind, std::string label, double x, int row, double w) {
        keys_.push_back({kind, std::move(label), {x * k, kRowTops[row], w * k, kKeyHeight}});
    };
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const double starts[] = {3, 19, 51};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            key(Key::Kind::Letter, std::string(1, rows[r][i]), starts[r] + 32 * i, r, 26);
    key(Key::Kind::Shift, "shift", 3, 2, 40);
    key(Key::Kind::Delete, "delete", 277, 2, 40);
    key(Key::Kind::Numbers, "123", 3, 3, 40);
    key(Key::Kind::Globe, "中", 47, 3, 40);
    key(Key::Kind::Space, "空格", 91, 3, 150);
    key(Key::Kind::Return, returnKeyTitle(returnKeyType_), 245, 3, 72);
}

// Key rectangles depend on the width, so each layout makes them again.
void Keyboard::layoutSubviews() { buildKeys(); }

// Letters are found by their lower-case label even while shift is on. The pointer lasts until the
// next buildKeys().
const Keyboard::Key* Keyboard::keyLabelled(const std::string& label) const
{
    for (const auto& key : keys_)
        if (key.label == label)
            return &key;
    return nullptr;
}

const Keyboard::Key* Keyboard::keyAt(Point p) const
{
    // Each key takes the touches of the gaps around it too.
    const Key* best = nullptr;
    double bestDistance = 1e9;
    for (const auto& key : keys_) {
        // Negative insets enlarge the key. A row grows to 39 + 16 = 55 points on a pitch of 54, so
        // neighbouring rows overlap slightly and the nearest centre decides.
        Rect grown = key.rect.insetBy(-3, -8);
        if (!grown.contains(p))
            continue;
        double dx = p.x - key.rect.midX(), dy = p.y - key.rect.midY();
        // The squared distance is enough for comparing, so no root is taken.
        double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = &key;
        }
    }
    return best;
}

void Keyboard::press(const Key& key)
{
    Window* w = window();
    Responder* first = w ? w->firstResponder() : nullptr;
    // Shift changes only the keyboard's own state, so it is handled before a first responder is
    // required.
    if (key.kind == Key::Kind::Shift) {
        shift_ = !shift_;
        setNeedsDisplay();
        return;
    }
    if (!first)
        return;
    // Entering text can lead the responder's owner to let go of it, so it is held until the call
    // is over.
    auto keep = first->shared_from_this();
    switch (key.kind) {
    case Key::Kind::Letter: {
        std::string text = key.label;
        if (shift_)
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        // Shift lasts for one letter. It is cleared before the text goes out, so code run by
        // insertText() already sees the keyboard in its new state; space and delete leave it on.
        shift_ = false;
        setNeedsDisplay();
        first->insertText(text);
        break;
    }
    case Key::Kind::Delete:
        first->deleteBackward();
        break;
    case Key::Kind::Space:
        first->insertText(" ");
        break;
    case Key::Kind::Return:
        // Return arrives as a plain line break whatever its title says; the responder decides what
        // to do with it.
        first->insertText("\n");
        break;
    default:
        break;
    }
}

void Keyboard::touchesBegan(const TouchSet& touches, const Event&)
{
    const Key* key = keyAt(touches.front()->locationInView(this));
    // The key is kept as an index because a rebuild of keys_ during the touch would leave a
    // pointer dangling.
    pressed_ = key ? std::optional<size_t>(static_cast<size_t>(key - keys_.data())) : std::nullopt;
    setNeedsDisplay();
}

void Keyboard::touchesMoved(const TouchSet& touches, const Event&)
{
    const Key* key = keyAt(touches.front()->locationInView(this));
    std::optional<size_t> now = key ? std::optional<size_t>(static_cast<size_t>(key - keys_.data())) : std::nullopt;
    // The press follows the finger from key to key, and redrawing happens only when the key under
    // it changes.
    if (now != pressed_) {
        pressed_ = now;
        setNeedsDisplay();
    }
}

void Keyboard::touchesEnded(const TouchSet& touches, const Event&)
{
    auto self = shared_from_this();
    const Key* key = keyAt(touches.front()->locationInView(this));
    // A key counts only when the finger lifts on the one marked as pressed, so lifting in an empty
    // place types nothing.
    bool same = key && pressed_ && static_cast<size_t>(key - keys_.data()) == *pressed_;
    pressed_.reset();
    setNeedsDisplay();
    if (same) {
        // Typing can move the first responder to a field with another return key, which rebuilds
        // keys_ through show(). The copy stays valid then, and `self` keeps the keyboard alive.
        Key copy = *key;
        press(copy);
    }
}

void Keyboard::touchesCancelled(const TouchSet&, const Event&)
{
    // A cancelled touch drops the mark without typing.
    pressed_.reset();
    setNeedsDisplay();
}

// --- Drawing ----------------------------------------------------------------------

void Keyboard::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    context.save();
    context.clipToRect(b);
    context.drawLinearGradient(Gradient::between(Color::rgba(0.56, 0.58, 0.63), Color::rgba(0.34, 0.36, 0.41)),
        {0, b.minY()}, {0, b.maxY()}, true, true);
    context.restore();
    context.setFillColor(Color::white(0.2));
    context.fillRect({b.x(), b.y(), b.width(), 1});
    bool special = returnKeyType_ != ReturnKeyType::Default;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const Key& key = keys_[i];
        // An empty pressed_ equals no index, so no key is drawn as down then.
        bool down = pressed_ == i;
        bool light = key.kind == Key::Kind::Letter || key.kind == Key::Kind::Space;
        bool blue = key.kind == Key::Kind::Return && special;
        bool lit = key.kind == Key::Kind::Shift && shift_;
        Rect r = key.rect;
        Path shape = Path::roundedRect(r, 5);
        // The shadow is the same shape one point lower in translucent black. It must come before
        // the key, which covers all but its lower edge.
        context.setFillColor(Color::white(0, 0.45));
        context.fill(Path::roundedRect(r.offsetBy(0, 1), 5));
        Color top, bottom;
        if (blue) {
            top = down ? Color::rgba(0.11, 0.35, 0.80) : Color::rgba(0.32, 0.55, 0.95);
            bottom = down ? Color::rgba(0.07, 0.25, 0.65) : Color::rgba(0.13, 0.38, 0.85);
        } else if (light || lit) {
            top = down ? Color::white(0.70) : Color::white(0.99);
            bottom = down ? Color::white(0.60) : Color::white(0.86);
        } else {
            top = down ? Color::white(0.50) : Color::rgba(0.66, 0.68, 0.72);
            bottom = down ? Color::white(0.40) : Color::rgba(0.52, 0.54, 0.58);
        }
        // The clip rounds the gradient's corners and is undone at once, so it affects neither the
        // label nor the following keys.
        context.save();
        context.clipTo(shape);
        context.drawLinearGradient(Gradient::between(top, bottom), {0, r.minY()}, {0, r.maxY()}, true, true);
        context.restore();
        // Light keys, and shift while it is on, get dark ink; the darker keys get white.
        Color ink = (light || lit) ? Color::white(0.12) : Color::whiteColor();
        Point c = r.center();
        switch (key.kind) {
        case Key::Kind::Shift: {
            Path arrow;
            arrow.moveTo({c.x, c.y - 9}).lineTo({c.x + 9, c.y + 1}).lineTo({c.x + 4, c.y + 1});
            arrow.lineTo({c.x + 4, c.y + 8}).lineTo({c.x - 4, c.y + 8}).lineTo({c.x - 4, c.y + 1});
            arrow.lineTo({c.x - 9, c.y + 1}).close();
            context.setFillColor(ink);
            context.fill(arrow);
            break;
        }
        case Key::Kind::Delete: {
            Path shapeOut;
            shapeOut.moveTo({c.x - 12, c.y}).lineTo({c.x - 5, c.y - 8}).lineTo({c.x + 11, c.y - 8});
            shapeOut.lineTo({c.x + 11, c.y + 8}).lineTo({c.x - 5, c.y + 8}).close();
            context.setFillColor(ink);
            context.fill(shapeOut);
            // The cross uses the grey at the lower end of the unpressed key's gradient, so it
            // looks cut out of the white shape.
            context.setStrokeColor(Color::rgba(0.52, 0.54, 0.58));
            context.setLineWidth(2);
            context.stroke(Path().moveTo({c.x - 2, c.y - 4}).lineTo({c.x + 6, c.y + 4}));
            context.stroke(Path().moveTo({c.x + 6, c.y - 4}).lineTo({c.x - 2, c.y + 4}));
            break;
        }
        default: {
            // Only this copy is put in upper case; the stored label stays lower case for press()
            // and keyLabelled().
            std::string label = key.label;
            if (key.kind == Key::Kind::Letter && shift_)
                label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
            Font font = key.kind == Key::Kind::Letter ? Font::systemFont(22) : Font::boldSystemFont(15);
            double h = font.lineHeight();
            Rect text{r.x(), r.midY() - h / 2, r.width(), h};
            // White labels get a dark copy one point above them, drawn first so that the label
            // lies on top and looks engraved.
            if (!light)
                context.drawText(label, text.offsetBy(0, -1), font, Color::white(0, 0.35), TextAlignment::Center,
                    LineBreakMode::Clip, 1);
            context.drawText(label, text, font, ink, TextAlignment::Center, LineBreakMode::Clip, 1);
            break;
        }
        }
    }
}

}  // namespace platform
