/*
 * Requests the new issues and shows them as one foldable section for each date group. An answer
 * replaces the groups, then builds one header bar per group, then reloads the table, which asks
 * back for sections, bars, rows and cells. The section number indexes both the groups and the
 * bars, so the two lists have to be rebuilt together. Whether a section is folded is stored in its
 * bar alone; a touch on the bar flips it and reloads.
 */
#include "storefront/NewPubsViewController.h"

#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "storefront/IndexBackground.h"
#include "storefront/NewPubsViewCell.h"

#include <algorithm>

NewPubsViewController::~NewPubsViewController()
{
    // The answer may still be on its way: nothing of it may reach a screen that is gone.
    if (newPubsInterface_)
        newPubsInterface_->setDelegate({});
}

void NewPubsViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("myTable", myTable_);
}

void NewPubsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(indexBackgroundColor());
    arrayTotal_.clear();
    headViewArray_.clear();
    if (myTable_) {
        myTable_->setDataSource(weakAs<platform::TableViewDataSource>());
        myTable_->setDelegate(weakAs<platform::TableViewDelegate>());
    }
    setDetailViewNavigationBar(Title);
    // The request comes last, when the lists are empty and the table is already connected, so an
    // answer finds everything it fills in place.
    getNewPubsMethod();
}

void NewPubsViewController::getNewPubsMethod()
{
    // An earlier request is cut off before it is replaced; otherwise its late answer could
    // overwrite the groups of the newer one.
    if (newPubsInterface_)
        newPubsInterface_->setDelegate({});
    newPubsInterface_ = std::make_shared<NewPubsInterface>();
    newPubsInterface_->setDelegate(weakAs<NewPubsInterfaceDelegate>());
    newPubsInterface_->getNewPubs();
}

void NewPubsViewController::getNewPubsSuccessed(const std::vector<Group>& groups)
{
    arrayTotal_.clear();
    arrayTotal_.insert(arrayTotal_.end(), groups.begin(), groups.end());
    loadModel();
}

void NewPubsViewController::getNewPubsFailed(const std::optional<std::string>&) {}

// Turns the dashes of a date into slashes, so "2013-05-01" is shown as "2013/05/01"; text without
// dashes passes unchanged.
std::string NewPubsViewController::barTitle(const std::string& dateString)
{
    std::string title = dateString;
    std::replace(title.begin(), title.end(), '-', '/');
    return title;
}

void NewPubsViewController::loadModel()
{
    // The bars belong to the groups of this answer: a later answer gets its own.
    headViewArray_.clear();
    // A null group still gets a bar, with an empty title, so that bar i keeps belonging to group
    // i. The colours repeat: section 0 has index 1, section 4 has index 5 and section 5 has index
    // 1 again.
    for (size_t i = 0; i < arrayTotal_.size(); ++i) {
        auto bar = platform::View::create<NewPubsHeadView>();
        bar->setHeadDelegate(weakAs<NewPubsHeadViewDelegate>());
        bar->setSection(static_cast<int>(i));
        bar->setOpen(true);
        const auto& group = arrayTotal_[i];
        bar->getButtonTitle(
            barTitle(group ? group->dateString.value_or("") : ""), NewPubsHeadView::colourIndexOfSection(int(i)));
        headViewArray_.push_back(bar);
    }
    if (myTable_)
        myTable_->reloadData();
}

void NewPubsViewController::selectedWith(NewPubsHeadView& headView)
{
    // The state must change before the reload, because the reload asks isOpen for the row count of
    // the section.
    headView.setOpen(!headView.open());
    if (myTable_)
        myTable_->reloadData();
}

// Returns null both for a section out of range and for a null group, so callers can dereference a
// result twice after one check.
const NewPubsViewController::Group* NewPubsViewController::groupAt(int section) const
{
    if (section < 0 || static_cast<size_t>(section) >= arrayTotal_.size() || !arrayTotal_[section])
        return nullptr;
    return &arrayTotal_[section];
}

NewPubsHeadView* NewPubsViewController::barAt(int section) const
{
    if (section < 0 || static_cast<size_t>(section) >= headViewArray_.size())
        return nullptr;
    return headViewArray_[section].get();
}

bool NewPubsViewController::isOpen(int section) const
{
    auto* bar = barAt(section);
    // A section without a bar counts as open, so its rows are not hidden when there is nothing to
    // unfold them with.
    return !bar || bar->open();
}

int NewPubsViewController::numberOfSectionsInTableView(platform::TableView&)
{
    return static_cast<int>(arrayTotal_.size());
}

int NewPubsViewController::tableViewNumberOfRowsInSection(platform::TableView&, int section)
{
    const Group* group = groupAt(section);
    // A folded section reports no rows but remains a section, so its bar stays and can be touched
    // to unfold it.
    if (!group || !isOpen(section))
        return 0;
    return NewPubsViewCell::numberOfRows((*group)->arrayPub.size());
}

std::optional<double> NewPubsViewController::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& indexPath)
{
    return isOpen(indexPath.section) ? NewPubsViewCell::RowHeight : FoldedRowHeight;
}

std::optional<double> NewPubsViewController::tableViewHeightForHeaderInSection(platform::TableView&, int)
{
    return NewPubsHeadView::Height;
}

std::shared_ptr<platform::View> NewPubsViewController::tableViewViewForHeaderInSection(platform::TableView&, int section)
{
    if (section < 0 || static_cast<size_t>(section) >= headViewArray_.size())
        return nullptr;
    // The table gets the stored bar, not a new one, which is why the folded state and colour
    // survive each reload.
    return headViewArray_[section];
}

std::shared_ptr<platform::TableViewCell> NewPubsViewController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    platform::CellOrigin origin;
    auto cell = platform::dequeueOrLoadCell<NewPubsViewCell>(tableView, NewPubsViewCell::ReuseIdentifier,
        NewPubsViewCell::InterfaceName, this, {0, 0, 320, NewPubsViewCell::RowHeight}, &origin);
    // A reused cell already had this set when it was made; only its slots need filling again.
    if (origin != platform::CellOrigin::Reused) {
        cell->setBackgroundView(nullptr);
        cell->setBackgroundColor(platform::Color::clearColor());
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    const Group* group = groupAt(indexPath.section);
    // Stands in for the issues of a null group or a section out of range, so the cell is still
    // filled and its slots are emptied.
    static const std::vector<NewPubsViewCell::Model> none;
    cell->fillRow(group ? (*group)->arrayPub : none, indexPath.row);
    return cell;
}

void NewPubsViewController::tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath&)
{
    tableView.reloadData();
}
