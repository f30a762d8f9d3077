#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "service/AppRecommendInterface.h"
#include "service/AppRecommendModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The app recommendations page of the main screen (the leftmost page): the
// apps the catalogue recommends, six to a page, in the order they arrive.
// Loaded as the first object of the interface file "ApplicationView", it
// asks for page 0 at once; every time the table comes to rest at its end
// while fewer apps are held than the server counts, it asks for the next
// page. One page is asked at a time; a page that failed is asked again at
// the next rest at the end.
class ApplicationView : public platform::View,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate,
                        public AppRecommendInterfaceDelegate {
public:
    using Model = std::shared_ptr<AppRecommendModel>;
    static constexpr const char* InterfaceName = "ApplicationView";
    static constexpr uint32_t PageSize = 6;

    ~ApplicationView() override;
    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    void getAppRecommendSuccessed(const std::vector<Model>& apps, uint32_t totalCount) override;
    void getAppRecommendFailed(const std::optional<std::string>& errorCode) override;

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // The paging trigger.
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    // Whether a table at rest shows its end: its bottom edge at or past the
    // end of the content (a short list always does).
    static bool restsAtEnd(const platform::ScrollView& table);

    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }
    const std::vector<Model>& myArray() const { return myArray_; }
    const std::shared_ptr<AppRecommendInterface>& appRecommendRequest() const { return appRecommendRequest_; }
    uint32_t pageNum() const { return pageNum_; }
    uint32_t pageSize() const { return pageSize_; }
    uint32_t numCount() const { return numCount_; }
    // A page has been asked for and not answered yet.
    bool isRequestingPage() const { return requesting_; }

private:
    void askForPage(uint32_t page);

    std::shared_ptr<platform::TableView> myTable_;
    std::vector<Model> myArray_;
    std::shared_ptr<AppRecommendInterface> appRecommendRequest_;
    uint32_t pageNum_ = 0;
    uint32_t pageSize_ = PageSize;
    uint32_t numCount_ = 0;
    bool requesting_ = false;
    // The page last asked for failed: the next rest at the end asks it again.
    bool pageFailed_ = false;
};
