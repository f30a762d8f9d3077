/*
 * Shows text of many lines in a scroll view, lets the user edit it, or, when it is read-only,
 * finds links in it and opens them. TextEditing holds the text and caret, and relayout() turns
 * them into one Pango layout, the list of line positions and the content size. Code that changes
 * the text, font, alignment, links or composition sets dirty_ and relies on relayout() to rebuild.
 * Drawing, hit testing and the caret all take their vertical positions from the same even line
 * grid, while Pango supplies the horizontal ones.
 */
#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UrlOpener.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

namespace platform {

namespace {

const Color& linkColor()
{
    static const Color color = Color::rgba(0.0, 0.33, 0.80);
    return color;
}

// Pango measures in 1/PANGO_SCALE of a point, with a scale of 1024, so 1.5 points are 1536 units.
int units(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }
double points(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// Ranges exclude their end, so neighbours don't overlap: {0, 5} and {5, 3} can both be links.
bool overlaps(const std::vector<TextView::Link>& links, size_t from, size_t length)
{
    return std::any_of(links.begin(), links.end(), [&](const TextView::Link& l) {
        return from < l.range.location + l.range.length && l.range.location < from + length;
    });
}

bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// The patterns run in order of priority: web addresses, mail addresses, phone numbers. A later
// match that overlaps a link already found is dropped, so digits inside a web address don't become
// a phone number. The address and calendar event types have no pattern here and find nothing.
std::vector<TextView::Link> TextView::detectLinks(const std::string& text, unsigned types)
{
    std::vector<Link> links;
    auto each = [&](const std::regex& pattern, const std::function<std::optional<Link>(size_t, std::string)>& make) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
            // The first group spans the whole match. Its position is a byte offset, which is what
            // link ranges and Pango both use.
            auto at = static_cast<size_t>(it->position(1));
            std::string found = it->str(1);
            if (auto link = make(at, found); link && !overlaps(links, link->range.location, link->range.length))
                links.push_back(*link);
        }
    };
    if (types & DataDetectorTypeLink) {
        static const std::regex url(R"(((?:https?://|www\.)[A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+))",
            std::regex::icase);
        each(url, [](size_t at, std::string s) -> std::optional<Link> {
            // Punctuation at the end usually belongs to the sentence around the link. The range is
            // taken from the shortened string, so those characters aren't coloured or tappable
            // either.
            while (!s.empty() && std::string(".,;:!?)'").find(s.back()) != std::string::npos)
                s.pop_back();
            if (s.size() < 5)
                return std::nullopt;
            // A link without a scheme gets one, because the URL is handed to the opener as it
            // stands. The visible text keeps its form.
            std::string href = s.rfind("www.", 0) == 0 || s.rfind("WWW.", 0) == 0 ? "http://" + s : s;
            return Link{{at, s.size()}, href};
        });
        static const std::regex email(R"(([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+))");
        each(email, [](size_t at, std::string s) -> std::optional<Link> {
            return Link{{at, s.size()}, "mailto:" + s};
        });
    }
    if (types & DataDetectorTypePhoneNumber) {
        static const std::regex phone(R"((\+?\d[\d\- ]{5,}\d))");
        each(phone, [&text](size_t at, std::string s) -> std::optional<Link> {
            std::string digits;
            for (char c : s)
                if (std::isdigit(static_cast<unsigned char>(c)))
                    digits += c;
            // A letter, digit or dot right beside the match means it is part of something longer,
            // such as the decimals of "1.2345678". The bounds are checked first, so a match at
            // either end of the text reads nothing outside it.
            bool joined = (at > 0 && (isAsciiAlnum(text[at - 1]) || text[at - 1] == '.'))
                || (at + s.size() < text.size() && (isAsciiAlnum(text[at + s.size()]) || text[at + s.size()] == '.'));
            // The pattern counts spaces and dashes too, so "1-----2" matches; at least 7 real
            // digits are required here.
            if (digits.size() < 7 || joined)
                return std::nullopt;
            // Separators are left out and a leading plus is kept: "+1 555-0100" becomes
            // "tel:+15550100".
            return Link{{at, s.size()}, "tel:" + (s[0] == '+' ? "+" + digits : digits)};
        });
    }
    // The links were gathered pattern by pattern. Sorting makes the index that rectOfLink takes
    // follow the order in the text.
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.range.location < b.range.location; });
    return links;
}

TextView::TextView()
    : font_(Font::systemFont(17))
{
}

TextView::~TextView()
{
    // The layout is created by the first relayout(), so a view that was never laid out has none to
    // release.
    if (layout_)
        g_object_unref(layout_);
}

