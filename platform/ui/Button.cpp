/*
 * Turns per-state titles, colours and pictures into what a button shows. The setters store values
 * by state and mark the button for layout or redrawing; nothing reaches the screen from them
 * directly. Layout then looks up the values for the current state and pushes title, colours and
 * picture into a label and an image view, while drawing paints the background picture, the rounded
 * outline and the touch glow. Both passes read the state afresh, so a change of state only has to
 * ask for both again. The label and image view come from initWithFrame, which must run before
 * layout or measuring.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

namespace {
// A disabled button shows a picture without a disabled variant faded.
constexpr double kDisabledAlpha = 0.45;
}  // namespace

Button::Button(Type type)
    : type_(type)
{
}

void Button::initWithFrame(const Rect& frame)
{
    // The label and image view are made before the base initialiser runs, because layoutSubviews
    // and titleSize use them without a null check. Both start hidden and layout reveals them once
    // there is something to show.
    titleLabel_ = View::create<Label>();
    titleLabel_->setBackgroundColor(Color::clearColor());
    titleLabel_->setFont(Font::boldSystemFont(15));
    titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
    titleLabel_->setHidden(true);
    imageView_ = View::create<ImageView>();
    imageView_->setHidden(true);
    Control::initWithFrame(frame);
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (type_ == Type::RoundedRect) {
        titleColors_[ControlStateNormal] = Color::rgba(0.196, 0.310, 0.522);
        titleColors_[ControlStateHighlighted] = Color::whiteColor();
    } else {
        titleColors_[ControlStateNormal] = Color::whiteColor();
    }
}

void Button::setButtonType(Type type)
{
    // Setting the same type again returns early and so keeps title colours set since. A real
    // change to Custom drops the title colours of every state, while a change to RoundedRect
    // overwrites only the normal and highlighted ones. Choose the type before setting colours of
    // your own.
    if (type == type_)
        return;
    type_ = type;
    if (type_ == Type::RoundedRect) {
        titleColors_[ControlStateNormal] = Color::rgba(0.196, 0.310, 0.522);
        titleColors_[ControlStateHighlighted] = Color::whiteColor();
    } else {
        titleColors_.clear();
        titleColors_[ControlStateNormal] = Color::whiteColor();
    }
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<Button> Button::withType(Type type, const Rect& frame) { return View::create<Button>(frame, type); }

void Button::stateChanged()
{
    // Layout refreshes the title and picture subviews; the redraw is needed as well because the
    // background, outline and glow depend on the state inside drawRect.
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::setTitle(const std::optional<std::string>& title, unsigned state)
{
    // No value removes the entry, so the state falls back to another one's title. An empty string
    // is stored and stops the fallback: with "Go" for normal and "" for highlighted, the title
    // disappears while the button is pressed.
    if (title)
        titles_[state] = *title;
    else
        titles_.erase(state);
    setNeedsLayout();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(const std::optional<Color>& color, unsigned state)
{
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    setNeedsLayout();
}

Color Button::titleColorForState(unsigned state) const
{
    // White is used only when neither the state nor its fallbacks have a colour, for instance
    // after the normal colour was removed.
    return lookup(titleColors_, state).value_or(Color::whiteColor());
}

void Button::setTitleShadowColor(const std::optional<Color>& color, unsigned state)
{
    if (color)
        titleShadowColors_[state] = *color;
    else
        titleShadowColors_.erase(state);
    setNeedsLayout();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const
{
    return lookup(titleShadowColors_, state);
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state)
{
    // A null picture is never stored, so a null result from imageForState means that no picture
    // applies, not that an empty one was set.
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    setNeedsLayout();
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const
{
    return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state)
{
    if (image)
        backgrounds_[state] = std::move(image);
    else
        backgrounds_.erase(state);
    // The background is painted by drawRect and has no subview to place, so a redraw is enough
    // here.
    setNeedsDisplay();
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const
{
    return lookup(backgrounds_, state).value_or(nullptr);
}

std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }
Color Button::currentTitleColor() const { return titleColorForState(state()); }
std::shared_ptr<const Image> Button::currentImage() const { return imageForState(state()); }
std::shared_ptr<const Image> Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    imageInsets_ = insets;
    setNeedsLayout();
}

Size Button::titleSize() const
{
    std::string title = currentTitle();
    // An empty title takes no room at all, not even a line's height, so a button with only a
    // picture is centred on the picture alone.
    if (title.empty())
        return {};
    return TextLayout::measure(title, titleLabel_->font());
}

Size Button::imageSize() const
{
    auto image = currentImage();
    return image ? image->size() : Size{};
}

Rect Button::contentRectForBounds(const Rect& bounds) const { return bounds.inset(contentInsets_); }

// Title and picture sit side by side as one group (picture first), placed
// in the content by the alignments; each part's insets move it alone.
Rect Button::place(const Rect& area, Size mine, double before, double group, bool forTitle) const
{
    // With an area from 0 to 100, a picture 20 wide and a title 40 wide, the group is 60. Centred,
    // the picture starts at (100 - 60) / 2 = 20 and the title, with `before` 20, at 40. Aligned
    // right they start at 40 and 60.
    double x;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
        x = area.x() + before;
        break;
    case ContentHorizontalAlignment::Right:
        x = area.maxX() - group + before;
        break;
    case ContentHorizontalAlignment::Fill:
        // Under Fill the title takes the rest of the area after the picture, here 20 to 100, and
        // its full height, so the vertical alignment has no effect on it. The picture keeps its
        // own width at the left edge.
        if (forTitle)
            return {area.x() + before, area.y(), std::max(0.0, area.width() - before), area.height()};
        x = area.x();
        break;
    case ContentHorizontalAlignment::Center:
    default:
        x = area.x() + (area.width() - group) / 2 + before;
        break;
    }
    double y;
    switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Top:
        y = area.y();
        break;
    case ContentVerticalAlignment::Bottom:
        y = area.maxY() - mine.height;
        break;
    case ContentVerticalAlignment::Fill:
        // Vertical Fill stretches the part to the area's height but keeps the x chosen above.
        return {x, area.y(), mine.width, area.height()};
    case ContentVerticalAlignment::Center:
    default:
        y = area.y() + (area.height() - mine.height) / 2;
        break;
    }
    return {x, y, mine.width, mine.height};
}

Rect Button::titleRectForContentRect(const Rect& content) const
{
    Rect area = content.inset(titleInsets_);
    Size image = imageSize();
    Size title = titleSize();
    // The picture keeps its width and the title gives way: in an area 50 wide, a picture of 20
    // leaves a title of 40 only 30, and the label truncates the text in its middle. The outer max
    // keeps the width from going negative when the picture alone is wider than the area.
    title.width = std::max(0.0, std::min(title.width, area.width() - image.width));
    return place(area, title, image.width, image.width + title.width, true);
}

Rect Button::imageRectForContentRect(const Rect& content) const
{
    // The group is worked out again inside the picture's own insets, so these don't shift the
    // title. When centred, a left inset moves the picture by half: in a content 100 wide with a
    // group of 60, an inset of 10 gives 10 + (90 - 60) / 2 = 25 instead of 20.
    Rect area = content.inset(imageInsets_);
    Size image = imageSize();
    Size title = titleSize();
    title.width = std::max(0.0, std::min(title.width, area.width() - image.width));
    return place(area, image, 0, image.width + title.width, false);
}

void Button::layoutSubviews()
{
    Rect content = contentRectForBounds(bounds());
    std::string title = currentTitle();
    titleLabel_->setHidden(title.empty());
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    auto shadow = titleShadowColorForState(state());
    titleLabel_->setShadowColor(shadow);
    titleLabel_->setFrame(titleRectForContentRect(content));
    auto image = currentImage();
    imageView_->setHidden(!image);
    imageView_->setImage(image);
    imageView_->setFrame(imageRectForContentRect(content));
    // Only an entry for exactly this state counts as its own, not one found by fallback. A pressed
    // button with just a normal picture is therefore dimmed, while one with a highlighted picture
    // shows that picture unchanged.
    bool own = images_.count(state()) != 0;
    imageView_->setDimmed(isHighlighted() && adjustsWhenHighlighted_ && !own);
    imageView_->setAlpha(!isEnabled() && adjustsWhenDisabled_ && !own ? kDisabledAlpha : 1);
}

Size Button::sizeThatFits(Size) const
{
    // The offered size is ignored, and title and picture insets add nothing. A 40 by 18 title, a
    // 20 by 20 picture and content insets of 5 all round give 70 by 30; a background of 80 by 25
    // widens that to 80 by 30.
    Size title = titleSize(), image = imageSize();
    Size background;
    if (auto b = currentBackgroundImage())
        background = b->size();
    double w = title.width + image.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom;
    return {std::max(w, background.width), std::max(h, background.height)};
}

void Button::drawRoundedRect(DrawingContext& context, const Rect& rect)
{
    // Half a unit of inset keeps the whole 1-wide stroke inside the rectangle, since a stroke lies
    // half on each side of its path.
    Path outline = Path::roundedRect(rect.insetBy(0.5, 0.5), 9);
    if (isHighlighted()) {
        // The clip confines the gradient to the outline. It must be undone before the stroke
        // below, or the stroke's outer half would be cut off.
        context.save();
        context.clipTo(outline);
        context.drawLinearGradient(Gradient::between(Color::rgba(0.02, 0.55, 0.96), Color::rgba(0.01, 0.37, 0.90)),
            {0, rect.minY()}, {0, rect.maxY()}, true, true);
        context.restore();
    } else {
        context.setFillColor(Color::whiteColor());
        context.fill(outline);
    }
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.stroke(outline);
}

void Button::drawRect(DrawingContext& context, const Rect& rect)
{
    // A background picture replaces the rounded shape entirely, even one that applies only by
    // fallback from the normal state.
    if (type_ == Type::RoundedRect && !currentBackgroundImage())
        drawRoundedRect(context, rect);
    if (auto background = currentBackgroundImage()) {
        // The same exact-state rule as for the picture in layoutSubviews: a borrowed background is
        // darkened or faded, one set for this state is drawn as it is.
        bool own = backgrounds_.count(state()) != 0;
        if (isHighlighted() && adjustsWhenHighlighted_ && !own) {
            context.drawDarkened([&] { background->draw(context, rect); });
        } else if (!isEnabled() && adjustsWhenDisabled_ && !own) {
            background->draw(context, rect, kDisabledAlpha);
        } else {
            background->draw(context, rect);
        }
    }
    if (showsTouch_ && isHighlighted()) {
        cairo_t* cr = context.cairo();
        double r = 20;
        cairo_pattern_t* glow = cairo_pattern_create_radial(rect.midX(), rect.midY(), 0, rect.midX(), rect.midY(), r);
        // These are direct cairo calls, so the context's alpha is multiplied in by hand. The glow
        // fades from 0.9 at the centre to nothing at the radius of 20.
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.9 * context.alpha());
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, rect.midX(), rect.midY(), r, 0, 2 * M_PI);
        cairo_fill(cr);
        // cairo_set_source holds its own reference to the pattern; this releases the one from its
        // creation, which would leak otherwise.
        cairo_pattern_destroy(glow);
    }
}

void Button::connectInterface(InterfaceConnections& c)
{
    // The properties go through the public setters, so each one also requests the layout or redraw
    // it needs. The closures hold a plain `this` and must not be called after the button is gone.
    Control::connectInterface(c);
    c.choiceProperty<Type>("buttonType", {{"custom", Type::Custom}, {"roundedRect", Type::RoundedRect}},
        [this](Type v) { setButtonType(v); });
    c.perStateProperty<std::string>("title", [this](const std::string& v, unsigned s) { setTitle(v, s); });
    c.perStateProperty<Color>("titleColor", [this](const Color& v, unsigned s) { setTitleColor(v, s); });
    c.perStateProperty<Color>("titleShadowColor", [this](const Color& v, unsigned s) { setTitleShadowColor(v, s); });
    c.perStateProperty<std::shared_ptr<Image>>("image",
        [this](const std::shared_ptr<Image>& v, unsigned s) { setImage(v, s); });
    c.perStateProperty<std::shared_ptr<Image>>("backgroundImage",
        [this](const std::shared_ptr<Image>& v, unsigned s) { setBackgroundImage(v, s); });
    // This uses the label directly, so initWithFrame must have run before a font is applied.
    c.property<Font>("font", [this](const Font& v) { titleLabel()->setFont(v); });
    c.property<EdgeInsets>("contentEdgeInsets", [this](const EdgeInsets& v) { setContentEdgeInsets(v); });
    c.property<EdgeInsets>("titleEdgeInsets", [this](const EdgeInsets& v) { setTitleEdgeInsets(v); });
    c.property<EdgeInsets>("imageEdgeInsets", [this](const EdgeInsets& v) { setImageEdgeInsets(v); });
    c.property<bool>("showsTouchWhenHighlighted", [this](bool v) { setShowsTouchWhenHighlighted(v); });
    c.property<bool>("adjustsImageWhenHighlighted", [this](bool v) { setAdjustsImageWhenHighlighted(v); });
}

}  // namespace platform
