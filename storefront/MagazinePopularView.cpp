/*
 * Shows the popularity ranking in a table that is its own data source and delegate. initWithFrame
 * subscribes to the change notifications and sends the request for the ranking; the answer is
 * added to myArray_ and the table reloaded. Row count, cells and taps all read myArray_, so an
 * entry's index is its row. A change notification only reloads the table, which makes the cells
 * look up their download state again without a new request.
 */
#include "storefront/MagazinePopularView.h"

#include "app/AppDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/NavigationController.h"
#include "storefront/IndexBackground.h"
#include "storefront/MagazinePopularCell.h"
#include "storefront/MagezineDetailViewController.h"

MagazinePopularView::~MagazinePopularView()
{
    // The ranking may still be on its way: nothing of it may reach a table that is gone.
    if (magazineDownloadPopularRequest_)
        magazineDownloadPopularRequest_->setDelegate({});
}

void MagazinePopularView::initWithFrame(const platform::Rect& frame)
{
    TableView::initWithFrame(frame);
    // The callbacks hold the table weakly. The table owns the subscriptions, so a strong pointer
    // in the callbacks would keep both alive for each other's sake.
    std::weak_ptr<MagazinePopularView> weak = sharedAs<MagazinePopularView>();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : ChangeNotifications) {
        observations_.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto table = weak.lock())
                table->changeBtn();
        }));
    }

    magazineDownloadPopularRequest_ = std::make_shared<MagazineDownloadPopularInterface>();
    magazineDownloadPopularRequest_->setDelegate(weakAs<MagazineDownloadPopularInterfaceDelegate>());

    setDelegate(weakAs<platform::TableViewDelegate>());
    setDataSource(weakAs<platform::TableViewDataSource>());
    // Emptied before the request goes out, because the answer is appended and does not replace
    // what is there.
    myArray_.clear();
    setSeparatorStyle(SeparatorStyle::None);

    // Sent once the delegates, the data source and the empty list are in place, so an answer finds
    // the table ready however soon it comes.
    magazineDownloadPopularRequest_->getMagazineDownloadPopular();

    setBackgroundView(nullptr);
    setBackgroundColor(indexBackgroundColor());
}

void MagazinePopularView::getMagazineDownloadPopularSuccessed(const std::vector<Model>& magazines)
{
    myArray_.insert(myArray_.end(), magazines.begin(), magazines.end());
    reloadData();
}

// A failed request changes nothing: the rows held stay, and a table that has none stays empty.
void MagazinePopularView::getMagazineDownloadPopularFaild(const std::optional<std::string>&) {}

void MagazinePopularView::changeBtn() { reloadData(); }

int MagazinePopularView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(myArray_.size());
}

std::optional<double> MagazinePopularView::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&)
{
    return MagazinePopularCell::RowHeight;
}

std::shared_ptr<platform::TableViewCell> MagazinePopularView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = platform::dequeueOrLoadCell<MagazinePopularCell>(tableView, MagazinePopularCell::ReuseIdentifier,
        MagazinePopularCell::InterfaceName, this, {0, 0, 320, MagazinePopularCell::RowHeight});
    size_t row = static_cast<size_t>(indexPath.row);
    cell->setModel(row < myArray_.size() ? myArray_[row] : nullptr);
    cell->setRank(indexPath.row);
    return cell;
}

void MagazinePopularView::tableViewDidSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    size_t row = static_cast<size_t>(indexPath.row);
    // A tap on a row without an entry does nothing, and so does one while there is no app object
    // or no main navigation to push on.
    if (row >= myArray_.size())
        return;
    auto app = AppDelegate::shared();
    auto navigation = app ? app->mainViewNavigation() : nullptr;
    if (!navigation)
        return;
    // The detail screen is given only the issue's sid, not the ranking entry.
    auto detail = platform::ViewController::create<MagezineDetailViewController>(DetailInterface, myArray_[row]->sid);
    navigation->pushViewController(detail, true);
}
