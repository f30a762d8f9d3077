/*
 * Runs a table whose row 0 shows a title's heading issue and whose other rows list its back
 * issues, fetched page by page. startPaging asks for the first page, pageArrived or pageFailed
 * takes the answer, and building the last row asks for the next one, so scrolling drives the
 * loading. pageNum_, pageInFlight_ and isGettingNextPage_ must change together to keep requests
 * single and in order. The introduction's fold is held here too, and is put back on the header
 * cell whenever that is filled.
 */
#include "storefront/IssueListViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "storefront/CustomButton.h"
#include "storefront/IntroductionFold.h"
#include "storefront/IssueDownloadModel.h"
#include "storefront/MagazineDetailListHistoryViewCell.h"
#include "storefront/MagazineDetailListViewCell.h"

#include <algorithm>
#include <climits>
#include <cmath>

IssueListViewController::~IssueListViewController()
{
    if (mtableView_) {
        mtableView_->setDataSource({});
        mtableView_->setDelegate({});
    }
}

void IssueListViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("mtableView", mtableView_);
}

void IssueListViewController::setUpTable()
{
    if (!mtableView_)
        return;
    mtableView_->setDataSource(weakAs<platform::TableViewDataSource>());
    mtableView_->setDelegate(weakAs<platform::TableViewDelegate>());
}

void IssueListViewController::observeDownloads()
{
    // The handlers hold the screen weakly; a strong reference would keep it alive for as long as
    // they stay registered.
    std::weak_ptr<IssueListViewController> weak = sharedAs<IssueListViewController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : DownloadNotifications) {
        observations_.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->refreshButton();
        }));
    }
}

void IssueListViewController::refreshButton()
{
    // Filling the rows again rebuilds each button's model, which reads the download state from the
    // store anew.
    if (mtableView_)
        mtableView_->reloadData();
}

// --- Pages -------------------------------------------------------------------

void IssueListViewController::startPaging()
{
    hasMorePage_ = true;
    pageNum_ = kFirstPage;
    askForPage();
    detailCellHeight_ = static_cast<int>(kDetailCellHeight);
}

void IssueListViewController::askForPage()
{
    // All paging state is set before the request goes out, so an answer given during requestPage
    // finds it complete. With pageNum_ at 3, page 3 is in flight and pageNum_ becomes 4.
    isGettingNextPage_ = true;
    pageInFlight_ = pageNum_;
    ++pageNum_;
    requestPage(pageInFlight_);
}

size_t IssueListViewController::historyCount() const
{
    if (!magazineDetailModel_ || !magazineDetailModel_->historyArray)
        return 0;
    return magazineDetailModel_->historyArray->size();
}

void IssueListViewController::pageArrived(const Issue& magazines, uint32_t totalCount, uint32_t pageNumber)
{
    if (!magazines)
        return;
    // The total counts the heading issue too; a total of 0 leaves no back issues, not a huge number of them.
    totalItemsAmount_ = static_cast<int>(std::clamp<int64_t>(int64_t{totalCount} - 1, 0, INT_MAX));

    // The first page replaces what is held, so paging can start over without doubling rows. A
    // later page also becomes the base if nothing is held yet.
    if (pageInFlight_ == kFirstPage || !magazineDetailModel_) {
        magazineDetailModel_ = magazines;
        // A page without back issues holds none; later pages add theirs to it.
        if (!magazineDetailModel_->historyArray)
            magazineDetailModel_->historyArray.emplace();
    } else if (magazines->historyArray) {
        auto& held = *magazineDetailModel_->historyArray;
        held.insert(held.end(), magazines->historyArray->begin(), magazines->historyArray->end());
    }

    if (static_cast<int64_t>(pageNumber) == pageNum_ || historyCount() >= static_cast<size_t>(totalItemsAmount_))
        hasMorePage_ = false;
    // Cleared before the rows are built again, so that a last row already on
    // screen can ask for the next page.
    isGettingNextPage_ = false;
    if (mtableView_)
        mtableView_->reloadData();
}

// Nothing is reloaded or retried here: the request is repeated when the last row's cell is next
// built, or when paging starts over.
void IssueListViewController::pageFailed()
{
    isGettingNextPage_ = false;
    // The page that failed is the one asked for next time, not the one after it.
    pageNum_ = pageInFlight_;
}

// --- Rows --------------------------------------------------------------------

int IssueListViewController::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    // The header row exists even before the first page has arrived.
    return 1 + static_cast<int>(historyCount());
}

std::optional<double> IssueListViewController::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& indexPath)
{
    return indexPath.row == 0 ? detailCellHeight_ : kHistoryCellHeight;
}

std::shared_ptr<platform::TableViewCell> IssueListViewController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    if (indexPath.row > 0)
        return historyCell(tableView, indexPath.row);
    auto cell = MagazineDetailListViewCell::dequeueOrLoad(tableView, this);
    fillHeader(*cell);
    // Remembered for the tap on the fold mark, which has to reach this cell's label.
    detailCell_ = cell;
    return cell;
}

