#pragma once

#include "platform/ui/TableViewController.h"
#include "storefront/PopoverMenuTableControllerDelegate.h"

#include <memory>

// The "more" menu: settings, barcode scanning and About, one row each. A
// chosen row opens its screen and asks the popover showing the menu to
// close at once.
//   auto menu = ViewController::create<PopoverMenuTableController>();
class PopoverMenuTableController : public platform::TableViewController {
public:
    static constexpr int RowCount = 3;
    static constexpr double RowHeight = 38;
    static constexpr const char* CellIdentifier = "Cell";
    enum Row { SettingsRow = 0, BarCodeScanRow = 1, AboutRow = 2 };

    PopoverMenuTableController();

    // Not kept: the popover owns the menu.
    std::shared_ptr<PopoverMenuTableControllerDelegate> popDelegate() const { return popDelegate_.lock(); }
    void setPopDelegate(std::weak_ptr<PopoverMenuTableControllerDelegate> delegate) { popDelegate_ = std::move(delegate); }

    int tableViewNumberOfRowsInSection(platform::TableView&, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

private:
    static void pushSettings();
    static void pushBarCodeScan();
    void showAbout();

    std::weak_ptr<PopoverMenuTableControllerDelegate> popDelegate_;
};
