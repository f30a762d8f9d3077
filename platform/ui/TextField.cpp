/*
 * Runs a one-line text control on top of TextEditing, which holds the text, caret and composition.
 * User edits ask the delegate first, then change the editor, then pass through edited(), which
 * redraws and tells the listeners; setters called by the program skip both the question and the
 * news. Gaining and losing first responder status switches the editor on and off, and typing is
 * ignored while it is off. Drawing recomputes its geometry from the current state each time, so a
 * change of state needs nothing more than setNeedsDisplay().
 */
#include "platform/ui/TextField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kClearButtonSide = 19;

}  // namespace

TextField::TextField()
    : font_(Font::systemFont(17))
{
}

TextField::~TextField() = default;

void TextField::initWithFrame(const Rect& frame)
{
    Control::initWithFrame(frame);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

// A change made by the program: the delegate isn't asked, and neither the editing-changed event
// nor the notification goes out.
void TextField::setText(const std::string& text)
{
    editor_.setText(text);
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder)
{
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font)
{
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(BorderStyle style)
{
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setBackground(std::shared_ptr<const Image> image)
{
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode)
{
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on)
{
    secure_ = on;
    setNeedsDisplay();
}

void TextField::connectInterface(InterfaceConnections& c)
{
    Control::connectInterface(c);
    c.outlet<TextFieldDelegate>("delegate", [this](const std::shared_ptr<TextFieldDelegate>& d) { setDelegate(d); });
    c.property<std::string>("text", [this](const std::string& v) { setText(v); });
    c.property<std::string>("placeholder", [this](const std::string& v) { setPlaceholder(v); });
    c.property<Font>("font", [this](const Font& v) { setFont(v); });
    c.property<Color>("textColor", [this](const Color& v) { setTextColor(v); });
    c.choiceProperty<TextAlignment>("textAlignment", InterfaceValue::textAlignments(),
        [this](TextAlignment v) { setTextAlignment(v); });
    c.choiceProperty<BorderStyle>("borderStyle",
        {{"none", BorderStyle::None}, {"line", BorderStyle::Line}, {"bezel", BorderStyle::Bezel},
            {"roundedRect", BorderStyle::RoundedRect}},
        [this](BorderStyle v) { setBorderStyle(v); });
    c.property<std::shared_ptr<Image>>("background", [this](const std::shared_ptr<Image>& v) { setBackground(v); });
    c.choiceProperty<ViewMode>("clearButtonMode",
        {{"never", ViewMode::Never}, {"whileEditing", ViewMode::WhileEditing},
            {"unlessEditing", ViewMode::UnlessEditing}, {"always", ViewMode::Always}},
        [this](ViewMode v) { setClearButtonMode(v); });
    c.property<bool>("clearsOnBeginEditing", [this](bool v) { setClearsOnBeginEditing(v); });
    c.property<bool>("secureTextEntry", [this](bool v) { setSecureTextEntry(v); });
    connectTextInputTraits(c);
}

// --- Editing --------------------------------------------------------------------

bool TextField::becomeFirstResponder()
{
    // Already editing: returning here keeps the delegate from being asked twice and the text from
    // being cleared again.
    if (isFirstResponder())
        return true;
    if (!windowForInput() || !canBecomeFirstResponder())
        return false;
    // Keeps the field alive to the end of the method, since the delegate and the actions may
    // release its last other owner. It needs a field that is owned by a shared_ptr.
    auto self = shared_from_this();
    // The delegate is asked before anything changes, so a refusal leaves the responder, text and
    // caret as they were.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    // Editing starts only once the base class has accepted. The clearing below goes straight to
    // the editor, so it isn't put to the delegate as a change and sends no editing-changed event.
    editor_.begin();
    if (clearsOnBeginEditing_)
        editor_.setText("");
    editor_.setCursor(editor_.text().size());
    setNeedsDisplay();
    // The editor is ready by now, so a delegate that reads isEditing() or the text sees the new
    // state. The weak pointer is locked again because the earlier calls may have dropped the
    // delegate.
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return Control::resignFirstResponder();
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this))
        return false;
    if (!Control::resignFirstResponder())
        return false;
    // An unfinished composition is dropped here. It was never part of the text, so nothing has to
    // be taken back and no change is reported.
    editor_.end();
    setNeedsDisplay();
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

// The last step of each edit by the user: typing, deleting and the clear button. It runs outside
// code, so its callers hold a shared_ptr to the field while it works.
void TextField::edited()
{
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
}

// The delegate sees the range and the new text before the edit; if it refuses, text and caret stay
// put and nobody is told. Insertion is a range of length 0, deletion an empty `with`.
void TextField::replace(TextRange range, const std::string& with)
{
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, with))
        return;
    editor_.replace(range, with);
    edited();
}