void IssueListViewController::fillHeader(MagazineDetailListViewCell& cell)
{
    // Stands in until a page arrives, so that a reused cell's old texts and pictures are
    // overwritten rather than left showing.
    const MagezineDetailModel empty;
    const MagezineDetailModel& issue = magazineDetailModel_ ? *magazineDetailModel_ : empty;
    if (cell.titleLabel)
        cell.titleLabel->setText(issue.name.value_or(""));
    if (cell.dateLabel)
        cell.dateLabel->setText(issue.period.value_or(""));
    if (cell.downloadBtn)
        IssueDownloadModel::show(*cell.downloadBtn, buttonModel(issue));
    if (cell.viewCoverImageView)
        cell.viewCoverImageView->setImageURL(issue.imageCover.value_or(""));
    if (cell.viewDetailImageView)
        cell.viewDetailImageView->setImageURL(issue.imageDetail.value_or(""));
    if (cell.magezineIntro)
        cell.magezineIntro->setText(issue.intro.value_or(""));
    if (!cell.introExpensiveBtn)
        return;
    // The same target and action again is still one action.
    cell.introExpensiveBtn->addTarget(sharedAs<IssueListViewController>(),
        &IssueListViewController::introExpensiveBtnAction, platform::ControlEventTouchUpInside);
    // The fold is the screen's, not the cell's: a cell loaded afresh or
    // reused shows it as well.
    if (cell.magezineIntro && introHeight_)
        IntroductionFold::place(*cell.magezineIntro, *cell.introExpensiveBtn, *introHeight_);
    if (markUnfolded_)
        IntroductionFold::showMark(*cell.introExpensiveBtn, *markUnfolded_);
}

std::shared_ptr<platform::TableViewCell> IssueListViewController::historyCell(platform::TableView& tableView, int row)
{
    auto cell = MagazineDetailListHistoryViewCell::dequeueOrLoad(tableView, this);
    size_t held = historyCount();
    // Rows count from 1 here because the header takes row 0: row 1 is element 0 of the array. A
    // row beyond the held issues gets its cell unfilled instead of reading past the end.
    if (row < 1 || static_cast<size_t>(row) > held)
        return cell;
    historyModel_ = (*magazineDetailModel_->historyArray)[static_cast<size_t>(row) - 1];
    const MagezineDetailModel& issue = *historyModel_;
    // The name comes from the heading issue; the date and the cover are the row's own.
    if (cell->titleLabel)
        cell->titleLabel->setText(magazineDetailModel_->name.value_or(""));
    if (cell->dateLabel)
        cell->dateLabel->setText(issue.period.value_or(""));
    if (cell->coverImageView)
        cell->coverImageView->setImageURL(issue.imageCover.value_or(""));
    if (cell->readBtn)
        IssueDownloadModel::show(*cell->readBtn, buttonModel(issue));

    // With 10 of 25 back issues held, building row 10 asks for more. The in-flight flag stops a
    // second request when a reload builds that same row again before the answer comes.
    if (hasMorePage_ && !isGettingNextPage_ && held < static_cast<size_t>(totalItemsAmount_)
        && static_cast<size_t>(row) == held)
        askForPage();
    return cell;
}

std::shared_ptr<MagezineSaveModel> IssueListViewController::buttonModel(const MagezineDetailModel& issue) const
{
    IssueDownloadModel::Issue download;
    // A back issue is offered under the heading issue's name, but its own sid serves both as its
    // identity and for the state lookup.
    download.sid = issue.sid;
    download.name = magazineDetailModel_ ? magazineDetailModel_->name : std::nullopt;
    download.fileUrl = issue.downLoadUrl;
    download.logoPath = issue.imageCover;
    return IssueDownloadModel::make(download, issue.sid);
}

// --- The header's introduction -------------------------------------------------

void IssueListViewController::introExpensiveBtnAction(platform::Button&)
{
    if (!magazineDetailModel_ || magazineDetailModel_->intro.value_or("").empty())
        return;
    // A copy of its own, because the reload inside the animation may replace detailCell_ while
    // this cell is still in use.
    auto cell = detailCell_;
    if (!cell || !cell->magezineIntro || !cell->introExpensiveBtn)
        return;
    // The remembered height goes first, since the cell may have been loaded afresh; the label's
    // frame counts only before the first tap.
    double current = introHeight_.value_or(cell->magezineIntro->frame().height());
    bool unfolding = !IntroductionFold::folds(current);
    double height = IntroductionFold::heightAfterTap(*cell->magezineIntro, current);
    std::weak_ptr<IssueListViewController> weak = sharedAs<IssueListViewController>();
    // The first block captures locals by reference and so relies on running before animate
    // returns. The second runs when the animation ends, so it takes a copied flag and a weak
    // reference to the screen.
    platform::View::animate(IntroductionFold::kDuration, 0, platform::AnimationOptionNone,
        [&] {
            introHeight_ = height;
            double bottom = IntroductionFold::place(*cell->magezineIntro, *cell->introExpensiveBtn, height);
            // The mark's bottom becomes the row's height: a label at y 150 unfolded to 60 puts the
            // mark at 215, and a mark 20 high makes the row 235. The reload makes the table ask
            // for this height.
            detailCellHeight_ = static_cast<int>(std::floor(bottom));
            if (mtableView_)
                mtableView_->reloadData();
        },
        [weak, unfolding](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->markUnfolded_ = unfolding;
            // The header cell is looked up again, as the reload may have put another one in place.
            // Storing the flag first lets a cell filled later show the same mark.
            if (self->detailCell_ && self->detailCell_->introExpensiveBtn)
                IntroductionFold::showMark(*self->detailCell_->introExpensiveBtn, unfolding);
        });
}
