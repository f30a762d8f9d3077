/*
 * Pages through the recommended apps and serves them to the table as rows. awakeFromNib asks for
 * the first page, each answer is appended to myArray_, and a scroll that comes to rest at the end
 * asks for more. requesting_, pageFailed_ and pageNum_ carry the paging state between the request,
 * its answer and the next scroll.
 */
#include "storefront/ApplicationView.h"

#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "storefront/ApplicationCell.h"
#include "storefront/IndexBackground.h"

namespace {
// How close to the end of the content the table's bottom edge must be: a
// table at rest stops exactly at its end, give or take the rounding of
// fractional points.
constexpr double kEndTolerance = 0.5;
}  // namespace

ApplicationView::~ApplicationView()
{
    // A page may still be on its way: nothing of it may reach a page that is gone.
    if (appRecommendRequest_)
        appRecommendRequest_->setDelegate({});
}

void ApplicationView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("myTable", myTable_);
}

void ApplicationView::awakeFromNib()
{
    View::awakeFromNib();
    appRecommendRequest_ = std::make_shared<AppRecommendInterface>();
    // The view owns the request, so the request gets only a weak reference back; a strong one
    // would keep both alive for good.
    appRecommendRequest_->setDelegate(weakAs<AppRecommendInterfaceDelegate>());
    pageSize_ = PageSize;
    askForPage(0);

    myArray_.clear();
    if (myTable_) {
        myTable_->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
        myTable_->setSeparatorColor(platform::Color::clearColor());
        myTable_->setDelegate(weakAs<platform::TableViewDelegate>());
        myTable_->setDataSource(weakAs<platform::TableViewDataSource>());
        myTable_->setBackgroundView(nullptr);
    }
    setBackgroundColor(indexBackgroundColor());
}

void ApplicationView::askForPage(uint32_t page)
{
    if (!appRecommendRequest_)
        return;
    pageNum_ = page;
    // Both flags are set before the call, so an answer that arrived during it would not be
    // overwritten afterwards.
    requesting_ = true;
    pageFailed_ = false;
    appRecommendRequest_->getAppRecommendWithPageNum(pageNum_, pageSize_);
}

void ApplicationView::getAppRecommendSuccessed(const std::vector<Model>& apps, uint32_t totalCount)
{
    requesting_ = false;
    numCount_ = totalCount;
    // Appending keeps the catalogue's order only because no second page is asked for while one is
    // pending.
    myArray_.insert(myArray_.end(), apps.begin(), apps.end());
    if (myTable_)
        myTable_->reloadData();
}

void ApplicationView::getAppRecommendFailed(const std::optional<std::string>&)
{
    requesting_ = false;
    pageFailed_ = true;
}

bool ApplicationView::restsAtEnd(const platform::ScrollView& table)
{
    // With content 372 points high and a table of 248, an offset of 124 gives 372 >= 371.5 and
    // counts as the end; an offset of 123 gives 371 and does not.
    return table.contentOffset().y + table.frame().height() >= table.contentSize().height - kEndTolerance;
}

void ApplicationView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    // Passing this test also proves that myTable_ is set, which the reload below relies on.
    if (&scrollView != myTable_.get())
        return;
    if (!requesting_ && restsAtEnd(scrollView)) {
        // The failure is tested first: a failed page 0 leaves numCount_ at 0, so the count alone
        // would never ask again. Otherwise, with 14 apps counted, pages 1 and 2 bring the rows
        // from 6 to 12 to 14, and then the asking stops.
        if (pageFailed_)
            askForPage(pageNum_);
        else if (myArray_.size() < numCount_)
            askForPage(pageNum_ + 1);
    }
    myTable_->reloadData();
}

int ApplicationView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(myArray_.size());
}

std::optional<double> ApplicationView::tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    return ApplicationCell::RowHeight;
}

std::shared_ptr<platform::TableViewCell> ApplicationView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = platform::dequeueOrLoadCell<ApplicationCell>(tableView, ApplicationCell::ReuseIdentifier,
        ApplicationCell::InterfaceName, this, {0, 0, 320, ApplicationCell::RowHeight});
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    size_t row = static_cast<size_t>(indexPath.row);
    // A row past the end gets no app, and the cell then hides its contents.
    cell->setNm(row < myArray_.size() ? myArray_[row] : nullptr);
    return cell;
}