void TextView::initWithFrame(const Rect& frame)
{
    ScrollView::initWithFrame(frame);
    setBackgroundColor(Color::whiteColor());
    setShowsHorizontalScrollIndicator(false);
}

void TextView::connectInterface(InterfaceConnections& c)
{
    ScrollView::connectInterface(c);
    c.outlet<TextViewDelegate>("delegate", [this](const std::shared_ptr<TextViewDelegate>& d) { setDelegate(d); });
    c.property<std::string>("text", [this](const std::string& v) { setText(v); });
    c.property<Font>("font", [this](const Font& v) { setFont(v); });
    c.property<Color>("textColor", [this](const Color& v) { setTextColor(v); });
    c.choiceProperty<TextAlignment>("textAlignment", InterfaceValue::textAlignments(),
        [this](TextAlignment v) { setTextAlignment(v); });
    c.property<bool>("editable", [this](bool v) { setEditable(v); });
    c.flagsProperty("dataDetectorTypes",
        {{"none", DataDetectorTypeNone}, {"phoneNumber", DataDetectorTypePhoneNumber}, {"link", DataDetectorTypeLink},
            {"address", DataDetectorTypeAddress}, {"calendarEvent", DataDetectorTypeCalendarEvent},
            {"all", DataDetectorTypeAll}},
        [this](unsigned v) { setDataDetectorTypes(v); });
    connectTextInputTraits(c);
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    // One object serves as the delegate of both the text view and the scroll view beneath it. An
    // expired pointer locks to null and so clears both.
    auto strong = delegate.lock();
    textDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(strong));
}

void TextView::setText(const std::string& text)
{
    editor_.setText(text);
    // Link ranges are byte offsets into this very text, so they are found anew with each new text.
    // An editable view has no links: a tap there places the caret.
    links_ = !editable_ && detectors_ ? detectLinks(editor_.text(), detectors_) : std::vector<Link>{};
    dirty_ = true;
    relayout();
}

void TextView::setFont(const Font& font)
{
    font_ = font;
    dirty_ = true;
    relayout();
}

void TextView::setTextColor(const Color& color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    dirty_ = true;
    relayout();
}

void TextView::setEditable(bool editable)
{
    // Editing ends while the view still counts as editable, so the delegate calls this causes see
    // the old state.
    if (!editable && isFirstResponder())
        resignFirstResponder();
    editable_ = editable;
    links_ = !editable_ && detectors_ ? detectLinks(editor_.text(), detectors_) : std::vector<Link>{};
    // The width is unchanged, so without the flag relayout() would return early and keep the old
    // link colours and underlines.
    dirty_ = true;
    relayout();
}

void TextView::setDataDetectorTypes(unsigned types)
{
    detectors_ = types;
    links_ = !editable_ && detectors_ ? detectLinks(editor_.text(), detectors_) : std::vector<Link>{};
    dirty_ = true;
    relayout();
}

// --- Layout -----------------------------------------------------------------------

void TextView::relayout()
{
    // A view narrower than its margins would give a negative width, and Pango takes -1 to mean no
    // wrapping at all.
    double width = std::max(1.0, bounds().width() - 2 * kTextInset);
    // Makes it cheap to call this before every use of the layout. A new width is noticed here by
    // itself; any other change must have set dirty_.
    if (!dirty_ && width == layoutWidth_)
        return;
    // Both are updated before setContentSize below, so if that leads back here, the call ends at
    // the check above.
    dirty_ = false;
    layoutWidth_ = width;
    if (!layout_)
        layout_ = pango_layout_new(TextLayout::pangoContext());
    // The layout holds the text with the composition inserted, so offsets behind the caret are
    // larger here than in the plain text by the length of the composition.
    std::string shown = editor_.composedText();
    pango_layout_set_text(layout_, shown.c_str(), static_cast<int>(shown.size()));
    pango_layout_set_font_description(layout_, font_.description());
    pango_layout_set_width(layout_, units(width));
    // Lines break between words, and inside a word only if it is too long for a line of its own.
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout_,
        alignment_ == TextAlignment::Center      ? PANGO_ALIGN_CENTER
            : alignment_ == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                 : PANGO_ALIGN_LEFT);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(units(font_.lineHeight())));
    auto span = [&](PangoAttribute* a, size_t from, size_t length) {
        a->start_index = static_cast<guint>(from);
        a->end_index = static_cast<guint>(from + length);
        // The list takes over the attribute, so it must not be freed here.
        pango_attr_list_insert(attributes, a);
    };
    const Color& c = linkColor();
    for (const auto& link : links_) {
        span(pango_attr_foreground_new(static_cast<guint16>(c.red * 65535), static_cast<guint16>(c.green * 65535),
                 static_cast<guint16>(c.blue * 65535)),
            link.range.location, link.range.length);
        span(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), link.range.location, link.range.length);
    }
    if (!editor_.marked().empty())
        span(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), editor_.cursor(), editor_.marked().size());
    pango_layout_set_attributes(layout_, attributes);
    // The layout keeps its own reference to the list, so only ours is given up.
    pango_attr_list_unref(attributes);
    recordLines();
    // Uses the line count just recorded, so recordLines() has to run first. Three lines of 20.4
    // points make 61.2, rounded up to 62, plus the margin above and below.
    double height = std::ceil(static_cast<double>(lines_.size()) * font_.lineHeight());
    setContentSize({bounds().width(), height + 2 * kTextInset});
    setNeedsDisplay();
}

