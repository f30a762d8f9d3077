#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "service/NewPubsInterface.h"
#include "service/NewPubsModel.h"
#include "storefront/CustomNavigationItemBar.h"
#include "storefront/NewPubsHeadView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Newly published issues, in folding date groups, under the bar "最新上架":
// one section per date, newest first, headed by a bar with the date and a
// coloured dot, and rows of three covers. Touching a bar folds or unfolds
// its section; touching a cover opens the detail.
// Made with ViewController::create<NewPubsViewController>("NewPubsViewController").
class NewPubsViewController : public platform::ViewController,
                              public CustomNavigationItemBar,
                              public NewPubsInterfaceDelegate,
                              public NewPubsHeadViewDelegate,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
public:
    using Group = std::shared_ptr<NewPubsModel>;
    static constexpr const char* Title = "最新上架";
    static constexpr double FoldedRowHeight = 0;

    ~NewPubsViewController() override;

    void viewDidLoad() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // Asks the catalogue for the new issues.
    void getNewPubsMethod();
    void getNewPubsSuccessed(const std::vector<Group>& groups) override;
    void getNewPubsFailed(const std::optional<std::string>& errorCode) override;
    // One bar per group, then the table is reloaded.
    void loadModel();
    // A bar was touched: its section folds or unfolds.
    void selectedWith(NewPubsHeadView& headView) override;

    // "2013-05-20" heads its section as "2013/05/20".
    static std::string barTitle(const std::string& dateString);

    int numberOfSectionsInTableView(platform::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> tableViewViewForHeaderInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }
    const std::vector<Group>& arrayTotal() const { return arrayTotal_; }
    const std::vector<std::shared_ptr<NewPubsHeadView>>& headViewArray() const { return headViewArray_; }
    const std::shared_ptr<NewPubsInterface>& newPubsInterface() const { return newPubsInterface_; }

private:
    const Group* groupAt(int section) const;
    NewPubsHeadView* barAt(int section) const;
    bool isOpen(int section) const;

    std::shared_ptr<platform::TableView> myTable_;
    std::vector<Group> arrayTotal_;
    std::vector<std::shared_ptr<NewPubsHeadView>> headViewArray_;
    std::shared_ptr<NewPubsInterface> newPubsInterface_;
};
