/*
 * Asks for the main categories once, when the table gets its frame, and lays them out two to a
 * row. The answer replaces arrayTotal_ and reloads the table, whose callbacks read only that
 * array. A tap travels from the cell through doTapClick() to whoever is connected as
 * CellViewdelegate, and is dropped if nobody is.
 */
#include "storefront/MainCategoryView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"

namespace {
constexpr const char* kBackgroundPicture = "index_bg.png";
}  // namespace

MainCategoryView::~MainCategoryView()
{
    // mainCategoryInterface() hands out shared ownership, so the interface can outlive this view;
    // it is detached before being released.
    if (mainCategoryInterface_)
        mainCategoryInterface_->setDelegate({});
    mainCategoryInterface_.reset();
}

void MainCategoryView::initWithFrame(const platform::Rect& frame)
{
    TableView::initWithFrame(frame);
    setSeparatorStyle(SeparatorStyle::None);
    setBackgroundView(nullptr);
    setBackgroundColor(platform::Color::patternImage(platform::Image::named(kBackgroundPicture)));
    setRowHeight(kRowHeight);
    auto self = sharedAs<MainCategoryView>();
    setDataSource(self);
    setDelegate(self);

    mainCategoryInterface_ = std::make_shared<MainCategoryInterface>();
    // The delegate is set before the call is sent, so that even an early answer finds its
    // receiver.
    mainCategoryInterface_->setDelegate(weakAs<MainCategoryInterfaceDelegate>());
    mainCategoryInterface_->getMainCategory();
}

void MainCategoryView::connectInterface(platform::InterfaceConnections& c)
{
    TableView::connectInterface(c);
    c.outlet("CellViewdelegate", CellViewdelegate_);
}

void MainCategoryView::getMainCategorySuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& categories)
{
    arrayTotal_ = categories;
    reloadData();
}

void MainCategoryView::getMainCategoryFailed(const std::optional<std::string>&) {}

void MainCategoryView::doTapClick(const MainCategoryModel& model)
{
    if (auto delegate = CellViewdelegate_.lock())
        delegate->changeViewController(model);
}

int MainCategoryView::numberOfRows(size_t count)
{
    // Integer division rounds down, so adding one less than a full row rounds up: 5 categories
    // give (5 + 1) / 2 = 3 rows, and 0 give 0.
    return static_cast<int>((count + kCategoriesPerRow - 1) / kCategoriesPerRow);
}

int MainCategoryView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return numberOfRows(arrayTotal_.size());
}

std::optional<double> MainCategoryView::tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<platform::TableViewCell> MainCategoryView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    platform::CellOrigin origin;
    auto cell = platform::dequeueOrLoadCell<MainCategoryCell>(tableView, MainCategoryCell::ReuseIdentifier,
        MainCategoryCell::InterfaceName, this, {0, 0, bounds().width(), kRowHeight}, &origin);
    // A reused cell has been through this set-up already; just its two categories change from row
    // to row.
    if (origin != platform::CellOrigin::Reused) {
        cell->setDelegate(weakAs<MainCategoryCellDelegate>());
        cell->setBackgroundView(nullptr);
        cell->setBackgroundColor(platform::Color::clearColor());
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // With 5 categories, row 2 starts at 4: the left half gets the last one, and the right half,
    // index 5, gets null and hides.
    size_t first = static_cast<size_t>(indexPath.row) * kCategoriesPerRow;
    cell->setModel1(first < arrayTotal_.size() ? arrayTotal_[first] : nullptr);
    cell->setModel2(first + 1 < arrayTotal_.size() ? arrayTotal_[first + 1] : nullptr);
    return cell;
}
