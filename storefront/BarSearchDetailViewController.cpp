/*
 * Feeds the shared issue list with the results of a barcode search. Each page gets a call object
 * of its own, whose answer goes on to pageArrived or pageFailed, while the remind view is shown or
 * hidden according to the outcome.
 */
#include "storefront/BarSearchDetailViewController.h"

#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/View.h"

BarSearchDetailViewController::BarSearchDetailViewController(const std::string& searchString)
    : searchString_(searchString)
{
}

BarSearchDetailViewController::~BarSearchDetailViewController()
{
    if (mMagazinesInterface_)
        mMagazinesInterface_->setDelegate({});
}

void BarSearchDetailViewController::connectInterface(platform::InterfaceConnections& c)
{
    IssueListViewController::connectInterface(c);
    c.outlet("remindView", remindView_);
}

void BarSearchDetailViewController::viewDidLoad()
{
    IssueListViewController::viewDidLoad();
    setUpTable();
    observeDownloads();
    setSubDetailViewNavigationBar(Title);
    // Paging starts last, so the table and the download observers are in place before a page can
    // arrive.
    startPaging();
}

void BarSearchDetailViewController::requestPage(int page)
{
    // The former call is cut off before it is replaced, so a late answer from it cannot be mixed
    // into the list.
    if (mMagazinesInterface_)
        mMagazinesInterface_->setDelegate({});
    mMagazinesInterface_ = std::make_shared<BarCodeSearchInterface>();
    mMagazinesInterface_->setDelegate(weakAs<BarCodeSearchInterfaceDelegate>());
    // The page must not be negative: the cast would turn it into a huge number.
    mMagazinesInterface_->getBarBookWithBarNumber(searchString_, static_cast<uint32_t>(page));
}

void BarSearchDetailViewController::getBarBookSucceed(
    const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
{
    if (remindView_)
        remindView_->setHidden(true);
    pageArrived(magazines, totalCount, pageNum);
}

void BarSearchDetailViewController::getBarBookFailed(const std::optional<std::string>&)
{
    // Only a search that has found nothing yet says so: a later page that
    // fails leaves the issues found in view, to be asked for again.
    bool nothingFound = !hasFirstPage();
    pageFailed();
    if (remindView_ && nothingFound)
        remindView_->setHidden(false);
}
