#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "service/SubCategory.h"
#include "service/SubCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Told when a title of the list is chosen.
class SubCategoryListViewDelegate {
public:
    virtual ~SubCategoryListViewDelegate() = default;
    virtual void changViewControllerToMagazineDetailListViewControllerWithMagID(uint32_t magID, const std::string& magName)
        = 0;
};

// The paged list of a main category's magazine titles, the second page of
// the category screen. Loaded as the first object of the interface file
// "SubCategoryListView" (its table is `myTable`); setting the category asks
// for page 1.
//
// Paging: one page is asked for at a time; after a page with titles the
// next one is the page asked plus one, after an empty page or a failure it
// is asked for again. The next page is asked when the table comes to rest
// at its bottom (after a deceleration, or a drag let go there) while fewer
// titles are held than the reply's total-count, or before any page has
// come; and at once after a page whose rows do not fill the list, so that
// every title can be reached.
class SubCategoryListView : public platform::View,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public SubCategoryDelegate {
public:
    static constexpr const char* InterfaceName = "SubCategoryListView";
    static constexpr uint32_t kFirstPage = 1;

    ~SubCategoryListView() override;
    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<SubCategoryListViewDelegate> listDelegate() const { return listDelegate_.lock(); }
    void setListDelegate(std::weak_ptr<SubCategoryListViewDelegate> delegate) { listDelegate_ = std::move(delegate); }

    uint32_t categoryID() const { return categoryID_; }
    // Stores the id and asks for the page due (page 1 on a new list).
    void setCategoryID(uint32_t categoryID);
    // Asks for page pageNumber(), unless a page is on its way.
    void getTheDataWithNumber();

    void getSubCategorySuccess(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum) override;
    void getSubCategoryFailed(const std::optional<std::string>& errorCode) override;

    // Whether a table at rest with this offset should ask for the next page.
    bool wantsNextPageAt(double offsetY, double contentHeight) const;

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }
    const std::vector<std::shared_ptr<SubCategoryModel>>& arrayTotal() const { return arrayTotal_; }
    const std::shared_ptr<SubCategory>& subCategoryInterface() const { return subCategoryInterface_; }
    uint32_t pageNumber() const { return pageNumber_; }
    uint32_t totalNumber() const { return totalNumber_; }
    // A page asked for and not yet answered.
    bool isLoading() const { return loading_; }

private:
    void askIfAtBottom(platform::ScrollView& table);

    std::shared_ptr<platform::TableView> myTable_;
    std::vector<std::shared_ptr<SubCategoryModel>> arrayTotal_;
    std::weak_ptr<SubCategoryListViewDelegate> listDelegate_;
    std::shared_ptr<SubCategory> subCategoryInterface_;
    uint32_t pageNumber_ = kFirstPage;
    uint32_t categoryID_ = 0;
    uint32_t totalNumber_ = 0;
    bool loading_ = false;
    // Until a page has come the total is not known.
    bool answered_ = false;
};
