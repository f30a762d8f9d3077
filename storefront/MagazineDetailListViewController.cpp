/*
 * Feeds the shared issue list with the issues of one title. The base class decides when a page is
 * wanted and calls requestPage; the answer comes back through the two delegate methods, which hand
 * it to pageArrived or pageFailed.
 */
#include "storefront/MagazineDetailListViewController.h"

MagazineDetailListViewController::MagazineDetailListViewController(uint32_t magId, const std::string& headTitle)
    : magId_(magId)
    , titleString_(headTitle)
{
}

MagazineDetailListViewController::~MagazineDetailListViewController()
{
    if (mMagazinesInterface_)
        mMagazinesInterface_->setDelegate({});
}

void MagazineDetailListViewController::viewDidLoad()
{
    IssueListViewController::viewDidLoad();
    setUpTable();
    startPaging();
    observeDownloads();
    setDetailViewNavigationBar(titleString_);
}

void MagazineDetailListViewController::requestPage(int page)
{
    // Each page gets its own interface object. The previous one is detached first, so that a late
    // answer to it is not taken for an answer to the new call.
    if (mMagazinesInterface_)
        mMagazinesInterface_->setDelegate({});
    mMagazinesInterface_ = std::make_shared<MagazinesInterface>();
    mMagazinesInterface_->setDelegate(weakAs<MagazinesInterfaceDelegate>());
    mMagazinesInterface_->getMagazinesWithScategoryid(static_cast<int32_t>(magId_), page);
}

void MagazineDetailListViewController::getMagazinesSuccess(
    const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
{
    pageArrived(magazines, totalCount, pageNum);
}

void MagazineDetailListViewController::getMagazinesFailed(const std::optional<std::string>&) { pageFailed(); }
