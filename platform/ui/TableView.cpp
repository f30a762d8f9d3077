/*
 * Lays out a scrolling list of rows in sections and keeps cells only for the rows on screen. A
 * reload asks the data source and delegate for counts, titles and heights, turns them into
 * positions in sections_, and then places cells. After that, a change of scroll offset or a layout
 * pass runs layoutRows again, which moves cells between visible_ and pool_ without measuring
 * again. The table fills itself on first need: loaded_ says whether sections_ can be used, and
 * reloading_ keeps callbacks made during a reload from starting another. Touches pass through a
 * delayed highlight to userSelect, which is where the delegate hears about selection.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Animation.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A touch waits this long before its row lights up, which leaves time for a touch that turns into
// a scroll to be cancelled without a flash. A quicker tap is highlighted in touchesEnded instead.
constexpr TimeInterval kHighlightDelay = 0.08;
constexpr double kGroupedTitleHeight = 36;
constexpr double kGroupedTopPadding = 10;

Color groupedBackgroundColor() { return Color::rgba(0.80, 0.82, 0.86); }

// The platform's grouped background: fine vertical stripes.
class GroupedBackgroundView final : public View {
public:
    void drawRect(DrawingContext& context, const Rect& rect) override
    {
        context.setFillColor(groupedBackgroundColor());
        context.fillRect(rect);
        context.setFillColor(Color::rgba(0.84, 0.86, 0.89));
        Rect b = bounds();
        // Stripes are 4 wide and start at multiples of 7, leaving gaps of 3. Rounding down puts
        // the first one at or left of the edge: with minX 10 it starts at 7, so a partly visible
        // stripe is not left out.
        for (double x = std::floor(b.minX() / 7) * 7; x < b.maxX(); x += 7)
            context.fillRect({x, b.minY(), 4, b.height()});
    }
};

// A section's title when the delegate gives no view.
class SectionTitleView final : public View {
public:
    SectionTitleView(std::string text, bool grouped, bool footer)
        : text_(std::move(text))
        , grouped_(grouped)
        , footer_(footer)
    {
    }
    void initWithFrame(const Rect& frame) override
    {
        View::initWithFrame(frame);
        // The title is only drawn, so it should not take touches meant for the table around it.
        setUserInteractionEnabled(false);
    }
    std::string textContent() const override { return text_; }
    void drawRect(DrawingContext& context, const Rect&) override
    {
        Rect b = bounds();
        if (!grouped_) {
            // The clip must cover the gradient alone; restore lifts it before the line and the
            // text are drawn.
            context.save();
            context.clipToRect(b);
            context.drawLinearGradient(Gradient::between(Color::rgba(0.56, 0.61, 0.66), Color::rgba(0.71, 0.75, 0.79)),
                {0, b.minY()}, {0, b.maxY()}, true, true);
            context.restore();
            context.setFillColor(Color::rgba(0.45, 0.50, 0.55));
            context.fillRect({b.x(), b.y(), b.width(), 1});
            Font font = Font::boldSystemFont(18);
            Rect text{12, (b.height() - font.lineHeight()) / 2, b.width() - 24, font.lineHeight()};
            // The same text goes down first one unit lower as a shadow. The order matters: the
            // white copy has to land on top of it.
            context.drawText(text_, text.offsetBy(0, 1), font, Color::white(0.25, 0.6), TextAlignment::Left,
                LineBreakMode::TailTruncation, 1);
            context.drawText(text_, text, font, Color::whiteColor(), TextAlignment::Left,
                LineBreakMode::TailTruncation, 1);
            return;
        }
        Font font = footer_ ? Font::systemFont(15) : Font::boldSystemFont(17);
        Color color = Color::rgba(0.30, 0.34, 0.42);
        double h = font.lineHeight();
        // A header's text hangs 7 above the bottom edge, so extra height, such as the first
        // section's padding, opens up above the text and the title stays close to its rows. A
        // footer's text starts 6 below the top for the same closeness.
        Rect text{19, footer_ ? 6 : b.height() - h - 7, b.width() - 38, h};
        TextAlignment align = footer_ ? TextAlignment::Center : TextAlignment::Left;
        context.drawText(text_, text.offsetBy(0, 1), font, Color::white(1, 0.9), align, LineBreakMode::TailTruncation, 1);
        context.drawText(text_, text, font, color, align, LineBreakMode::TailTruncation, 1);
    }

private:
    std::string text_;
    bool grouped_;
    bool footer_;
};

// Runs `work` with block animations off, when a block is recording.
template <class F>
auto withoutAnimation(F&& work)
{
    bool recording = Animator::shared().isRecording();
    if (recording)
        View::setAnimationsEnabled(false);
    // Turning animations back on in a destructor lets work's result be returned directly and also
    // covers an exception. With no block recording, the setting is not touched at either end.
    struct Restore {
        bool on;
        ~Restore()
        {
            if (on)
                View::setAnimationsEnabled(true);
        }
    } restore{recording};
    return work();
}

}  // namespace

TableView::TableView(Style style)
    : style_(style)
    , sectionHeaderHeight_(style == Style::Plain ? kPlainHeaderHeight : 10)
    , sectionFooterHeight_(style == Style::Plain ? kPlainHeaderHeight : 10)
{
}

TableView::~TableView() = default;

// The constructor can only store the style and its heights; running setStyle here adds the
// background colour and view that go with it.
void TableView::initWithFrame(const Rect& frame)
{
    ScrollView::initWithFrame(frame);
    setAlwaysBounceVertical(true);
    setStyle(style_);
}

// Overwrites the header and footer heights and both backgrounds with the style's defaults, so
// custom values have to be set after the style. On a filled table it also reloads, which drops the
// selection.
void TableView::setStyle(Style style)
{
    style_ = style;
    sectionHeaderHeight_ = style == Style::Plain ? kPlainHeaderHeight : 10;
    sectionFooterHeight_ = style == Style::Plain ? kPlainHeaderHeight : 10;
    if (style == Style::Grouped) {
        setBackgroundColor(groupedBackgroundColor());
        setBackgroundView(View::create<GroupedBackgroundView>());
    } else {
        setBackgroundColor(Color::whiteColor());
        setBackgroundView(nullptr);
    }
    if (loaded_)
        reloadData();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    // Nothing is asked of the new source yet. Clearing loaded_ makes the next layout pass or
    // geometry question do the reload, so setting a source and a delegate in a row costs one fill
    // instead of two.
    dataSource_ = std::move(dataSource);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // The scroll view needs the same object as a ScrollViewDelegate, so it is locked for the
    // conversion. Both stored pointers are weak: the table does not keep its delegate alive, and
    // an expired one simply counts as none.
    std::shared_ptr<TableViewDelegate> strong = delegate.lock();
    tableDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(strong));
    loaded_ = false;
    setNeedsLayout();
}

void TableView::connectInterface(InterfaceConnections& c)
{
    ScrollView::connectInterface(c);
    c.outlet<TableViewDataSource>("dataSource",
        [this](const std::shared_ptr<TableViewDataSource>& d) { setDataSource(d); });
    c.outlet<TableViewDelegate>("delegate", [this](const std::shared_ptr<TableViewDelegate>& d) { setDelegate(d); });
    // The style first: it sets the table's own background, which a file may then change.
    c.choiceProperty<Style>("style", {{"plain", Style::Plain}, {"grouped", Style::Grouped}},
         [this](Style v) { setStyle(v); })
        .beforeOthers();
    c.property<double>("rowHeight", [this](double v) { setRowHeight(v); });
    c.property<double>("sectionHeaderHeight", [this](double v) { setSectionHeaderHeight(v); });
    c.property<double>("sectionFooterHeight", [this](double v) { setSectionFooterHeight(v); });
    c.choiceProperty<SeparatorStyle>("separatorStyle",
        {{"none", SeparatorStyle::None}, {"singleLine", SeparatorStyle::SingleLine},
            {"singleLineEtched", SeparatorStyle::SingleLineEtched}},
        [this](SeparatorStyle v) { setSeparatorStyle(v); });
    c.property<Color>("separatorColor", [this](const Color& v) { setSeparatorColor(v); });
    c.property<bool>("allowsSelection", [this](bool v) { setAllowsSelection(v); });
    // An interface file can only take the background view away, for example the stripes of a
    // grouped table. Any other value is answered with an error text, while nullopt reports
    // success.
    c.customProperty("backgroundView", [this](const InterfaceValue& v) -> std::optional<std::string> {
        if (!v.isNull())
            return std::string("backgroundView takes only null (no background view)");
        setBackgroundView(nullptr);
        return std::nullopt;
    });
}

// Negative heights become 0. The change goes through a full reload because later row positions
// depend on it, so the selection is lost as well.
void TableView::setRowHeight(double height)
{
    rowHeight_ = std::max(0.0, height);
    if (loaded_)
        reloadData();
}

void TableView::setSectionHeaderHeight(double height)
{
    sectionHeaderHeight_ = std::max(0.0, height);
    if (loaded_)
        reloadData();
}

void TableView::setSectionFooterHeight(double height)
{
    sectionFooterHeight_ = std::max(0.0, height);
    if (loaded_)
        reloadData();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    separatorStyle_ = style;
    // Only cells on screen need restyling here, since placeCell gives a pooled cell its appearance
    // when it is used again. The redraw is for the lines that the table itself draws below the
    // last row.
    for (auto& [ip, cell] : visible_)
        cell->setAppearance(appearanceFor(ip));
    setNeedsDisplay();
}

void TableView::setSeparatorColor(const Color& color)
{
    separatorColor_ = color;
    for (auto& [ip, cell] : visible_)
        cell->setAppearance(appearanceFor(ip));
    setNeedsDisplay();
}

// The view is not added as a subview. drawRect renders it behind the rows, so a redraw is enough
// to show the change.
void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    backgroundView_ = std::move(view);
    setNeedsDisplay();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) { replaceEndView(tableHeaderView_, std::move(view)); }

void TableView::setTableFooterView(std::shared_ptr<View> view) { replaceEndView(tableFooterView_, std::move(view)); }

void TableView::replaceEndView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    // The old view leaves the table before the slot is overwritten, as the slot may be the last
    // place that refers to it. Its height counts in the row positions, hence the reload on a
    // filled table.
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot)
        addSubview(slot);
    if (loaded_)
        reloadData();
    else
        setNeedsLayout();
}

// --- Geometry -------------------------------------------------------------------

void TableView::ensureLoaded()
{
    if (!loaded_ && !reloading_)
        reloadData();
}

// Measures the whole table from top to bottom, with y as the running edge. Heights are asked for
// rows off screen too, so the cost grows with the total number of rows. A section joins sections_
// only once complete: a callback that asks about the section being measured, or a later one, gets
// an empty answer.
void TableView::buildGeometry()
{
    auto ds = dataSource();
    auto d = delegate();
    sections_.clear();
    bool grouped = style_ == Style::Grouped;
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    rowsTop_ = y;
    int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    sections_.reserve(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        Section sec;
        sec.top = y;
        sec.headerTitle = ds->tableViewTitleForHeaderInSection(*this, s);
        sec.footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
        std::optional<double> header = d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
        // The delegate's height wins, even 0. Otherwise a grouped section without a title still
        // gets sectionHeaderHeight_ as spacing, while a titled one gets 36, or 36 + 10 = 46 for
        // the first section. A plain section without a title gets no header at all.
        if (header)
            sec.headerHeight = std::max(0.0, *header);
        else if (grouped)
            sec.headerHeight = (sec.headerTitle ? kGroupedTitleHeight : sectionHeaderHeight_)
                + (s == 0 && sec.headerTitle ? kGroupedTopPadding : 0);
        else
            sec.headerHeight = sec.headerTitle ? sectionHeaderHeight_ : 0;
        int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
        // One entry more than there are rows: the last holds the total height, so rowTops[r + 1]
        // is the bottom edge of row r. Three rows of 44 give 0, 44, 88, 132, counted from the end
        // of the header. An empty section still has one entry, which keeps back() valid.
        sec.rowTops.resize(static_cast<size_t>(rows) + 1);
        sec.rowHeights.resize(static_cast<size_t>(rows));
        double ry = 0;
        for (int r = 0; r < rows; ++r) {
            std::optional<double> h = d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            double height = std::max(0.0, h.value_or(rowHeight_));
            sec.rowTops[static_cast<size_t>(r)] = ry;
            sec.rowHeights[static_cast<size_t>(r)] = height;
            ry += height;
        }
        sec.rowTops[static_cast<size_t>(rows)] = ry;
        std::optional<double> footer = d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
        if (footer)
            sec.footerHeight = std::max(0.0, *footer);
        else if (grouped)
            sec.footerHeight = sec.footerTitle ? kGroupedTitleHeight : sectionFooterHeight_;
        else
            sec.footerHeight = sec.footerTitle ? sectionFooterHeight_ : 0;
        sec.height = sec.headerHeight + ry + sec.footerHeight;
        y += sec.height;
        sections_.push_back(std::move(sec));
    }
    rowsBottom_ = y;
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({0, y, bounds().width(), f.height()});
        y += f.height();
    }
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, bounds().width(), f.height()});
    }
    // A new content size may move the scroll offset. During a reload contentOffsetDidChange
    // ignores that, and reloadData lays out the rows itself once this returns.
    setContentSize({bounds().width(), y});
}

int TableView::numberOfSections()
{
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

// The pointer leads into sections_ and is good only until the next reload rebuilds it, so use it
// at once and do not hold it across a callback.
const TableView::Section* TableView::loadedSection(int section)
{
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return nullptr;
    return &sections_[static_cast<size_t>(section)];
}

int TableView::numberOfRowsInSection(int section)
{
    const Section* s = loadedSection(section);
    return s ? static_cast<int>(s->rowHeights.size()) : 0;
}

// Checks against sections_ as it stands and does not fill the table, so callers that may come
// first have to call ensureLoaded before it.
bool TableView::validRow(const IndexPath& ip) const
{
    return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0
        && ip.row < static_cast<int>(sections_[static_cast<size_t>(ip.section)].rowHeights.size());
}

Rect TableView::rectForSection(int section)
{
    const Section* s = loadedSection(section);
    return s ? Rect{0, s->top, bounds().width(), s->height} : Rect{};
}

Rect TableView::rectForHeaderInSection(int section)
{
    const Section* s = loadedSection(section);
    return s ? Rect{0, s->top, bounds().width(), s->headerHeight} : Rect{};
}

Rect TableView::rectForFooterInSection(int section)
{
    const Section* s = loadedSection(section);
    return s ? Rect{0, s->top + s->height - s->footerHeight, bounds().width(), s->footerHeight} : Rect{};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    if (!validRow(ip))
        return {};
    const Section& s = sections_[static_cast<size_t>(ip.section)];
    auto r = static_cast<size_t>(ip.row);
    // With a section at 100, a header of 22 and rows of 44, row 2 starts at 100 + 22 + 88 = 210.
    return {0, s.top + s.headerHeight + s.rowTops[r], bounds().width(), s.rowHeights[r]};
}

// Finds rows only: a point on a header, a footer or beside the table gives none. It goes by the
// measured positions, so it also answers for rows that are off screen and have no cell.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p)
{
    ensureLoaded();
    if (p.x < 0 || p.x >= bounds().width())
        return std::nullopt;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        double rel = p.y - s.top - s.headerHeight;
        double rows = s.rowTops.back();
        if (rel < 0 || rel >= rows)
            continue;
        // Searches the bottom edges for the first one below the point. With rows of 44, rel 44
        // skips the edge at 44 and finds 88, which is row 1, so a shared edge belongs to the lower
        // row. A row of height 0 cannot be hit, because its bottom edge equals the one before it.
        auto it = std::upper_bound(s.rowTops.begin() + 1, s.rowTops.end(), rel);
        auto r = static_cast<int>(it - (s.rowTops.begin() + 1));
        if (r < static_cast<int>(s.rowHeights.size()))
            return IndexPath{static_cast<int>(i), r};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    for (auto& [ip, c] : visible_)
        if (c.get() == &cell)
            return ip;
    return std::nullopt;
}

// --- Cells ----------------------------------------------------------------------

TableViewCell::Appearance TableView::appearanceFor(const IndexPath& ip) const
{
    TableViewCell::Appearance a;
    a.grouped = style_ == Style::Grouped;
    a.separator = separatorStyle_ != SeparatorStyle::None;
    a.separatorColor = separatorColor_;
    if (a.grouped && validRow(ip)) {
        size_t rows = sections_[static_cast<size_t>(ip.section)].rowHeights.size();
        using Position = TableViewCell::GroupPosition;
        // The lone row has to be tested first, as it is also row 0 and would otherwise be taken
        // for the top of a longer group.
        if (rows == 1)
            a.position = Position::Single;
        else if (ip.row == 0)
            a.position = Position::Top;
        else if (static_cast<size_t>(ip.row) + 1 == rows)
            a.position = Position::Bottom;
        else
            a.position = Position::Middle;
    }
    return a;
}

// Gives null when the pool has nothing for this identifier, and the data source then has to make a
// cell. Without a match on the row asked for, the cell pooled last is taken.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty())
        return nullptr;
    auto& list = it->second;
    // A row being asked for again gets the cell it had, so that a reload inside an animation moves it smoothly.
    auto pick = list.end() - 1;
    if (asking_)
        for (auto c = list.begin(); c != list.end(); ++c)
            if ((*c)->lastIndexPath == asking_)
                pick = c;
    // Copied before the erase, which would otherwise drop the pool's reference and could destroy
    // the cell.
    auto cell = *pick;
    list.erase(pick);
    cell->prepareForReuse();
    return cell;
}

size_t TableView::reusableCellCount() const
{
    size_t n = 0;
    for (auto& [id, list] : pool_)
        n += list.size();
    return n;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    if (touchedRow_ && cell->lastIndexPath == touchedRow_)
        cancelTouchHighlight();
    // A cell without an identifier could not be asked for again, so it is not kept.
    if (!cell->reuseIdentifier().empty())
        pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::placeCell(const IndexPath& ip, const Rect& frame, bool animateIfSameRow)
{
    auto ds = dataSource();
    if (!ds)
        return;
    // Set only around this call, so that dequeueReusableCellWithIdentifier can prefer the cell
    // that last showed this row. A dequeue at any other time has no preference.
    asking_ = ip;
    auto cell = withoutAnimation([&] { return ds->tableViewCellForRowAtIndexPath(*this, ip); });
    asking_.reset();
    if (!cell)
        return;
    // True when a reload got back the cell that already stood for this row and is still in the
    // table. Only such a cell may glide to its new frame; another one would fly in from the row it
    // showed before.
    bool sameRow = animateIfSameRow && cell->lastIndexPath == ip && cell->superview() == this;
    // Index 0 puts cells behind the other subviews, so rows pass under a pinned section header and
    // not over it.
    if (cell->superview() != this)
        insertSubview(cell, 0);
    withoutAnimation([&] {
        cell->setAppearance(appearanceFor(ip));
        // Every cell is told its selection before it shows, changed or not:
        // cells that mirror outside state in setSelected rely on it.
        cell->setSelected(selected_ == ip, false);
        // A reused cell can still carry the highlight of the row it showed before.
        if (cell->isHighlighted())
            cell->setHighlighted(false, false);
        return 0;
    });
    if (sameRow) {
        cell->setFrame(frame);
    } else {
        // The cell jumps to its place even inside an animation block, and whatever animation it
        // still had from its former row is removed too.
        withoutAnimation([&] {
            cell->setFrame(frame);
            return 0;
        });
        Animator::shared().removeAnimations(*cell);
    }
    cell->lastIndexPath = ip;
    // Recorded before the delegate is told, so that cellForRowAtIndexPath already finds the cell
    // from within tableViewWillDisplayCell.
    visible_[ip] = cell;
    if (auto d = delegate())
        d->tableViewWillDisplayCell(*this, *cell, ip);
}

void TableView::layoutRows()
{
    if (!loaded_)
        return;
    // The data source and delegate calls below could release the last outside reference to the
    // table; this one keeps it alive until the method ends.
    auto self = shared_from_this();
    Rect visible = bounds();
    double top = visible.minY(), bottom = visible.maxY(), width = visible.width();
    std::vector<std::pair<IndexPath, Rect>> wanted;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        // Sections are stacked downwards, so the first one that starts below the screen ends the
        // search.
        if (s.top >= bottom)
            break;
        if (s.top + s.height <= top)
            continue;
        double base = s.top + s.headerHeight;
        double rel = top - base;
        // Finds the first row whose bottom edge is below the top of the screen. With rows of 44
        // and rel 100 that is row 2, which spans 88 to 132. While the header is still showing, rel
        // is negative and row 0 comes out; if only the footer is left, the result equals the row
        // count and the loop does not run.
        auto it = std::upper_bound(s.rowTops.begin() + 1, s.rowTops.end(), rel);
        auto first = static_cast<size_t>(it - (s.rowTops.begin() + 1));
        for (size_t r = first; r < s.rowHeights.size() && base + s.rowTops[r] < bottom; ++r) {
            if (s.rowHeights[r] <= 0)
                continue;
            wanted.push_back({{static_cast<int>(i), static_cast<int>(r)}, {0, base + s.rowTops[r], width, s.rowHeights[r]}});
        }
    }
    // Rows that left the screen give their cells back.
    for (auto it = visible_.begin(); it != visible_.end();) {
        bool keep = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == it->first; });
        if (keep) {
            ++it;
            continue;
        }
        // Cells are given back before new rows are placed, so a row scrolling in can take the cell
        // of one that scrolled out in the same pass.
        auto cell = it->second;
        it = visible_.erase(it);
        cell->lastIndexPath = std::nullopt;
        if (!reloading_)
            cell->removeFromSuperview();
        enqueue(cell);
    }
    for (auto& [ip, frame] : wanted) {
        auto found = visible_.find(ip);
        if (found != visible_.end()) {
            if (found->second->frame() != frame)
                found->second->setFrame(frame);
            continue;
        }
        placeCell(ip, frame, reloading_);
    }
    layoutHeaders(visible);
}

// Asks the delegate first and falls back on the title. The answer is stored even when it is null,
// so the delegate is asked once for a section and not again on each scroll step; reloadData
// empties the store.
std::shared_ptr<View> TableView::sectionView(int section, bool footer)
{
    auto& made = footer ? footers_ : headers_;
    auto it = made.find(section);
    if (it != made.end())
        return it->second;
    std::shared_ptr<View> view;
    if (auto d = delegate())
        view = withoutAnimation([&] {
            return footer ? d->tableViewViewForFooterInSection(*this, section)
                          : d->tableViewViewForHeaderInSection(*this, section);
        });
    const Section& s = sections_[static_cast<size_t>(section)];
    const std::optional<std::string>& title = footer ? s.footerTitle : s.headerTitle;
    if (!view && title)
        view = View::create<SectionTitleView>({}, *title, style_ == Style::Grouped, footer);
    made[section] = view;
    return view;
}

void TableView::showSectionView(const std::shared_ptr<View>& view, bool onScreen, const Rect& frame)
{
    if (view && onScreen) {
        if (view->frame() != frame)
            view->setFrame(frame);
        if (view->superview() != this)
            addSubview(view);
    } else if (view && view->superview() == this) {
        view->removeFromSuperview();
    }
}

// Runs after the rows on each layout. A view is made when its section first comes on screen; when
// the section leaves, the view is taken out of the table but stays in headers_ or footers_ for its
// return.
void TableView::layoutHeaders(const Rect& visible)
{
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        int section = static_cast<int>(i);
        bool onScreen = s.top < visible.maxY() && s.top + s.height > visible.minY();
        if (s.headerHeight > 0 && (onScreen || headers_.count(section))) {
            auto view = onScreen ? sectionView(section, false) : headers_[section];
            double y = s.top;
            if (style_ == Style::Plain) {
                // The header stays at the top while its section scrolls under it.
                double pinned = visible.minY() + contentInset().top;
                // The lowest place where the header still fits above the footer. Take a section at
                // 0 with a height of 154, a header of 22 and no footer, so last is 132. At offset
                // 50 the header sits at 50; at offset 140 it stays at 132 and is pushed out by the
                // next section.
                double last = s.top + s.height - s.footerHeight - s.headerHeight;
                y = std::max(s.top, std::min(pinned, last));
            }
            showSectionView(view, onScreen, {0, y, visible.width(), s.headerHeight});
        }
        if (s.footerHeight > 0 && (onScreen || footers_.count(section))) {
            auto view = onScreen ? sectionView(section, true) : footers_[section];
            showSectionView(view, onScreen, {0, s.top + s.height - s.footerHeight, visible.width(), s.footerHeight});
        }
    }
}

// Old cells go into the pool first but stay in the table, so the data source can get them back for
// the same rows and they can move with an animation. Only after the new layout are the unused ones
// removed. Calls made from callbacks during a reload return at once.
void TableView::reloadData()
{
    if (reloading_)
        return;
    auto self = shared_from_this();
    reloading_ = true;
    loaded_ = true;
    // Must come before visible_ is cleared, because the highlighted cell is looked up there to
    // switch it off.
    cancelTouchHighlight();
    selected_.reset();
    std::vector<std::shared_ptr<TableViewCell>> old;
    for (auto& [ip, cell] : visible_) {
        // Notes the row the cell shows now; dequeueReusableCellWithIdentifier matches it against
        // asking_ in the coming layout.
        cell->lastIndexPath = ip;
        old.push_back(cell);
        if (!cell->reuseIdentifier().empty())
            pool_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    for (auto& [s, view] : headers_)
        if (view && view->superview() == this)
            view->removeFromSuperview();
    for (auto& [s, view] : footers_)
        if (view && view->superview() == this)
            view->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    buildGeometry();
    layoutRows();
    // Cells that were not taken again leave the screen.
    for (auto& cell : old) {
        bool shown = false;
        for (auto& [ip, c] : visible_)
            shown = shown || c == cell;
        // A removed cell stays in its pool if it has an identifier. Forgetting its row keeps a
        // later reload from treating it as the cell already standing there.
        if (!shown) {
            cell->removeFromSuperview();
            cell->lastIndexPath = std::nullopt;
        }
    }
    reloading_ = false;
    setNeedsDisplay();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    ensureLoaded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [ip, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureLoaded();
    std::vector<IndexPath> paths;
    for (auto& [ip, cell] : visible_)
        paths.push_back(ip);
    return paths;
}

// Can trigger the first fill, and with it calls to the data source, when the table is not loaded
// yet.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

void TableView::contentOffsetDidChange()
{
    if (loaded_ && !reloading_)
        layoutRows();
}

void TableView::layoutSubviews()
{
    // The reload lays out the rows itself, so there is nothing left to do in this pass.
    if (!loaded_) {
        ensureLoaded();
        return;
    }
    // After a resize only widths are adapted; the measured heights stay as they are until the next
    // reload.
    if (contentSize().width != bounds().width())
        setContentSize({bounds().width(), contentSize().height});
    if (tableHeaderView_)
        tableHeaderView_->setFrame({0, 0, bounds().width(), tableHeaderView_->frame().height()});
    if (tableFooterView_)
        tableFooterView_->setFrame({0, rowsBottom_, bounds().width(), tableFooterView_->frame().height()});
    layoutRows();
}

// --- Scrolling to rows and selection ----------------------------------------------------

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, ScrollPosition position, bool animated)
{
    ensureLoaded();
    if (!validRow(ip))
        return;
    Rect row = rectForRowAtIndexPath(ip);
    double h = bounds().height();
    // A plain table's header is pinned over the top of the screen, so a row scrolled there has to
    // stop below it. A row at 110 with a header of 22 gives the offset 88.
    double header = style_ == Style::Plain ? sections_[static_cast<size_t>(ip.section)].headerHeight : 0;
    Point target = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        target.y = row.minY() - header;
        break;
    case ScrollPosition::Middle:
        target.y = row.midY() - h / 2;
        break;
    case ScrollPosition::Bottom:
        target.y = row.maxY() - h;
        break;
    case ScrollPosition::None:
        // Moves only as far as needed: a row hidden above comes to the top, one cut off below
        // comes to the bottom, and a row in full view leaves the offset alone.
        if (row.minY() - header < target.y)
            target.y = row.minY() - header;
        else if (row.maxY() > target.y + h)
            target.y = row.maxY() - h;
        break;
    }
    Point min = minimumContentOffset(), max = maximumContentOffset();
    // Rows near either end cannot reach the wished position, so the target is held within the
    // scrollable range.
    target.y = std::clamp(target.y, min.y, max.y);
    setContentOffset(target, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, ScrollPosition position)
{
    ensureLoaded();
    // Passing none, or a row that does not exist, still clears the old selection and then stops.
    // Selecting the row that is already selected does not deselect it first.
    if (selected_ && selected_ != ip) {
        auto old = *selected_;
        selected_.reset();
        if (auto cell = cellForRowAtIndexPath(old))
            cell->setSelected(false, animated);
    }
    if (!ip || !validRow(*ip))
        return;
    selected_ = ip;
    if (auto cell = cellForRowAtIndexPath(*ip))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated)
{
    if (selected_ != ip)
        return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false, animated);
}

// The path for a finger's selection, and the one that tells the delegate. The delegate may choose
// another row or none; with none, or a row that does not exist, the former selection stays. A tap
// on the selected row reports no deselection but does report the selection again.
void TableView::userSelect(const IndexPath& ip)
{
    auto self = shared_from_this();
    auto d = delegate();
    std::optional<IndexPath> chosen = d ? d->tableViewWillSelectRowAtIndexPath(*this, ip) : ip;
    // Looked up after the delegate's answer, since the delegate may have reloaded the table and
    // the row may have a different cell now.
    auto touched = cellForRowAtIndexPath(ip);
    if (!chosen || !validRow(*chosen)) {
        if (touched)
            touched->setHighlighted(false, false);
        return;
    }
    if (selected_ && *selected_ != *chosen) {
        auto old = *selected_;
        selected_.reset();
        if (auto cell = cellForRowAtIndexPath(old))
            cell->setSelected(false, false);
        if (d)
            d->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    selected_ = chosen;
    if (auto cell = cellForRowAtIndexPath(*chosen))
        cell->setSelected(true, false);
    // The highlight goes off only after the selection is on, so the tapped cell does not briefly
    // show neither.
    if (touched)
        touched->setHighlighted(false, false);
    // Told last, when selected_ and the cells are already up to date, so the delegate can deselect
    // the row or reload from here.
    if (d)
        d->tableViewDidSelectRowAtIndexPath(*this, *chosen);
}

// --- Touches ------------------------------------------------------------------------

void TableView::cancelTouchHighlight()
{
    highlightTimer_.invalidate();
    // Only a highlight that the timer has put on is taken off; before that, stopping the timer is
    // enough.
    if (touchHighlighted_ && touchedRow_)
        if (auto cell = cellForRowAtIndexPath(*touchedRow_))
            cell->setHighlighted(false, false);
    touchHighlighted_ = false;
    touchedRow_.reset();
}

void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    cancelTouchHighlight();
    // A touch that lands while the table is gliding is meant to stop it, not to pick a row.
    if (!allowsSelection_ || touches.size() != 1 || isDecelerating() || touchStoppedScrolling())
        return;
    auto ip = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!ip || !visible_.count(*ip))
        return;
    touchedRow_ = ip;
    // The timer holds the table weakly, so a pending highlight does not keep it alive. The cell is
    // looked up when the timer fires, as the row may have left the screen by then.
    std::weak_ptr<TableView> weak = sharedAs<TableView>();
    highlightTimer_ = RunLoop::main().scheduleTimer(kHighlightDelay, false, [weak] {
        auto self = weak.lock();
        if (!self || !self->touchedRow_)
            return;
        if (auto cell = self->cellForRowAtIndexPath(*self->touchedRow_)) {
            self->touchHighlighted_ = true;
            cell->setHighlighted(true, false);
        }
    });
}

// Moving does not change the highlight. touchesEnded compares the row under the finger with the
// first one, and touchesCancelled clears the state.
void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!touchedRow_)
        return;
    IndexPath row = *touchedRow_;
    highlightTimer_.invalidate();
    auto ip = indexPathForRowAtPoint(touches.front()->locationInView(this));
    // Lifting the finger over another row, or over none, selects nothing.
    if (ip != row) {
        cancelTouchHighlight();
        return;
    }
    // A tap shorter than the delay has not been highlighted yet, so it happens here and the cell
    // still reacts.
    if (!touchHighlighted_)
        if (auto cell = cellForRowAtIndexPath(row))
            cell->setHighlighted(true, false);
    // The touch state is cleared before userSelect, whose callbacks may reload the table; from
    // here on userSelect looks after the highlight.
    touchHighlighted_ = false;
    touchedRow_.reset();
    userSelect(row);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) { cancelTouchHighlight(); }

// --- Drawing ------------------------------------------------------------------------

void TableView::drawRect(DrawingContext& context, const Rect&)
{
    Rect visible = bounds();
    if (backgroundView_) {
        // The bounds move with the scroll offset, so setting the frame to them on each draw keeps
        // the background still while the rows scroll.
        backgroundView_->setFrame(visible);
        backgroundView_->layoutIfNeeded();
        backgroundView_->render(context);
    }
    // A plain table lines the empty space under its rows, unless it has a footer view.
    if (style_ == Style::Plain && separatorStyle_ != SeparatorStyle::None && !tableFooterView_ && rowHeight_ > 0) {
        context.setFillColor(separatorColor_);
        // The bottom edge of the first imaginary row. rowHeight_ is above 0 here, which the
        // division and the loop below both depend on.
        double y = rowsBottom_ + rowHeight_;
        if (y < visible.minY())
            y += std::floor((visible.minY() - y) / rowHeight_) * rowHeight_;
        for (; y - 1 < visible.maxY(); y += rowHeight_)
            context.fillRect({0, y - 1, visible.width(), 1});
    }
}

}  // namespace platform
