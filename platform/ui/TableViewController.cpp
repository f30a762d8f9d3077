/*
 * Runs a screen made of one table: loadView takes the table from an interface file or builds one
 * below the status bar, setTableView makes it the controller's view, and viewWillAppear clears its
 * old selection.
 */
#include "platform/ui/TableViewController.h"

#include "platform/core/Device.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Window.h"

namespace platform {

TableViewController::TableViewController(TableView::Style style)
    : style_(style)
{
}

TableView* TableViewController::tableView()
{
    // Called for its effect: loading the view is what fills table_.
    view();
    return table_.get();
}

void TableViewController::setTableView(std::shared_ptr<TableView> table)
{
    table_ = std::move(table);
    // Null empties table_ but leaves the controller's present view in place.
    if (table_)
        setView(table_);
}

void TableViewController::loadView()
{
    if (!nibName().empty()) {
        ViewController::loadView();
        // The outlet may have set table_ already. If not, the loaded view serves when it is a
        // table; otherwise table_ stays null.
        if (!table_)
            table_ = std::dynamic_pointer_cast<TableView>(view());
        return;
    }
    Screen& screen = Screen::main();
    auto table = View::create<TableView>(
        {0, Window::kStatusBarHeight, screen.width(), screen.height() - Window::kStatusBarHeight}, style_);
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    table->setDataSource(sharedAs<TableViewController>());
    table->setDelegate(sharedAs<TableViewController>());
    setTableView(table);
}

void TableViewController::viewWillAppear(bool animated)
{
    if (!clearsSelection_ || !table_)
        return;
    if (auto row = table_->indexPathForSelectedRow())
        table_->deselectRowAtIndexPath(*row, animated);
}

void TableViewController::connectInterface(InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet<TableView>("tableView", [this](const std::shared_ptr<TableView>& t) { setTableView(t); });
}

}  // namespace platform
