#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "store/MagezineSaveModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
struct Notification;
}  // namespace platform

// The page past either end of an issue: the whole bookshelf, three issues
// a row in the shelf's own cells (BookShelfViewCell), which open, watch and
// delete issues as on the bookshelf. Its layout is the interface file
// "ReadEndViewController".
//
// Made with ViewController::create<ReadEndViewController>("ReadEndViewController")
// and pushed animated. It reads the shelf again on "downloadFinished",
// "updateBookShel", "changeHistoryTable", "DownloadProcessing" and
// "removeDownLoad", so progress, finished downloads, deletions and the
// read state follow the shelf while it shows. Back leaves the reader: it
// pops to the main screen.
class ReadEndViewController : public platform::ViewController,
                              public CustomNavigationItemBar,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;
    static constexpr const char* InterfaceName = "ReadEndViewController";
    static constexpr const char* RefreshNotifications[] = {
        "downloadFinished", "updateBookShel", "changeHistoryTable", "DownloadProcessing", "removeDownLoad"};

    void viewDidLoad() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // The bar: a back button that leaves the reader.
    void setArticleDetailViewNavigationBar();
    void backBtnMethod();
    // Every shelf row, most recently added first.
    void getBookFromDao();
    // Reads the shelf again and reloads the table.
    void changeState(const platform::Notification& notification);

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::vector<Model>& arrayAll() const { return arrayAll_; }
    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }

private:
    std::shared_ptr<platform::TableView> myTable_;
    std::vector<Model> arrayAll_;
    std::vector<platform::Subscription> observations_;
};
