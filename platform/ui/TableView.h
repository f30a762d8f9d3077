#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;

// Where a table's rows come from. Sections default to one.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int /*section*/)
    {
        return std::nullopt;
    }
};

// What a table tells and asks besides its rows. An answer of none means
// "not answered": the table's own value holds.
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
};

// A vertical list of rows in sections, plain (section headers stay at the
// top while their section scrolls) or grouped (rounded groups on a striped
// background). Only the rows on screen have cells: a cell that scrolls out
// goes back to the pool of its reuse identifier, from which the data source
// takes it again, so long lists scroll fast. A touch highlights a row and
// lifting the finger selects it. Before a cell shows it is told its
// selection through setSelected(selected, false), whatever it was.
class TableView : public ScrollView {
public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine, SingleLineEtched };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kPlainHeaderHeight = 22;

    explicit TableView(Style style = Style::Plain);
    ~TableView() override;
    void initWithFrame(const Rect& frame) override;

    Style style() const { return style_; }
    // For interface files, before the table is filled.
    void setStyle(Style style);

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    // Drawn behind the rows and fixed to the table; none shows the
    // background colour. A grouped table starts with its striped one.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // Asks the data source and the delegate again for everything; the
    // selection is dropped. Inside an animation block the rows that stay
    // move to their new places with the block.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // Content coordinates.
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);

    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The cell of a row on screen; none for a row off screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Cells waiting in the pools.
    size_t reusableCellCount() const;

    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without telling the delegate, as the platform does.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // relative to the section's top
        std::vector<double> rowHeights;
        double height = 0;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
    };

    // The table header or footer view.
    void replaceEndView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    void ensureLoaded();
    // The section, filled in first; none outside the table.
    const Section* loadedSection(int section);
    void buildGeometry();
    void layoutRows();
    void placeCell(const IndexPath& indexPath, const Rect& frame, bool animateIfSameRow);
    void layoutHeaders(const Rect& visible);
    // A section's header or footer view, made once: the delegate's, or its title.
    std::shared_ptr<View> sectionView(int section, bool footer);
    // On screen at `frame`, or out of the table.
    void showSectionView(const std::shared_ptr<View>& view, bool onScreen, const Rect& frame);
    TableViewCell::Appearance appearanceFor(const IndexPath& indexPath) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void userSelect(const IndexPath& indexPath);
    void cancelTouchHighlight();
    bool validRow(const IndexPath& indexPath) const;

    Style style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_ = Color::white(0.88);
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    bool allowsSelection_ = true;

    bool loaded_ = false;
    bool reloading_ = false;
    std::vector<Section> sections_;
    double rowsTop_ = 0;
    double rowsBottom_ = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::optional<IndexPath> asking_;  // the row the data source is being asked for
    std::map<int, std::shared_ptr<View>> headers_;
    std::map<int, std::shared_ptr<View>> footers_;
    std::optional<IndexPath> selected_;

    std::optional<IndexPath> touchedRow_;
    bool touchHighlighted_ = false;
    Timer highlightTimer_;
};

}  // namespace platform
