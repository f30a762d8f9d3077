/*
 * Shows the shelf as a table whose rows and header both come from the store. Once the layout is
 * loaded, the page reads its issues, puts the history header on top of the table and subscribes to
 * the shelf's notifications. From then on each notification runs the same path: read the issues,
 * let the header read its own history, redraw.
 */
#include "storefront/MyBookShelfView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/MyBookShelfHeadView.h"

void MyBookShelfView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("viewTable", viewTable_);
    c.outlet("myTable", myTable_);
}

void MyBookShelfView::awakeFromNib()
{
    View::awakeFromNib();
    auto self = sharedAs<MyBookShelfView>();
    if (myTable_) {
        myTable_->setDataSource(self);
        myTable_->setDelegate(self);
        myTable_->setTag(TableTag);
    }
    getBookFromDao();

    headView_ = platform::InterfaceFile::loadFirst<MyBookShelfHeadView>(
        MyBookShelfHeadView::InterfaceName, this, "interface file \"MyBookShelfHeadView\": no header first");
    if (myTable_)
        myTable_->setTableHeaderView(headView_);

    // The observers hold the page weakly, so a subscription does not keep it alive and a late
    // notification finds nothing to refresh.
    std::weak_ptr<MyBookShelfView> weak = self;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : RefreshNotifications) {
        observations_.push_back(center.addObserver(name, [weak](const platform::Notification& note) {
            if (auto page = weak.lock())
                page->changeState(note);
        }));
    }
}

void MyBookShelfView::changeState(const platform::Notification&)
{
    // The store is read before the reload because row counts and cells are both taken from
    // arrayAll_.
    getBookFromDao();
    if (headView_)
        headView_->changeHistoryState();
    if (myTable_)
        myTable_->reloadData();
}

void MyBookShelfView::getBookFromDao()
{
    arrayAll_ = MagezineDao().getAllTheMagezine();
    if (viewTable_)
        viewTable_->setHidden(!arrayAll_.empty());
}

int MyBookShelfView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    // The table counts rows while arrayAll_ counts issues, so the cell class, which also fills the
    // rows, does the conversion.
    return BookShelfViewCell::numberOfRows(arrayAll_.size());
}

std::optional<double> MyBookShelfView::tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    return BookShelfViewCell::RowHeight;
}

std::shared_ptr<platform::TableViewCell> MyBookShelfView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    return BookShelfViewCell::cellForRow(tableView, arrayAll_, indexPath.row, this);
}
