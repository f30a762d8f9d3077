#include "storefront/SubCategoryListView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceConnections.h"
#include "storefront/SubCategoryListCell.h"

namespace {
constexpr const char* kBackgroundPicture = "index_bg.png";
}  // namespace

SubCategoryListView::~SubCategoryListView()
{
    // A page still on its way must not reach a list that is gone.
    if (subCategoryInterface_)
        subCategoryInterface_->setDelegate({});
    subCategoryInterface_.reset();
    listDelegate_.reset();
}

void SubCategoryListView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("myTable", myTable_);
}

void SubCategoryListView::awakeFromNib()
{
    View::awakeFromNib();
    arrayTotal_.clear();
    pageNumber_ = kFirstPage;
    if (!myTable_)
        return;
    auto self = sharedAs<SubCategoryListView>();
    myTable_->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    myTable_->setBackgroundView(nullptr);
    myTable_->setBackgroundColor(platform::Color::patternImage(platform::Image::named(kBackgroundPicture)));
    myTable_->setDataSource(self);
    myTable_->setDelegate(self);
}

void SubCategoryListView::setCategoryID(uint32_t categoryID)
{
    categoryID_ = categoryID;
    getTheDataWithNumber();
}

void SubCategoryListView::getTheDataWithNumber()
{
    if (loading_)
        return;  // one page at a time: the answer says what comes next
    if (!subCategoryInterface_) {
        subCategoryInterface_ = std::make_shared<SubCategory>();
        subCategoryInterface_->setDelegate(weakAs<SubCategoryDelegate>());
    }
    loading_ = true;
    subCategoryInterface_->getSubCategoryWithMcategoryid(
        static_cast<int32_t>(categoryID_), static_cast<int32_t>(pageNumber_));
}

void SubCategoryListView::getSubCategorySuccess(
    const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t)
{
    // The reply's page-num is the server's to define; the page that came is the one asked for.
    loading_ = false;
    answered_ = true;
    totalNumber_ = totalCount;
    if (!titles.empty()) {
        arrayTotal_.insert(arrayTotal_.end(), titles.begin(), titles.end());
        ++pageNumber_;
    }
    if (myTable_)
        myTable_->reloadData();
    // Rows that do not fill the list cannot be dragged to a bottom: the next page comes now.
    bool filled = static_cast<double>(arrayTotal_.size()) * SubCategoryListCell::RowHeight > bounds().height();
    if (!titles.empty() && !filled && arrayTotal_.size() < totalNumber_)
        getTheDataWithNumber();
}

void SubCategoryListView::getSubCategoryFailed(const std::optional<std::string>&)
{
    // The same page is asked for again at the next rest at the bottom.
    loading_ = false;
}

bool SubCategoryListView::wantsNextPageAt(double offsetY, double contentHeight) const
{
    if (offsetY + bounds().height() < contentHeight)
        return false;
    return !answered_ || arrayTotal_.size() < totalNumber_;
}

void SubCategoryListView::askIfAtBottom(platform::ScrollView& table)
{
    if (&table != myTable_.get())
        return;
    if (wantsNextPageAt(table.contentOffset().y, table.contentSize().height))
        getTheDataWithNumber();
}

void SubCategoryListView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { askIfAtBottom(scrollView); }

void SubCategoryListView::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate)
{
    // Let go at rest, the table does not decelerate: the bottom is judged now.
    if (!willDecelerate)
        askIfAtBottom(scrollView);
}

// --- The table -----------------------------------------------------------------------

int SubCategoryListView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(arrayTotal_.size());
}

std::optional<double> SubCategoryListView::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&)
{
    return SubCategoryListCell::RowHeight;
}

std::shared_ptr<platform::TableViewCell> SubCategoryListView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = SubCategoryListCell::cellForTable(tableView, SubCategoryListCell::ReuseIdentifier, this);
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < arrayTotal_.size())
        cell->setModel(*arrayTotal_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void SubCategoryListView::tableViewDidSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayTotal_.size())
        return;
    auto title = arrayTotal_[static_cast<size_t>(indexPath.row)];
    if (auto delegate = listDelegate_.lock())
        delegate->changViewControllerToMagazineDetailListViewControllerWithMagID(
            title->scategoryId, title->sname.value_or(""));
}
