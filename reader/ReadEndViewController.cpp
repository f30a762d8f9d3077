/*
 * Shows the shelf in a table whose cells come from BookShelfViewCell, with a back button that pops
 * to the root screen. arrayAll_ is the table's single source: getBookFromDao replaces it, and both
 * the row count and the cells are taken from it. Each observed notification goes to changeState,
 * which reads the store first and reloads the table second, so the rows match the new data.
 */
#include "reader/ReadEndViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"

namespace {

constexpr double kBackButtonSide = 44;

}  // namespace

void ReadEndViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("myTable", myTable_);
}

void ReadEndViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setArticleDetailViewNavigationBar();
    // The back button sits in the navigation bar, which the page stack hides while it shows, so
    // the bar is asked for here.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);

    auto self = sharedAs<ReadEndViewController>();
    if (myTable_) {
        myTable_->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
        myTable_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    }
    getBookFromDao();

    // The page keeps the subscriptions, so a callback holding the page strongly could keep it
    // alive for good. Once the page has gone, the callback does nothing.
    std::weak_ptr<ReadEndViewController> weak = self;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : RefreshNotifications) {
        observations_.push_back(center.addObserver(name, [weak](const platform::Notification& note) {
            if (auto page = weak.lock())
                page->changeState(note);
        }));
    }
}

void ReadEndViewController::setArticleDetailViewNavigationBar()
{
    auto back = platform::Button::withType(platform::Button::Type::Custom, {0, 0, kBackButtonSide, kBackButtonSide});
    back->setImage(platform::Image::named(BackPicture), platform::ControlStateNormal);
    back->setImage(platform::Image::named(BackPressedPicture), platform::ControlStateHighlighted);
    back->addTarget(sharedAs<ReadEndViewController>(), &ReadEndViewController::backBtnMethod,
        platform::ControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(platform::BarButtonItem::withCustomView(back));
}

void ReadEndViewController::backBtnMethod()
{
    // This page leaves the stack here: keep it until the call returns.
    auto keep = sharedAs<ReadEndViewController>();
    if (auto navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

void ReadEndViewController::getBookFromDao()
{
    arrayAll_ = MagezineDao().getAllTheMagezine();
}

void ReadEndViewController::changeState(const platform::Notification&)
{
    getBookFromDao();
    if (myTable_)
        myTable_->reloadData();
}

int ReadEndViewController::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    // Counts rows, not issues: at three issues a row, seven issues need three rows.
    return BookShelfViewCell::numberOfRows(arrayAll_.size());
}

std::optional<double> ReadEndViewController::tableViewHeightForRowAtIndexPath(platform::TableView&,
    const platform::IndexPath&)
{
    return BookShelfViewCell::RowHeight;
}

std::shared_ptr<platform::TableViewCell> ReadEndViewController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    // The cell gets the whole array and its row number, so it must divide the issues into rows
    // just as numberOfRows counts them.
    return BookShelfViewCell::cellForRow(tableView, arrayAll_, indexPath.row, this);
}
