/*
 * Shows the titles found for one keyword and loads more of them page by page. viewDidLoad starts
 * the request for the first page; a good answer appends its titles to arrayTotal_, which the table
 * methods read by row. pageNumber_ (asked last) and page_ (answered last) drive the paging: a
 * request counts as under way while the first is greater, a failure takes it back a step, and a
 * drag past the end moves it on.
 */
#include "storefront/SearchDetailViewController.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "storefront/MagazineDetailListViewController.h"
#include "storefront/SubCategoryListCell.h"

namespace {

constexpr const char* kBackgroundPicture = "index_bg.png";
constexpr platform::Rect kTitleFrame{0, 0, 80, 44};
constexpr double kTitleFontSize = 19;

void show(const std::shared_ptr<platform::Label>& label, const std::string& text)
{
    if (!label)
        return;
    label->setText(text);
    label->setHidden(false);
}

}  // namespace

SearchDetailViewController::SearchDetailViewController(const std::string& keyWord)
    : titleKey_(keyWord)
{
}

SearchDetailViewController::~SearchDetailViewController()
{
    // A page still on its way must not reach a screen that is gone.
    if (searchInterfaceRequest_)
        searchInterfaceRequest_->setDelegate({});
    searchInterfaceRequest_.reset();
}

std::string SearchDetailViewController::resultSentence(const std::string& count, const std::string& keyWord)
{
    return count + "项符合“" + keyWord + "”条件的搜索结果";
}

std::string SearchDetailViewController::notFoundSentence(const std::string& keyWord)
{
    return "很抱歉，未找到“" + keyWord + "”";
}

void SearchDetailViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    // Each name must match an outlet in the interface file, odd spelling included.
    c.outlet("myTable", myTable_);
    c.outlet("nameLable", nameLable_);
    c.outlet("countLable", countLable_);
    c.outlet("contenLable2", contenLable2_);
    c.outlet("contenLable5", contenLable5_);
}

void SearchDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    pageNumber_ = kFirstPage;
    arrayTotal_.clear();
    searchInterfaceRequest_ = std::make_shared<SearchInterface>();
    searchInterfaceRequest_->setDelegate(weakAs<SearchInterfaceDelegate>());
    // From here isLoading() is true, as pageNumber_ is 1 and page_ still 0, so a drag before the
    // answer asks for nothing more.
    searchInterfaceRequest_->getSearchResultWithKeyWords(titleKey_, pageNumber_);

    if (nameLable_)
        nameLable_->setText(titleKey_);
    // nameLable_ is hidden here but keeps its text, which the result sentence reads later.
    setLable();

    if (myTable_) {
        myTable_->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
        myTable_->setBackgroundView(nullptr);
        myTable_->setDataSource(weakAs<platform::TableViewDataSource>());
        myTable_->setDelegate(weakAs<platform::TableViewDelegate>());
    }

    auto back = barButton(BackPicture, BackPressedPicture, &CustomNavigationItemBar::backBtnAction, "backBtnAction");
    navigationItem().setLeftBarButtonItem(platform::BarButtonItem::withCustomView(back));
    auto title = platform::View::create<platform::Label>(kTitleFrame);
    title->setBackgroundColor(platform::Color::clearColor());
    title->setTextColor(platform::Color::whiteColor());
    title->setFont(platform::Font::boldSystemFont(kTitleFontSize));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setText(Title);
    navigationItem().setTitleView(title);

    view()->setBackgroundColor(platform::Color::patternImage(platform::Image::named(kBackgroundPicture)));
}

void SearchDetailViewController::setLable()
{
    for (const auto* label : {&contenLable2_, &contenLable5_, &countLable_, &nameLable_})
        if (*label)
            (*label)->setHidden(true);
}

// --- Answers -----------------------------------------------------------------------

void SearchDetailViewController::getSearchResultSuccessed(
    const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum)
{
    answered_ = true;
    // Recording the answered page ends the loading state that wantsNextPage checks, and answered_
    // lets it rely on the total from now on.
    page_ = pageNum;
    totalCount_ = totalCount;
    if (!titles.empty()) {
        // Pages are appended in the order they come, and nothing is dropped as a duplicate.
        // Entries must not be null, since the row methods dereference them.
        arrayTotal_.insert(arrayTotal_.end(), titles.begin(), titles.end());
        if (myTable_)
            myTable_->reloadData();
        // Must be set before the sentence is built, which takes the number from this label's text
        // when there is a label. The label itself stays hidden.
        if (countLable_)
            countLable_->setText(std::to_string(totalCount));
        show(contenLable2_, resultSentence(countLable_ ? countLable_->text() : std::to_string(totalCount),
                                nameLable_ ? nameLable_->text() : titleKey_));
    }
    if (totalCount == 0) {
        if (myTable_)
            myTable_->removeFromSuperview();
        show(contenLable5_, notFoundSentence(titleKey_));
    }
}

// With page 2 asked and page 1 answered, pageNumber_ drops to 1, isLoading() turns false and the
// next drag counts up to 2 again. A failed first page goes from 1 to 0 in the same way. The test
// also keeps the unsigned number from wrapping below 0.
void SearchDetailViewController::getSearchResultFaild(const std::optional<std::string>&)
{
    // The page counts as not asked: the next drag beyond the end asks again.
    if (pageNumber_ > page_)
        --pageNumber_;
}

// --- Paging ------------------------------------------------------------------------

bool SearchDetailViewController::wantsNextPage(double offsetY, double frameHeight, double contentHeight) const
{
    // Five rows of 65 make 325, so in a frame 400 high even offset 0 is beyond the end. Ten rows
    // make 650, so the offset must pass 250; exactly 250 is not enough.
    bool beyondEnd = offsetY + frameHeight > contentHeight;
    // Before the first answer the list's size and the total are both 0, so the comparison alone
    // would block a retry of a failed first page.
    bool moreToCome = !answered_ || arrayTotal_.size() < totalCount_;
    return beyondEnd && moreToCome && !isLoading();
}

void SearchDetailViewController::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool)
{
    // This also returns when myTable_ is null, as the address of a reference is never null, so the
    // code below can use the table unchecked.
    if (&scrollView != myTable_.get())
        return;
    if (wantsNextPage(scrollView.contentOffset().y, scrollView.frame().height(), scrollView.contentSize().height)) {
        ++pageNumber_;
        requestPage();
    }
    myTable_->reloadData();
}

void SearchDetailViewController::requestPage()
{
    if (!searchInterfaceRequest_) {
        searchInterfaceRequest_ = std::make_shared<SearchInterface>();
        searchInterfaceRequest_->setDelegate(weakAs<SearchInterfaceDelegate>());
    }
    searchInterfaceRequest_->getSearchResultWithKeyWords(titleKey_, pageNumber_);
}

// --- The table ---------------------------------------------------------------------

int SearchDetailViewController::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(arrayTotal_.size());
}

std::optional<double> SearchDetailViewController::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&)
{
    return RowHeight;
}

std::shared_ptr<platform::TableViewCell> SearchDetailViewController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = SubCategoryListCell::cellForTable(tableView, ReuseIdentifier, this);
    // A row past the list still gets its cell, only without a model set.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < arrayTotal_.size())
        cell->setModel(*arrayTotal_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void SearchDetailViewController::tableViewDidSelectRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayTotal_.size())
        return;
    const auto& title = arrayTotal_[static_cast<size_t>(indexPath.row)];
    pushScreen(platform::ViewController::create<MagazineDetailListViewController>(
        MagazineDetailListViewController::InterfaceName, title->scategoryId, title->sname.value_or("")));
}
