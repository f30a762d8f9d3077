/*
 * Shows an issue's articles as table rows and takes a tapped row to its article. Loading reads the
 * article list once into arrayXML_ and reduces it to one shared model per row in arrayContents_;
 * the table callbacks work from those models alone. A tap either opens a new article view from the
 * handed lists or turns the page stack and pops back to it, so the opener must call its setters
 * before a row is tapped. Reloading the table binds the cells again, which is how changed stars
 * reach the screen.
 */
#include "reader/MagContentsViewController.h"

#include "app/AppDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/IssueFiles.h"
#include "reader/MagContentsViewCell.h"
#include "reader/PicPageStackViewController.h"

#include <cstdio>

namespace {

// An article id read as the stored texts always were: no aid, or one that
// is not a number, counts as 0.
uint32_t articleIdOf(const std::optional<std::string>& aid)
{
    // Row models and handed records both get their number here, so they compare equal however the
    // id is written: "007" and "7" both give 7. A negative text wraps, "-1" to 4294967295.
    return static_cast<uint32_t>(IssueFiles::integerValue(aid.value_or("")));
}

}  // namespace

MagContentsViewController::MagContentsViewController(uint32_t magID)
    : magID_(magID)
{
}

void MagContentsViewController::initWithNibName(const std::string& nibName)
{
    ViewController::initWithNibName(nibName);
    // Weak, because the controller holds the observation itself: a strong pointer in the callback
    // could keep it alive for good. Once the controller is gone, lock() gives null and the notice
    // does nothing.
    std::weak_ptr<MagContentsViewController> weak = sharedAs<MagContentsViewController>();
    refreshObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        MagContentsViewCell::RefreshNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->refreshTheView();
        });
}

void MagContentsViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("myTable", myTable_);
}

void MagContentsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setMagContentViewNavigationBar();
    if (myTable_) {
        auto self = sharedAs<MagContentsViewController>();
        myTable_->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
        myTable_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    }
    ArticleList list = ArticleListReader::readIssue(magID_);
    // A failed read is only logged; loading goes on with whatever entries the list holds.
    if (list.failure)
        std::fprintf(stderr, "contents: issue %d: %s; the list is empty\n", static_cast<int>(magID_),
            list.failure->c_str());
    parseDire(list);
    // Has to follow parseDire, since the rows are made from arrayXML_.
    createContentPages();
}

void MagContentsViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // An article opened from here may have changed a favourite.
    refreshTheView();
}

void MagContentsViewController::setMagContentViewNavigationBar()
{
    // The detail bar's left half: back and the title; nothing on the right.
    setDetailViewNavigationBar(Title);
    navigationItem().setRightBarButtonItem(nullptr);
}

void MagContentsViewController::parseDire(const ArticleList& list)
{
    arrayXML_ = list.entries;
}

void MagContentsViewController::createContentPages()
{
    // Cleared first, so that a second call replaces the rows instead of adding to them.
    arrayContents_.clear();
    for (const ArticleRecord& entry :
        ArticleListReader::firstOfEachArticle(arrayXML_, ArticleListReader::SameArticle::ByIntegerValue)) {
        // The row's cell shares this object and writes the issue name into its subhead when the
        // star is tapped.
        auto model = std::make_shared<FavouriteSaveModel>();
        model->aid = articleIdOf(ArticleListReader::value(entry, "aid"));
        model->title = ArticleListReader::value(entry, "title");
        model->magid = magID_;
        arrayContents_.push_back(std::move(model));
    }
    // The table must count its rows again after the models change, or it could ask for a row that
    // no longer exists.
    refreshTheView();
}

void MagContentsViewController::refreshTheView()
{
    // The observation starts in initWithNibName, so a notice may come before the table is
    // connected.
    if (myTable_)
        myTable_->reloadData();
}

int MagContentsViewController::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(arrayContents_.size());
}

std::optional<double> MagContentsViewController::tableViewHeightForRowAtIndexPath(platform::TableView&,
    const platform::IndexPath&)
{
    return RowHeight;
}

std::shared_ptr<platform::TableViewCell> MagContentsViewController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    platform::CellOrigin origin;
    auto cell = platform::dequeueOrLoadCell<MagContentsViewCell>(tableView, MagContentsViewCell::ReuseIdentifier,
        MagContentsViewCell::InterfaceName, this, {0, 0, 320, RowHeight}, &origin);
    // A reused cell has had this set already; the title and the model below are set for each
    // binding, or the row would keep those of its former article.
    if (origin != platform::CellOrigin::Reused)
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    const auto& model = arrayContents_.at(static_cast<size_t>(indexPath.row));
    if (cell->titleLabel())
        cell->titleLabel()->setText(model->title.value_or(""));
    cell->setSaveModel(model);
    return cell;
}

void MagContentsViewController::tableViewDidSelectRowAtIndexPath(platform::TableView&,
    const platform::IndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayContents_.size())
        return;
    uint32_t aid = arrayContents_[static_cast<size_t>(indexPath.row)]->aid;
    // This list leaves the stack below: keep it until the call returns.
    auto keep = sharedAs<MagContentsViewController>();

    // What counts is whether paths were handed over, not how many: with an empty list a tap still
    // ends here and only logs.
    if (pathStringArray_) {
        if (auto entry = handedEntryOf(aid))
            openArticle(*entry);
        else
            std::fprintf(stderr, "contents: article %u is not in the article view's lists\n", aid);
        return;
    }
    if (picViewController_) {
        // The stack turns even when no navigation controller is found; then this list just stays
        // on screen.
        picViewController_->getToPage(aid);
        if (auto navigation = this->navigation())
            navigation->popToViewController(picViewController_.get(), true);
    }
}

std::optional<size_t> MagContentsViewController::handedEntryOf(uint32_t aid) const
{
    // The two lists are paired by position, so only positions present in both count: with 5
    // records and 3 paths, entries 0 to 2 are searched. The first match wins, which for an article
    // listed several times is its earliest entry.
    size_t usable = std::min(articleInfoArray_.size(), pathStringArray_ ? pathStringArray_->size() : 0);
    for (size_t i = 0; i < usable; ++i)
        if (articleIdOf(articleInfoArray_[i].aid) == aid)
            return i;
    return std::nullopt;
}

void MagContentsViewController::openArticle(size_t entry)
{
    auto navigation = this->navigation();
    if (!navigation)
        return;
    const CatalogPicModel& article = articleInfoArray_[entry];
    // The issue id comes from the handed record, not from magID_, so the article opens under the
    // issue its record names; a missing id becomes 0.
    auto detail = ViewController::create<ArticleDetailViewController>("ArticleDetailViewController",
        (*pathStringArray_)[entry], static_cast<uint32_t>(IssueFiles::integerValue(article.magId.value_or(""))),
        articleIdOf(article.aid), article.title.value_or(""));
    detail->setArticleInfoArray(articleInfoArray_);
    detail->setPathStringArray(*pathStringArray_);
    detail->setPicViewController(picViewController_);
    detail->setIsFavorView(isFavorView_);
    // Start pages count from 1, positions from 0: entry 0 gives page 1.
    detail->setStartPage(static_cast<int>(entry) + 1);
    navigation->pushViewController(detail, true);
}

std::shared_ptr<platform::NavigationController> MagContentsViewController::navigation() const
{
    // The controller's own navigation comes first, then the app's main one. Callers must expect
    // null when there is neither.
    if (auto navigation = navigationController())
        return navigation;
    if (auto app = AppDelegate::shared())
        return app->mainViewNavigation();
    return nullptr;
}
