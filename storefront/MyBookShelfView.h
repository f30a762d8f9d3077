#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "store/MagezineSaveModel.h"

#include <memory>
#include <vector>

namespace platform {
struct Notification;
}

class MyBookShelfHeadView;

// The bookshelf page of the main screen: every issue on the shelf, three to
// a row, most recently added first, under the header of the issues opened
// last. Its layout is the interface file "MyBookShelfView" (its first
// object; the main screen gives it 320 x 420 points). It reads the shelf
// again and redraws on "downloadFinished", "updateBookShel",
// "changeHistoryTable", "DownloadProcessing" and "removeDownLoad"; a start,
// failure or pause of a download shows at the next of those.
class MyBookShelfView : public platform::View,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;
    static constexpr const char* InterfaceName = "MyBookShelfView";
    static constexpr int TableTag = 100;
    // What makes the page read the shelf again.
    static constexpr const char* RefreshNotifications[] = {
        "downloadFinished", "updateBookShel", "changeHistoryTable", "DownloadProcessing", "removeDownLoad"};

    void awakeFromNib() override;
    // Reads everything again and reloads both tables.
    void changeState(const platform::Notification& notification);
    // Fills arrayAll from the store; the empty-shelf view shows only without issues.
    void getBookFromDao();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::shared_ptr<platform::View>& viewTable() const { return viewTable_; }
    const std::vector<Model>& arrayAll() const { return arrayAll_; }
    const std::shared_ptr<MyBookShelfHeadView>& headView() const { return headView_; }
    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }

    void connectInterface(platform::InterfaceConnections& connections) override;

private:
    std::shared_ptr<platform::View> viewTable_;
    std::vector<Model> arrayAll_;
    std::shared_ptr<MyBookShelfHeadView> headView_;
    std::shared_ptr<platform::TableView> myTable_;
    std::vector<platform::Subscription> observations_;
};
