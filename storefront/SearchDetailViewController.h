#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "service/SearchInterface.h"
#include "service/SubCategoryModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
}

// The titles that match a keyword or a tag, five a page: a sentence with
// the number found over the list of title rows, or a sentence that nothing
// was found in place of the list. A row opens the issues of its title. Its
// view is the interface file "SearchDetailViewController" (outlets
// `myTable`, `nameLable`, `countLable`, `contenLable2`, `contenLable5`).
//
// Paging: the next page is asked for when a drag of the list is let go
// beyond its end, while fewer titles are held than the total and the answer
// to the page asked last has come. A failed page is asked for again at the
// next such drag (the first page too, before any answer has come).
// Made with ViewController::create<SearchDetailViewController>("SearchDetailViewController", keyWord).
class SearchDetailViewController : public platform::ViewController,
                                   public CustomNavigationItemBar,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public SearchInterfaceDelegate {
public:
    static constexpr const char* InterfaceName = "SearchDetailViewController";
    static constexpr const char* ReuseIdentifier = "customCell";
    static constexpr const char* Title = "搜索结果";
    static constexpr double RowHeight = 65;
    static constexpr uint32_t kFirstPage = 1;

    explicit SearchDetailViewController(const std::string& keyWord);
    // Clears the search call's delegate.
    ~SearchDetailViewController() override;

    // "12项符合“abc”条件的搜索结果": the total count's text and the keyword.
    static std::string resultSentence(const std::string& count, const std::string& keyWord);
    // "很抱歉，未找到“abc”".
    static std::string notFoundSentence(const std::string& keyWord);

    void connectInterface(platform::InterfaceConnections& connections) override;
    void viewDidLoad() override;

    void getSearchResultSuccessed(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum) override;
    void getSearchResultFaild(const std::optional<std::string>& errorCode) override;

    // Hides both sentences and the two labels that hold the keyword and the count.
    void setLable();
    // Whether a list let go at this offset asks for the next page.
    bool wantsNextPage(double offsetY, double frameHeight, double contentHeight) const;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::string& titleKey() const { return titleKey_; }
    const std::string& keyWord() const { return titleKey_; }
    const std::vector<std::shared_ptr<SubCategoryModel>>& arrayTotal() const { return arrayTotal_; }
    const std::shared_ptr<SearchInterface>& searchInterfaceRequest() const { return searchInterfaceRequest_; }
    // The page asked for last, and the page of the last answer.
    uint32_t pageNumber() const { return pageNumber_; }
    uint32_t page() const { return page_; }
    uint32_t totalCount() const { return totalCount_; }
    // A page asked for and not yet answered.
    bool isLoading() const { return pageNumber_ > page_; }

    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }
    const std::shared_ptr<platform::Label>& nameLable() const { return nameLable_; }
    const std::shared_ptr<platform::Label>& countLable() const { return countLable_; }
    const std::shared_ptr<platform::Label>& contenLable2() const { return contenLable2_; }
    const std::shared_ptr<platform::Label>& contenLable5() const { return contenLable5_; }

private:
    void requestPage();

    std::string titleKey_;
    std::vector<std::shared_ptr<SubCategoryModel>> arrayTotal_;
    std::shared_ptr<SearchInterface> searchInterfaceRequest_;
    uint32_t pageNumber_ = kFirstPage;
    uint32_t page_ = 0;
    uint32_t totalCount_ = 0;
    // Until an answer has come the total is not known.
    bool answered_ = false;

    std::shared_ptr<platform::TableView> myTable_;
    std::shared_ptr<platform::Label> nameLable_;
    std::shared_ptr<platform::Label> countLable_;
    std::shared_ptr<platform::Label> contenLable2_;
    std::shared_ptr<platform::Label> contenLable5_;
};