// Pango gives a line that mixes faces (a Latin link in Chinese text) a
// taller box than the others; the view places every line one font line
// below the one before instead, and keeps pango's own lines for the
// positions along them.
void TextView::recordLines()
{
    lines_.clear();
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // The middle of Pango's own line is kept for hit testing: a height there falls into the
        // same line of the layout even where its box is taller than the grid's. Even an empty text
        // has one line, so the loop body can run before the first test.
        lines_.push_back({points(logical.x), points(logical.y) + points(logical.height) / 2});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

double TextView::lineTop(int line) const { return kTextInset + line * font_.lineHeight(); }

int TextView::lineOfIndex(size_t index) const
{
    int line = 0, x = 0;
    pango_layout_index_to_line_x(layout_, static_cast<int>(index), 0, &line, &x);
    return line;
}

void TextView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    relayout();
}

std::optional<size_t> TextView::indexAt(Point p) const
{
    if (!layout_ || lines_.empty())
        return std::nullopt;
    double pitch = font_.lineHeight();
    auto line = static_cast<int>(std::floor((p.y - kTextInset) / pitch));
    if (line < 0 || line >= static_cast<int>(lines_.size()))
        return std::nullopt;
    int index = 0, trailing = 0;
    double middle = lines_[static_cast<size_t>(line)].middle;
    // The line's own middle replaces the real height of the point, so Pango looks in the line
    // chosen above. Beside the end of a line it reports the point as outside, and the result is
    // empty, so a tap in blank space doesn't open a link.
    bool inside = pango_layout_xy_to_index(layout_, units(p.x - kTextInset), units(middle), &index, &trailing);
    if (!inside)
        return std::nullopt;
    return static_cast<size_t>(index);
}

std::optional<Rect> TextView::rectOfLink(size_t index)
{
    relayout();
    if (index >= links_.size() || !layout_)
        return std::nullopt;
    const Link& link = links_[index];
    // The range's end lies just past the link and may already belong to the next line, so the
    // start of the link's last character is used.
    size_t lastIndex = TextEditing::previousCharacter(editor_.text(), link.range.location + link.range.length);
    PangoRectangle first, last;
    pango_layout_index_to_pos(layout_, static_cast<int>(link.range.location), &first);
    pango_layout_index_to_pos(layout_, static_cast<int>(lastIndex), &last);
    int line = lineOfIndex(link.range.location);
    bool oneLine = lineOfIndex(lastIndex) == line;
    double x0 = points(first.x) + kTextInset;
    // A link that wraps is given by its first line alone, from its start to the right margin.
    double x1 = oneLine ? points(last.x + last.width) + kTextInset : bounds().width() - kTextInset;
    return Rect{x0, lineTop(line), std::max(1.0, x1 - x0), font_.lineHeight()};
}

Rect TextView::caretRect() const
{
    if (!layout_)
        return {kTextInset, kTextInset, 2, font_.lineHeight()};
    PangoRectangle strong;
    // The layout contains the composition, so the caret after it is at the sum: caret 4 with 3
    // bytes of composition gives 7.
    size_t at = editor_.cursor() + editor_.marked().size();
    pango_layout_get_cursor_pos(layout_, static_cast<int>(at), &strong, nullptr);
    // Only x is taken from Pango; the height comes from the line grid, so the caret lines up with
    // the drawn text.
    return {points(strong.x) + kTextInset, lineTop(lineOfIndex(at)), 2, font_.lineHeight()};
}

std::optional<Rect> TextView::textInputRect() const { return convertRectToView(caretRect(), nullptr); }