void TextField::insertText(const std::string& text)
{
    if (!editor_.isEditing())
        return;
    auto self = shared_from_this();
    // The committed text takes the place of the composition, so that goes first. Otherwise it
    // would still be shown at the caret after the new text.
    editor_.clearMarked();
    // A field holds one line: a line end is the return key.
    size_t end = text.find_first_of("\r\n");
    // Without a line end, `end` is npos and substr takes the whole string. With "ab\ncd", "ab" is
    // inserted, return is pressed once and "cd" is dropped; a lone "\n" inserts nothing and only
    // presses return.
    std::string line = text.substr(0, end);
    if (!line.empty())
        replace({editor_.cursor(), 0}, line);
    // The change just made may have led a delegate or listener to end editing, in which case the
    // return key no longer belongs to this field.
    if (end != std::string::npos && isFirstResponder())
        pressedReturn();
    setNeedsDisplay();
}

void TextField::deleteBackward()
{
    // There is no range at the start of the text or while a composition is showing, so backspace
    // then changes nothing.
    auto range = editor_.characterBeforeCursor();
    if (!editor_.isEditing() || !range)
        return;
    auto self = shared_from_this();
    replace(*range, "");
}

// The position inside the composition is ignored: the caret is drawn at its end. No change is
// reported, as the text itself changes only when insertText commits. An empty string removes the
// composition.
void TextField::setMarkedText(const std::string& text, int)
{
    if (!editor_.isEditing())
        return;
    editor_.setMarked(text);
    setNeedsDisplay();
}

void TextField::keyPressed(Key key)
{
    // One line: up and down go to its ends.
    if (key == Key::Up)
        key = Key::Home;
    else if (key == Key::Down)
        key = Key::End;
    // Forward delete is an edit and goes through the delegate like typing; the remaining keys can
    // only move the caret.
    if (key == Key::Delete) {
        if (auto range = editor_.characterAfterCursor()) {
            auto self = shared_from_this();
            replace(*range, "");
        }
    } else if (!editor_.moveCursor(key)) {
        // A key the editor doesn't know leaves everything as it was, so no redraw is needed.
        return;
    }
    setNeedsDisplay();
}

void TextField::pressedReturn()
{
    auto self = shared_from_this();
    auto d = delegate();
    // A refusal stops the event as well as the end of editing.
    if (d && !d->textFieldShouldReturn(*this))
        return;
    if (actionCount(ControlEventEditingDidEndOnExit) > 0) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        // This still asks textFieldShouldEndEditing, so the field can keep the keyboard even after
        // the event was sent.
        resignFirstResponder();
    }
}

// --- Touches --------------------------------------------------------------------

bool TextField::showsClearButton() const
{
    // The answer depends on both editing and text, so the width left for the text can change as
    // soon as the first character is typed or the last one deleted.
    bool editing = editor_.isEditing();
    bool hasText = !editor_.text().empty();
    switch (clearButtonMode_) {
    case ViewMode::Never:
        return false;
    case ViewMode::WhileEditing:
        return editing && hasText;
    case ViewMode::UnlessEditing:
        return !editing && hasText;
    case ViewMode::Always:
        return hasText;
    }
    return false;
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!isEnabled()) {
        Control::touchesEnded(touches, event);
        return;
    }
    auto self = shared_from_this();
    // The point is read before the base class handles the touch, so whatever that sets off can't
    // change where the finger counts as lifted.
    Point p = touches.front()->locationInView(this);
    Control::touchesEnded(touches, event);
    if (!bounds().contains(p))
        return;
    // The touch area is 6 points larger than the button on every side: 31 by 31 points for a 19
    // point circle.
    if (showsClearButton() && clearButtonRectForBounds(bounds()).insetBy(-6, -6).contains(p)) {
        auto d = delegate();
        // Clearing has its own question to the delegate and doesn't go through replace, but it is
        // reported as a change like any other edit.
        if (!d || d->textFieldShouldClear(*this)) {
            editor_.setText("");
            edited();
        }
    }
    // Reached after a tap on the clear button too, whether or not the delegate let it clear, so
    // such a tap also starts editing. If the field is already first responder this does nothing.
    becomeFirstResponder();
}

