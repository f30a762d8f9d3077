#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "store/MagezineSaveModel.h"

#include <memory>
#include <vector>

// The bookshelf's header: one shelf row with the (at most three) issues
// opened most recently from the shelf, latest first, or the no-history
// view when none was opened yet. Its layout is the interface file
// "MyBookShelfHeadView" (its first object), which makes it its table's
// data source and delegate.
class MyBookShelfHeadView : public platform::View,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;
    static constexpr const char* InterfaceName = "MyBookShelfHeadView";

    void awakeFromNib() override;
    // Reads the history again from the shelf store.
    void getHistoryBookFromDao();
    // Reads again and redraws.
    void changeHistoryState();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::shared_ptr<platform::TableView>& historyTable() const { return historyTable_; }
    const std::vector<Model>& arrayHistory() const { return arrayHistory_; }
    const std::shared_ptr<platform::View>& coverView() const { return coverView_; }

    void connectInterface(platform::InterfaceConnections& connections) override;

private:
    std::shared_ptr<platform::TableView> historyTable_;
    std::vector<Model> arrayHistory_;
    std::shared_ptr<platform::View> coverView_;
};