void TextView::scrollToCaret()
{
    Rect caret = caretRect();
    // The rectangle is extended by the margin above and below, so going to the first or last line
    // brings the margin into view too.
    scrollRectToVisible(caret.insetBy(0, -kTextInset), false);
}

// --- Editing ------------------------------------------------------------------------

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!editable_ || !windowForInput())
        return false;
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this))
        return false;
    if (!ScrollView::becomeFirstResponder())
        return false;
    editor_.begin();
    setNeedsDisplay();
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return ScrollView::resignFirstResponder();
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this))
        return false;
    if (!ScrollView::resignFirstResponder())
        return false;
    // The layout still contains the composition if there was one, so it is rebuilt just in that
    // case.
    if (editor_.end()) {
        dirty_ = true;
        relayout();
    }
    setNeedsDisplay();
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
    return true;
}

void TextView::replace(TextRange range, const std::string& with)
{
    // Held here for all callers, because the delegate and the listeners may release the view.
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, with))
        return;
    editor_.replace(range, with);
    dirty_ = true;
    // The layout must be rebuilt before scrolling, since caretRect() reads the caret from it. The
    // delegate and the notification come last and find text, layout and scroll position in
    // agreement.
    relayout();
    scrollToCaret();
    if (auto d = delegate())
        d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
}

void TextView::insertText(const std::string& text)
{
    if (!editor_.isEditing() || text.empty())
        return;
    // Only marks the layout: replace() rebuilds it together with the new text. If the delegate
    // refuses the text, the flag remains and the next relayout() removes the composition from
    // view.
    if (editor_.clearMarked())
        dirty_ = true;
    // A lone carriage return, as the return key may send it, becomes a line feed. Unlike in the
    // field, longer text goes in whole, line ends included.
    replace({editor_.cursor(), 0}, text == "\r" ? "\n" : text);
}

void TextView::deleteBackward()
{
    if (auto range = editor_.characterBeforeCursor(); range && editor_.isEditing())
        replace(*range, "");
}

void TextView::setMarkedText(const std::string& text, int)
{
    if (!editor_.isEditing())
        return;
    editor_.setMarked(text);
    dirty_ = true;
    relayout();
}

void TextView::keyPressed(Key key)
{
    if (key == Key::Delete) {
        if (auto range = editor_.characterAfterCursor(); range && editor_.isEditing())
            replace(*range, "");
        return;
    }
    // The caret isn't part of the layout, so moving it needs only a redraw.
    if (editor_.moveCursor(key))
        setNeedsDisplay();
}

// --- Touches and drawing ------------------------------------------------------------------

void TextView::touchesEnded(const TouchSet& touches, const Event&)
{
    auto self = shared_from_this();
    Point p = touches.front()->locationInView(this);
    // Brings the lines up to date first, so the hit test below uses the positions of the current
    // text and width.
    relayout();
    if (!editable_) {
        auto index = indexAt(p);
        if (!index)
            return;
        for (const auto& link : links_)
            if (*index >= link.range.location && *index < link.range.location + link.range.length) {
                UrlOpener::open(link.url);
                return;
            }
        return;
    }
    // Read before becomeFirstResponder(), which turns editing on. The tap that starts editing puts
    // the caret at the end of the text; later taps move it to the character touched, and a tap
    // outside the text leaves it alone.
    bool wasEditing = editor_.isEditing();
    if (!becomeFirstResponder())
        return;
    if (!wasEditing) {
        editor_.setCursor(editor_.text().size());
    } else if (auto index = indexAt(p)) {
        editor_.setCursor(*index);
    }
    setNeedsDisplay();
}

void TextView::drawRect(DrawingContext& context, const Rect&)
{
    relayout();
    if (!layout_)
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // The colour for text without one of its own; links carry a foreground attribute that
    // overrides it.
    context.setSourceColor(textColor_);
    double baseline = font_.ascender();
    for (size_t i = 0; i < lines_.size(); ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(i));
        // Pango draws a single line from its baseline, not its top, so the ascender is added to
        // the top of the grid line.
        cairo_move_to(cr, kTextInset + lines_[i].x, lineTop(static_cast<int>(i)) + baseline);
        pango_cairo_show_layout_line(cr, line);
    }
    cairo_restore(cr);
    // Drawn after the text and outside the saved cairo state, so the caret lies on top in its own
    // colour.
    if (editor_.isEditing()) {
        context.setFillColor(TextEditing::caretColor());
        context.fillRect(caretRect());
    }
}

}  // namespace platform
