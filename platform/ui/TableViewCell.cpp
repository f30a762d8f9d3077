/*
 * Lays out and paints one table row. Labels and picture live in a content view, while the group's
 * box, its outline, the accessory marks and the separator are painted directly. Setters store
 * their state and ask for layout or painting; layoutSubviews then places the subviews, drawRect
 * paints beneath them and drawOverSubviews above. Selection and highlighting meet in
 * showHighlight, whose showingHighlight_ flag also picks the colours used in painting. The content
 * view is made in initWithFrame, which must run before a label, a picture or a highlight is asked
 * for.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/SyntheticInput.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kTextMargin = 10;
// Strip taken from the content for a painted mark; an accessory view takes its own width instead.
constexpr double kAccessoryWidth = 30;
constexpr double kGroupCornerRadius = 8;

const Color& groupBorderColor()
{
    static const Color color = Color::white(0.67);
    return color;
}

// Runs clockwise from the left edge. Middle and None get four square corners, so that stacked rows
// join into one box. A Single box needs a height of at least 2 x 8 = 16, or its sides would run
// backwards between the arcs.
Path groupPath(const Rect& box, TableViewCell::GroupPosition position)
{
    using Position = TableViewCell::GroupPosition;
    double r = kGroupCornerRadius;
    bool roundTop = position == Position::Single || position == Position::Top;
    bool roundBottom = position == Position::Single || position == Position::Bottom;
    Path path;
    double x0 = box.minX(), x1 = box.maxX(), y0 = box.minY(), y1 = box.maxY();
    // A rounded top starts below the corner to leave room for the arc: for a box at 0,0 the path
    // starts at 0,8 and the arc bends round 0,0 to end at 8,0.
    path.moveTo({x0, roundTop ? y0 + r : y0});
    if (roundTop) {
        path.arcTo({x0, y0}, {x0 + r, y0}, r);
        path.lineTo({x1 - r, y0});
        path.arcTo({x1, y0}, {x1, y0 + r}, r);
    } else {
        path.lineTo({x0, y0});
        path.lineTo({x1, y0});
    }
    if (roundBottom) {
        path.lineTo({x1, y1 - r});
        path.arcTo({x1, y1}, {x1 - r, y1}, r);
        path.lineTo({x0 + r, y1});
        path.arcTo({x0, y1}, {x0, y1 - r}, r);
    } else {
        path.lineTo({x1, y1});
        path.lineTo({x0, y1});
    }
    // Closing draws the left side, from the lower left corner back up to the start.
    path.close();
    return path;
}

}  // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : style_(style)
    , reuseIdentifier_(std::move(reuseIdentifier))
{
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::whiteColor());
    contentView_ = View::create<View>(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
    // Holds until setAppearance replaces the whole appearance, separator colour included.
    appearance_.separatorColor = Color::white(0.88);
}

std::shared_ptr<TableViewCell> TableViewCell::withStyle(Style style, const std::string& reuseIdentifier)
{
    return View::create<TableViewCell>({0, 0, 320, 44}, style, reuseIdentifier);
}

// Fonts, text colours and alignment are given when a label is made, so a label that already exists
// keeps those of the old style and only its place changes. Going to Default drops the detail label
// together with its text.
void TableViewCell::setStyle(Style style)
{
    style_ = style;
    if (style_ == Style::Default && detailTextLabel_) {
        detailTextLabel_->removeFromSuperview();
        detailTextLabel_.reset();
    }
    setNeedsLayout();
}

Label* TableViewCell::textLabel()
{
    if (!textLabel_) {
        textLabel_ = View::create<Label>();
        textLabel_->setBackgroundColor(Color::clearColor());
        textLabel_->setHighlightedTextColor(Color::whiteColor());
        textLabel_->setFont(Font::boldSystemFont(style_ == Style::Value1 ? 17
                : style_ == Style::Subtitle                            ? 18
                : style_ == Style::Value2                              ? 12
                                                                       : 20));
        // Right-aligned in its 67 wide column, the title ends next to the detail text, which
        // layoutSubviews starts 6 further on.
        if (style_ == Style::Value2) {
            textLabel_->setTextColor(Color::rgba(0.32, 0.40, 0.57));
            textLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_.get();
}

// Null for the default style, so callers must check the result, as connectInterface does.
Label* TableViewCell::detailTextLabel()
{
    if (style_ == Style::Default)
        return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = View::create<Label>();
        detailTextLabel_->setBackgroundColor(Color::clearColor());
        detailTextLabel_->setHighlightedTextColor(Color::whiteColor());
        switch (style_) {
        case Style::Value1:
            detailTextLabel_->setFont(Font::systemFont(17));
            detailTextLabel_->setTextColor(Color::rgba(0.22, 0.33, 0.53));
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        case Style::Value2:
            detailTextLabel_->setFont(Font::boldSystemFont(15));
            break;
        case Style::Subtitle:
            detailTextLabel_->setFont(Font::systemFont(14));
            detailTextLabel_->setTextColor(Color::white(0.5));
            break;
        case Style::Default:
            break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_.get();
}

ImageView* TableViewCell::imageView()
{
    if (!imageView_) {
        imageView_ = View::create<ImageView>();
        imageView_->setContentMode(ContentMode::Center);
        // Index 0 keeps the picture behind labels that were made earlier.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_.get();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    // Choosing None on a selected cell takes the highlight off at once, but selected_ stays true,
    // so choosing Blue again brings it back.
    selectionStyle_ = style;
    showHighlight();
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    accessoryType_ = type;
    // Both are needed: layout narrows the content, and painting draws the mark.
    setNeedsLayout();
    setNeedsDisplay();
}

// While set, the view replaces the mark of accessoryType_ in layout and in painting; null lets the
// mark return.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (accessoryView_)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_)
        addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // At index 0 it lies under the content view. While it is there, drawRect and
        // drawOverSubviews leave out the group's fill and outline.
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    // Forgetting that the highlight shows gets showHighlight past its early return, so the new
    // view goes in at once on a selected cell.
    showingHighlight_ = false;
    showHighlight();
}

// The animated flag has no effect here; the change shows with the next painting.
void TableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    showHighlight();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    showHighlight();
}

// The base resets nothing: text, picture and selection stay as they are until someone sets them.
void TableViewCell::prepareForReuse() {}

// Merges selected_ and highlighted_ into one visible state and acts when that state changes. With
// highlight on, then selected on, then highlight off, the state is on from the first call, so the
// other two return early.
void TableViewCell::showHighlight()
{
    bool on = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
    // Going on without a change would meet labels whose backgrounds are already clear, and the
    // saved colours would be lost.
    if (on == showingHighlight_)
        return;
    showingHighlight_ = on;
    // Searches the content view alone, so accessory and background views are not switched.
    auto marked = views::all(*contentView_, [](View& v) {
        return dynamic_cast<Label*>(&v) || dynamic_cast<ImageView*>(&v);
    });
    if (on) {
        savedBackgrounds_.clear();
        for (View* v : marked) {
            if (auto* label = dynamic_cast<Label*>(v)) {
                label->setHighlighted(true);
                // An opaque label would show as a box on top of the selection background. One that
                // is already clear needs no saving.
                if (!label->backgroundColor().isInvisible()) {
                    savedBackgrounds_.emplace_back(std::static_pointer_cast<View>(label->shared_from_this()),
                        label->backgroundColor());
                    label->setBackgroundColor(Color::clearColor());
                }
            } else if (auto* image = dynamic_cast<ImageView*>(v)) {
                image->setHighlighted(true);
            }
        }
    } else {
        for (View* v : marked) {
            if (auto* label = dynamic_cast<Label*>(v))
                label->setHighlighted(false);
            else if (auto* image = dynamic_cast<ImageView*>(v))
                image->setHighlighted(false);
        }
        // The references are weak because a label may be gone before the highlight ends; such an
        // entry is skipped.
        for (auto& [weak, color] : savedBackgrounds_)
            if (auto v = weak.lock())
                v->setBackgroundColor(color);
        savedBackgrounds_.clear();
    }
    if (selectedBackgroundView_) {
        if (on) {
            selectedBackgroundView_->setFrame(bounds());
            selectedBackgroundView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
            // Goes just above the background view, or to the bottom without one; either way it
            // stays beneath the content view.
            insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    setNeedsDisplay();
}

// In a grouped table the view itself stays clear, so the strips beside the rounded box show what
// lies behind. fill_ keeps the colour for drawRect.
void TableViewCell::setBackgroundColor(const Color& color)
{
    fill_ = color;
    View::setBackgroundColor(appearance_.grouped ? Color::clearColor() : color);
    setNeedsDisplay();
}

void TableViewCell::setAppearance(const Appearance& appearance)
{
    // Compared before the assignment overwrites the old value. A new position alters only corners
    // and lines, so repainting is enough; a change of grouping moves frames too.
    bool layout = appearance.grouped != appearance_.grouped;
    appearance_ = appearance;
    if (layout) {
        View::setBackgroundColor(appearance_.grouped ? Color::clearColor() : fill_);
        setNeedsLayout();
    }
    setNeedsDisplay();
}

// Inset at the sides only, so that neighbouring rows touch: 320 wide bounds give x 9 and width
// 302.
Rect TableViewCell::groupRect() const
{
    Rect b = bounds();
    return {b.x() + kGroupInset, b.y(), b.width() - 2 * kGroupInset, b.height()};
}

void TableViewCell::layoutSubviews()
{
    Rect b = bounds();
    // One more point at each side leaves the outline uncovered: in a 320 wide cell the content
    // runs from 10 to 310.
    Rect content = appearance_.grouped ? groupRect().insetBy(1, 0) : b;
    if (accessoryView_) {
        // The accessory keeps its size at the right; the content gives way.
        Size s = accessoryView_->bounds().size;
        double right = content.maxX() - kTextMargin;
        accessoryView_->setFrame({right - s.width, std::round((b.height() - s.height) / 2), s.width, s.height});
        // The content ends where the accessory begins. Ungrouped at 320 with a 40 wide accessory,
        // the right edge is 310, the accessory starts at 270 and the content is 270 wide. A very
        // wide accessory leaves zero, not a negative width.
        content.size.width = std::max(0.0, right - s.width - content.x());
    } else if (accessoryType_ != AccessoryType::None) {
        content.size.width -= kAccessoryWidth;
    }
    contentView_->setFrame(content);
    if (backgroundView_)
        backgroundView_->setFrame(appearance_.grouped ? groupRect() : b);

    double w = content.width(), h = content.height();
    double x = kTextMargin;
    if (imageView_ && imageView_->image()) {
        // Pictures shrink to the row height but are not enlarged. An 80 x 88 picture in a 44 high
        // row becomes 40 x 44, and the text starts at 10 + 40 + 10 = 60. A height of zero skips
        // the division.
        Size s = imageView_->image()->size();
        double side = std::min(s.height, h);
        double iw = s.height > 0 ? s.width * side / s.height : s.width;
        imageView_->setFrame({kTextMargin, std::round((h - side) / 2), iw, side});
        imageView_->setContentMode(ContentMode::ScaleAspectFit);
        x = kTextMargin + iw + kTextMargin;
    } else if (imageView_) {
        // An image view without a picture takes no room, so the text starts at the plain margin.
        imageView_->setFrame({});
    }
    double room = std::max(0.0, w - x - kTextMargin);
    Label* text = textLabel_.get();
    Label* detail = detailTextLabel_.get();
    switch (style_) {
    case Style::Default:
        if (text)
            text->setFrame({x, 0, room, h});
        break;
    case Style::Value1: {
        // The title gets its natural width first and the detail the rest. With room 300 and a
        // title of 80, the detail starts at 100 and is 210 wide; a title that fills the room
        // leaves it zero.
        double tw = text ? std::min(room, text->sizeThatFits({room, h}).width) : 0;
        if (text)
            text->setFrame({x, 0, tw, h});
        if (detail)
            detail->setFrame({x + tw + kTextMargin, 0, std::max(0.0, room - tw - kTextMargin), h});
        break;
    }
    case Style::Value2: {
        // Fixed columns that ignore the picture's offset. The detail starts at 10 + 67 + 6 = 83,
        // and the 26 below is both margins plus that gap, so at width 320 it is 227 wide and ends
        // at 310.
        double tw = 67;
        if (text)
            text->setFrame({kTextMargin, 0, tw, h});
        if (detail)
            detail->setFrame({kTextMargin + tw + 6, 0, std::max(0.0, w - tw - 26), h});
        break;
    }
    case Style::Subtitle: {
        double th = text ? text->font().lineHeight() : 0;
        double dh = detail ? detail->font().lineHeight() : 0;
        // An empty detail counts as no line, so the title is centred alone. With line heights 22
        // and 18 in a 44 high row the title sits at 2 and the detail at 24; without detail text
        // the title sits at 11.
        bool hasDetail = detail && !detail->text().empty();
        double total = th + (hasDetail ? dh : 0);
        double y = std::round((h - total) / 2);
        if (text)
            text->setFrame({x, y, room, th});
        if (detail)
            detail->setFrame({x, y + th, room, hasDetail ? dh : 0});
        break;
    }
    }
}

void TableViewCell::drawSelection(DrawingContext& context, const Rect& box)
{
    // None does not get here, because showHighlight keeps the flag off for it; what is not Gray is
    // therefore Blue.
    Gradient gradient = selectionStyle_ == SelectionStyle::Gray
        ? Gradient::between(Color::white(0.85), Color::white(0.70))
        : Gradient::between(Color::rgba(0.02, 0.55, 0.96), Color::rgba(0.00, 0.37, 0.89));
    // The clip must end with this method, or it would also cut the accessory mark painted next.
    context.save();
    if (appearance_.grouped)
        context.clipTo(groupPath(box, appearance_.position));
    else
        context.clipToRect(box);
    context.drawLinearGradient(gradient, {0, box.minY()}, {0, box.maxY()}, true, true);
    context.restore();
}

// Order matters: the selection covers the group's fill, and the mark goes on top of both.
void TableViewCell::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    if (appearance_.grouped && !backgroundView_) {
        Rect box = groupRect();
        // The half point matches the centre line of the outline stroked in drawOverSubviews, so
        // the fill does not stick out at the sides.
        Path path = groupPath(box.insetBy(0.5, 0), appearance_.position);
        context.setFillColor(fill_);
        context.fill(path);
    }
    if (showingHighlight_ && !selectedBackgroundView_)
        drawSelection(context, appearance_.grouped ? groupRect() : b);
    drawAccessory(context, b);
}

void TableViewCell::drawAccessory(DrawingContext& context, const Rect& b)
{
    if (accessoryView_ || accessoryType_ == AccessoryType::None)
        return;
    // Marks are placed from this edge: 308 in an ungrouped 320 wide cell, which puts the
    // disclosure arrow's points between 300 and 306.
    double right = (appearance_.grouped ? groupRect().maxX() : b.maxX()) - 12;
    double cy = b.height() / 2;
    Color mark = showingHighlight_ ? Color::whiteColor() : Color::white(0.5);
    context.save();
    switch (accessoryType_) {
    case AccessoryType::DisclosureIndicator:
        context.setStrokeColor(mark);
        context.setLineWidth(2.4);
        context.setLineCap(LineCap::Square);
        context.setLineJoin(LineJoin::Miter);
        context.stroke(Path().moveTo({right - 8, cy - 6}).lineTo({right - 2, cy}).lineTo({right - 8, cy + 6}));
        break;
    case AccessoryType::Checkmark:
        context.setStrokeColor(showingHighlight_ ? Color::whiteColor() : Color::rgba(0.20, 0.31, 0.52));
        context.setLineWidth(2.5);
        context.setLineCap(LineCap::Round);
        context.stroke(Path().moveTo({right - 14, cy}).lineTo({right - 9, cy + 6}).lineTo({right, cy - 7}));
        break;
    case AccessoryType::DetailDisclosureButton: {
        Rect circle{right - 20, cy - 11, 22, 22};
        // The inner save confines the circular clip to the gradient.
        context.save();
        context.clipTo(Path().addEllipse(circle));
        context.drawLinearGradient(Gradient::between(Color::rgba(0.36, 0.60, 0.95), Color::rgba(0.11, 0.36, 0.85)),
            {0, circle.minY()}, {0, circle.maxY()}, true, true);
        context.restore();
        context.setStrokeColor(Color::whiteColor());
        context.setLineWidth(2);
        // Inset by half the line width, the ring's outer edge falls exactly on the circle.
        context.strokeEllipse(circle.insetBy(1, 1));
        context.setLineWidth(2.5);
        double cx = circle.midX();
        context.stroke(Path().moveTo({cx - 2, cy - 5}).lineTo({cx + 3, cy}).lineTo({cx - 2, cy + 5}));
        break;
    }
    case AccessoryType::None:
        break;
    }
    context.restore();
}

void TableViewCell::drawOverSubviews(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    using Position = GroupPosition;
    if (appearance_.grouped) {
        Rect box = groupRect();
        if (!backgroundView_) {
            context.setStrokeColor(groupBorderColor());
            context.setLineWidth(1);
            // The half point inset keeps the whole 1 wide line inside the box: at x 9.5 it covers
            // 9 to 10, just where the content stops.
            context.stroke(groupPath(box.insetBy(0.5, 0.5), appearance_.position));
        }
        // Single and Bottom end the group, so the outline alone closes them.
        bool below = appearance_.position == Position::Top || appearance_.position == Position::Middle;
        if (below && appearance_.separator) {
            context.setFillColor(appearance_.separatorColor);
            // Painted after the outline, it replaces the outline's bottom line between the two
            // sides.
            context.fillRect({box.x() + 1, b.maxY() - 1, box.width() - 2, 1});
        }
        return;
    }
    if (appearance_.separator) {
        context.setFillColor(appearance_.separatorColor);
        context.fillRect({b.x(), b.maxY() - 1, b.width(), 1});
    }
}

void TableViewCell::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    // The style first: it decides which labels the cell has.
    c.choiceProperty<Style>("style",
         {{"default", Style::Default}, {"value1", Style::Value1}, {"value2", Style::Value2},
             {"subtitle", Style::Subtitle}},
         [this](Style v) { setStyle(v); })
        .beforeOthers();
    c.property<std::string>("reuseIdentifier", [this](const std::string& v) { setReuseIdentifier(v); });
    c.choiceProperty<SelectionStyle>("selectionStyle",
        {{"none", SelectionStyle::None}, {"blue", SelectionStyle::Blue}, {"gray", SelectionStyle::Gray}},
        [this](SelectionStyle v) { setSelectionStyle(v); });
    c.choiceProperty<AccessoryType>("accessoryType",
        {{"none", AccessoryType::None}, {"disclosureIndicator", AccessoryType::DisclosureIndicator},
            {"detailDisclosureButton", AccessoryType::DetailDisclosureButton}, {"checkmark", AccessoryType::Checkmark}},
        [this](AccessoryType v) { setAccessoryType(v); });
    // Asking for the label makes it, with the font of the style set by then.
    c.property<std::string>("text", [this](const std::string& v) { textLabel()->setText(v); });
    // Returns an error message, or nullopt when the text was set.
    c.customProperty("detailText", [this](const InterfaceValue& v) -> std::optional<std::string> {
        auto text = v.get<std::string>();
        if (!text)
            return v.error();
        if (!detailTextLabel())
            return std::string("a cell of the default style has no detail text");
        detailTextLabel()->setText(*text);
        return std::nullopt;
    });
}

}  // namespace platform