// --- Geometry and drawing ---------------------------------------------------------

Rect TextField::clearButtonRectForBounds(const Rect& b) const
{
    double right = borderStyle_ == BorderStyle::None ? 0 : 6;
    // In bounds of 200 by 30 with a rounded border, x is 200 - 6 - 19 = 175 and y is 15 - 9.5 =
    // 5.5.
    return {b.maxX() - right - kClearButtonSide, b.midY() - kClearButtonSide / 2, kClearButtonSide, kClearButtonSide};
}

Rect TextField::textRectForBounds(const Rect& b) const
{
    double inset = 0;
    switch (borderStyle_) {
    case BorderStyle::None:
        inset = 0;
        break;
    case BorderStyle::Line:
        inset = 4;
        break;
    case BorderStyle::Bezel:
        inset = 7;
        break;
    case BorderStyle::RoundedRect:
        inset = 8;
        break;
    }
    // At 200 points wide with the rounded border, the text starts at 8 and has 184 points. With
    // the clear button showing, the width becomes 175 - 4 - 8 = 163, which leaves a gap of 4
    // before the button. The max keeps a very narrow field from getting a negative width.
    Rect r{b.x() + inset, b.y(), std::max(0.0, b.width() - 2 * inset), b.height()};
    if (showsClearButton())
        r.size.width = std::max(0.0, clearButtonRectForBounds(b).minX() - 4 - r.x());
    return r;
}

std::string TextField::shownText() const
{
    if (!secure_)
        return editor_.text();
    std::string dots;
    // One dot for each character rather than each byte, so "é" shows a single dot.
    for (size_t i = 0, n = TextEditing::characterCount(editor_.text()); i < n; ++i)
        dots += "●";
    return dots;
}

std::optional<Rect> TextField::textInputRect() const
{
    Rect r = textRectForBounds(bounds());
    const std::string& text = editor_.text();
    // A secure field measures an empty string, so its rectangle stays at the left edge of the text
    // area wherever the caret is.
    std::string before = secure_ ? std::string() : text.substr(0, std::min(editor_.cursor(), text.size()));
    // Text longer than the field would put the caret outside, so x stops at the right edge.
    double x = std::min(r.maxX(), r.x() + TextLayout::measure(before, font_).width);
    double h = font_.lineHeight();
    return convertRectToView({x, r.midY() - h / 2, 2, h}, nullptr);
}

void TextField::drawBorder(DrawingContext& context, const Rect& b)
{
    switch (borderStyle_) {
    case BorderStyle::None:
        break;
    case BorderStyle::Line:
        context.setStrokeColor(Color::white(0.3));
        context.setLineWidth(1);
        // A stroke is centred on its path, so half a point inwards puts a 1 point line exactly on
        // the outermost point of the bounds.
        context.strokeRect(b.insetBy(0.5, 0.5));
        break;
    case BorderStyle::Bezel:
        context.setFillColor(Color::whiteColor());
        context.fillRect(b);
        // Darker top and left edges and lighter bottom and right ones make the field look sunken.
        context.setFillColor(Color::white(0.4));
        context.fillRect({b.x(), b.y(), b.width(), 1});
        context.fillRect({b.x(), b.y(), 1, b.height()});
        context.setFillColor(Color::white(0.75));
        context.fillRect({b.x(), b.maxY() - 1, b.width(), 1});
        context.fillRect({b.maxX() - 1, b.y(), 1, b.height()});
        break;
    case BorderStyle::RoundedRect: {
        Path outline = Path::roundedRect(b.insetBy(0.5, 0.5), 6);
        context.setFillColor(Color::whiteColor());
        context.fill(outline);
        context.save();
        // The clip keeps the inner shadow inside the rounded corners. The shadow fades from 22%
        // black to nothing over 3 points. The restore must come before the outline is stroked, or
        // the outer half of that line would be cut off.
        context.clipTo(outline);
        context.drawLinearGradient(Gradient::between(Color::white(0, 0.22), Color::white(0, 0)), {0, b.minY()},
            {0, b.minY() + 3});
        context.restore();
        context.setStrokeColor(Color::white(0.55));
        context.setLineWidth(1);
        context.stroke(outline);
        break;
    }
    }
}

