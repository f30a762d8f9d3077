#pragma once

#include "platform/ui/TableView.h"
#include "service/MainCategoryInterface.h"
#include "service/MainCategoryModel.h"
#include "storefront/MainCategoryCell.h"
#include "storefront/MainCategoryCellViewDelegate.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The categories page of the main screen: a table of the catalogue's main
// categories, two to a row, that is its own data source and delegate. The
// main screen makes it by name with its frame (which sends the category
// call at once) and connects itself through the outlet "CellViewdelegate";
// a tapped category goes to it. The categories are asked for once; a failed
// call leaves the page empty.
class MainCategoryView : public platform::TableView,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public MainCategoryInterfaceDelegate,
                         public MainCategoryCellDelegate {
public:
    static constexpr double kRowHeight = 105;
    static constexpr int kCategoriesPerRow = 2;

    ~MainCategoryView() override;
    void initWithFrame(const platform::Rect& frame) override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<MainCategoryCellViewDelegate> CellViewdelegate() const { return CellViewdelegate_.lock(); }
    void setCellViewdelegate(std::weak_ptr<MainCategoryCellViewDelegate> delegate)
    {
        CellViewdelegate_ = std::move(delegate);
    }

    void getMainCategorySuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& categories) override;
    void getMainCategoryFailed(const std::optional<std::string>& errorCode) override;
    void doTapClick(const MainCategoryModel& model) override;

    // The rows `count` categories take: ceil(count / 2).
    static int numberOfRows(size_t count);

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

    const std::vector<std::shared_ptr<MainCategoryModel>>& arrayTotal() const { return arrayTotal_; }
    const std::shared_ptr<MainCategoryInterface>& mainCategoryInterface() const { return mainCategoryInterface_; }

private:
    std::weak_ptr<MainCategoryCellViewDelegate> CellViewdelegate_;
    std::vector<std::shared_ptr<MainCategoryModel>> arrayTotal_;
    std::shared_ptr<MainCategoryInterface> mainCategoryInterface_;
};
