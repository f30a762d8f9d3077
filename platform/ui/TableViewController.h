#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace platform {

// A controller whose view is a table, the controller its data source and
// delegate (unless its interface file connects the table otherwise). When
// it appears again it deselects the row that was selected, as the platform
// does. Subclasses answer the rows.
//   auto menu = ViewController::create<PopoverMenuTableController>({}, TableView::Style::Plain);
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableView::Style style = TableView::Style::Plain);

    TableView::Style style() const { return style_; }
    // Loads the view when needed.
    TableView* tableView();
    void setTableView(std::shared_ptr<TableView> table);
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool on) { clearsSelection_ = on; }

    void loadView() override;
    // Subclasses that override it call the base.
    void viewWillAppear(bool animated) override;
    void connectInterface(InterfaceConnections& connections) override;

    int tableViewNumberOfRowsInSection(TableView&, int) override { return 0; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        return nullptr;
    }

private:
    TableView::Style style_;
    std::shared_ptr<TableView> table_;
    bool clearsSelection_ = true;
};

}  // namespace platform
