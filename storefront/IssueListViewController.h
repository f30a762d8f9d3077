#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "service/MagezineDetailModel.h"
#include "store/MagezineSaveModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
}

class MagazineDetailListViewCell;

// What a title's issue list and the barcode result list share: the header
// row of the issue that heads the catalogue's answer (with its folding
// introduction), one row per back issue, pages of back issues asked for as
// the last row is built, and download/read buttons on every row that follow
// the download notifications. A subclass sends the page calls and passes
// their answers to pageArrived and pageFailed.
class IssueListViewController : public platform::ViewController,
                                public CustomNavigationItemBar,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
public:
    using Issue = std::shared_ptr<MagezineDetailModel>;

    static constexpr double kDetailCellHeight = 300;
    static constexpr double kHistoryCellHeight = 98;
    static constexpr int kFirstPage = 1;
    static constexpr const char* DownloadNotifications[] = {
        "downloadStart", "downloadFinished", "downloadFailed", "removeDownLoad", "stopDownLoad"};

    ~IssueListViewController() override;

    void connectInterface(platform::InterfaceConnections& connections) override;

    // Reloads the table, so that every row on screen builds its button's
    // model again from the shelf; what the download notifications run.
    void refreshButton();
    // The model of one issue's button: the title's name for every issue,
    // the state from the shelf. None for an issue the catalogue has not
    // named (no id or no package).
    std::shared_ptr<MagezineSaveModel> buttonModel(const MagezineDetailModel& issue) const;
    // Folds or unfolds the header's introduction.
    void introExpensiveBtnAction(platform::Button& sender);

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::shared_ptr<platform::TableView>& mtableView() const { return mtableView_; }
    // The answer to the first page, whose history holds every back issue received so far.
    const Issue& magazineDetailModel() const { return magazineDetailModel_; }
    const Issue& historyModel() const { return historyModel_; }
    int totalItemsAmount() const { return totalItemsAmount_; }
    int pageNum() const { return pageNum_; }
    bool hasMorePage() const { return hasMorePage_; }
    bool isGettingNextPage() const { return isGettingNextPage_; }
    int detailCellHeight() const { return detailCellHeight_; }
    // The back issues held.
    size_t historyCount() const;
    // The header cell built last (the table reuses it for the header row).
    const std::shared_ptr<MagazineDetailListViewCell>& detailCell() const { return detailCell_; }

protected:
    // Makes the screen the table's data source and delegate.
    void setUpTable();
    // Observes the download notifications.
    void observeDownloads();
    // Asks for the first page.
    void startPaging();
    // Sends a new call for `page` in place of the one before.
    virtual void requestPage(int page) = 0;
    // A page call's answer. `pageNumber` is the reply's page-num.
    void pageArrived(const Issue& magazines, uint32_t totalCount, uint32_t pageNumber);
    void pageFailed();
    // Whether no page has come yet.
    bool hasFirstPage() const { return magazineDetailModel_ != nullptr; }

private:
    void askForPage();
    void fillHeader(MagazineDetailListViewCell& cell);
    std::shared_ptr<platform::TableViewCell> historyCell(platform::TableView& tableView, int row);

    std::shared_ptr<platform::TableView> mtableView_;
    Issue magazineDetailModel_;
    Issue historyModel_;
    int totalItemsAmount_ = 0;
    int pageNum_ = kFirstPage;
    // The page of the call in flight.
    int pageInFlight_ = 0;
    bool hasMorePage_ = false;
    bool isGettingNextPage_ = false;
    int detailCellHeight_ = static_cast<int>(kDetailCellHeight);
    // The header's fold, kept here so that every header cell built shows it:
    // the introduction's height (none: as the cell's file has it) and
    // whether the mark shows the unfolded picture, which changes when the
    // fold's animation ends (none: the file's picture).
    std::optional<double> introHeight_;
    std::optional<bool> markUnfolded_;
    std::shared_ptr<MagazineDetailListViewCell> detailCell_;
    std::vector<platform::Subscription> observations_;
};