void TextField::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    if (background_ && borderStyle_ != BorderStyle::RoundedRect)
        background_->draw(context, b);
    drawBorder(context, b);

    Rect r = textRectForBounds(b);
    double lineHeight = font_.lineHeight();
    double y = r.midY() - lineHeight / 2;
    std::string shown = shownText();
    const std::string& marked = editor_.marked();
    size_t cursor = editor_.cursor();
    // The caret is a byte offset into the real text, but the shown string is made of dots of 3
    // bytes each. After "aé" the caret is at byte 3, that is 2 characters, so it becomes 6 in the
    // dots.
    if (secure_)
        cursor = std::string("●").size() * TextEditing::characterCount(editor_.text().substr(0, cursor));
    std::string before = shown.substr(0, cursor);
    std::string after = shown.substr(cursor);
    std::string all = before + marked + after;

    context.save();
    context.clipToRect(r.insetBy(0, -2));
    // The placeholder gives way to a composition as well as to text, since `all` contains both.
    if (all.empty() && !placeholder_.empty()) {
        layout_.set(placeholder_, font_, r.width(), 0, LineBreakMode::TailTruncation, alignment_, 1);
        layout_.draw(context, {r.x(), y}, Color::white(0.7));
    }
    // The caret stands after the composition, so its distance from the start of the text includes
    // the marked part.
    double caretX = TextLayout::measure(before + marked, font_).width;
    double width = TextLayout::measure(all, font_).width;
    double shift = 0;
    // While editing, the text slides left just far enough to show the whole 2 point caret: with
    // 100 points of room and the caret at 130, the shift is 32 and the caret lands at 98. When
    // editing stops, the shift is 0 and the start of the text shows again.
    if (editor_.isEditing() && caretX > r.width() - 2)
        shift = caretX - r.width() + 2;
    double x = r.x() - shift;
    // Centre and right alignment apply only to text that fits; longer text starts at the left
    // edge, less the shift.
    if (width < r.width()) {
        if (alignment_ == TextAlignment::Center)
            x = r.x() + (r.width() - width) / 2;
        else if (alignment_ == TextAlignment::Right)
            x = r.maxX() - width;
    }
    if (!all.empty()) {
        // The alignment is already contained in x, so the text itself is laid out to the left.
        layout_.set(all, font_, 0, 0, LineBreakMode::Clip, TextAlignment::Left, 1);
        layout_.draw(context, {x, y}, isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5));
    }
    if (!marked.empty()) {
        // The underline covers just the composition, from the end of the text before it to the
        // caret.
        double from = x + TextLayout::measure(before, font_).width;
        double to = x + caretX;
        context.setFillColor(TextEditing::caretColor().withAlpha(0.8));
        context.fillRect({from, y + lineHeight, to - from, 1.5});
    }
    if (editor_.isEditing()) {
        context.setFillColor(TextEditing::caretColor());
        // The caret is rounded to half points: 10.3 becomes round(20.6) / 2 = 10.5.
        context.fillRect({std::round((x + caretX) * 2) / 2, y - 1, 2, lineHeight + 2});
    }
    // Ends the clip to the text area. The clear button lies to the right of that area and would
    // not show if it were drawn before this.
    context.restore();

    if (showsClearButton()) {
        Rect c = clearButtonRectForBounds(b);
        context.setFillColor(Color::white(0.70));
        context.fillEllipse(c);
        context.setStrokeColor(Color::whiteColor());
        context.setLineWidth(2);
        Point m = c.center();
        context.stroke(Path().moveTo({m.x - 4, m.y - 4}).lineTo({m.x + 4, m.y + 4}));
        context.stroke(Path().moveTo({m.x + 4, m.y - 4}).lineTo({m.x - 4, m.y + 4}));
    }
}

}  // namespace platform
