/*
 * Shows the store's recent-history books in a table, with a cover view that appears when there are
 * none. The list is read on waking from the interface file and again on changeHistoryState(). The
 * table callbacks work from that stored list and leave row count, height and cell layout to
 * BookShelfViewCell.
 */
#include "storefront/MyBookShelfHeadView.h"

#include "platform/ui/InterfaceConnections.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"

namespace {
// The store ignores the argument of its recent-history query.
constexpr unsigned kHistoryArgument = 1;
}  // namespace

void MyBookShelfHeadView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("historyTable", historyTable_);
    c.outlet("coverView", coverView_);
}

void MyBookShelfHeadView::awakeFromNib()
{
    View::awakeFromNib();
    getHistoryBookFromDao();
}

void MyBookShelfHeadView::getHistoryBookFromDao()
{
    arrayHistory_ = MagezineDao().getTheFirstThreeByDownloadState(kHistoryArgument);
    // The cover follows the new list both ways, so it goes away again once history exists.
    if (coverView_)
        coverView_->setHidden(!arrayHistory_.empty());
    if (historyTable_)
        historyTable_->reloadData();
}

void MyBookShelfHeadView::changeHistoryState()
{
    getHistoryBookFromDao();
    if (historyTable_)
        historyTable_->reloadData();
}

int MyBookShelfHeadView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    // Count and cells both come from BookShelfViewCell and the same list, so the rows counted here
    // match those cellForRow() is asked to fill.
    return BookShelfViewCell::numberOfRows(arrayHistory_.size());
}

std::optional<double> MyBookShelfHeadView::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&)
{
    return BookShelfViewCell::RowHeight;
}

std::shared_ptr<platform::TableViewCell> MyBookShelfHeadView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = BookShelfViewCell::cellForRow(tableView, arrayHistory_, indexPath.row, this);
    cell->setUserInteractionEnabled(true);
    return cell;
}
