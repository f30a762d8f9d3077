/*
 * Keeps two lists in step: the favourites from the store and, at the same position, the article
 * list of each one's issue. A notification or the first layout fills both and reloads the rows, or
 * puts a notice over the table when there is no favourite. A tap turns the lists into one flat
 * sequence of articles, works out where the tapped favourite sits in it, and pushes the article
 * view with that sequence and the list of the favourite's own issue.
 */
#include "storefront/MyFavouriteBookView.h"

#include "app/AppDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "reader/ArticleDetailViewController.h"
#include "store/DataRoot.h"
#include "store/FavouriteDao.h"
#include "storefront/FavouriteBookCell.h"
#include "storefront/IndexBackground.h"

#include <map>

namespace {

using platform::Rect;

constexpr Rect kEmptyLabelFrame{95, 180, 180, 50};
constexpr double kEmptyGrey = 0.5, kEmptyAlpha = 0.4;

std::optional<std::string> titleOf(const ArticleRecord& article) { return ArticleListReader::value(article, "title"); }

// The article view reads the issue from the entry: an entry of the
// favourite's own issue that lacks it gets the favourite's.
CatalogPicModel favouriteEntry(const ArticleRecord& article, const FavouriteSaveModel& favourite)
{
    // An entry that already names an issue keeps it; only a missing magId is filled, for example
    // with "12" for a favourite whose magid is 12.
    CatalogPicModel entry = CatalogPicModel::fromRecord(article);
    if (!entry.magId)
        entry.magId = std::to_string(favourite.magid);
    return entry;
}

}  // namespace

MyFavouriteBookView::MyFavouriteBookView()
    : TableView(Style::Plain)
{
}

void MyFavouriteBookView::initWithFrame(const Rect& frame)
{
    TableView::initWithFrame(frame);
    // The table is its own data source and delegate, so it hands itself over as weak references,
    // which do not keep it alive.
    setDataSource(weakAs<platform::TableViewDataSource>());
    setDelegate(weakAs<platform::TableViewDelegate>());
    getBookFromDao2();

    std::weak_ptr<MyFavouriteBookView> weak = sharedAs<MyFavouriteBookView>();
    auto& center = platform::NotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver("getBookFromDao2", [weak](const platform::Notification&) {
        if (auto page = weak.lock())
            page->getBookFromDao2();
    }));
    setSeparatorStyle(SeparatorStyle::None);
    setBackgroundView(nullptr);
    setBackgroundColor(indexBackgroundColor());
    for (const char* name : {"refreshMyFavorite", "updateFavoriteView"}) {
        observations_.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto page = weak.lock())
                page->refreshMyFavorite();
        }));
    }
}

// Reading the favourites again reloads the rows.
void MyFavouriteBookView::refreshMyFavorite() { getBookFromDao2(); }

void MyFavouriteBookView::getBookFromDao2()
{
    arrayAll_ = FavouriteDao().getAllTheMagezine();
    showEmptyNotice(arrayAll_.empty());

    // Every favourite gets its issue's whole list; an issue is read once a reload.
    std::map<uint32_t, IssueArticles> read;
    // articleInfoArr_ is rebuilt in the order of arrayAll_, because a row number indexes both.
    // Skipping a favourite here would shift the issues of all later rows.
    articleInfoArr_.clear();
    for (const auto& favourite : arrayAll_) {
        auto found = read.find(favourite->magid);
        if (found == read.end()) {
            IssueArticles issue;
            issue.articles = ArticleListReader::firstOfEachArticle(
                ArticleListReader::readIssue(favourite->magid).entries, ArticleListReader::SameArticle::ByText);
            // One folder is stored per article, all the same here, because the lists made from
            // this pair mix articles of several issues and each entry then needs its own folder.
            issue.folders.assign(issue.articles.size(), DataRoot::issueFolder(favourite->magid));
            found = read.emplace(favourite->magid, std::move(issue)).first;
        }
        // Each favourite gets its own copy. With favourites of issues 12, 15 and 12, the third
        // takes its list from the map without another read, and the result still has three
        // entries.
        articleInfoArr_.push_back(found->second);
    }
    reloadData();
}

void MyFavouriteBookView::showEmptyNotice(bool shown)
{
    // Scrolling is off while the notice is up, since the notice is a subview of the table and
    // would move with its content.
    setScrollEnabled(!shown);
    if (!shown) {
        if (mView_)
            mView_->removeFromSuperview();
        mView_.reset();
        return;
    }
    // Repeated reloads of an empty list keep the notice that is already there instead of stacking
    // translucent layers.
    if (mView_)
        return;
    // The notice is placed at the content's origin, so the table goes back to the top first;
    // otherwise a page that was scrolled down would show it shifted.
    setContentOffset({0, 0});
    mView_ = View::create<View>({0, 0, frame().width(), frame().height()});
    mView_->setBackgroundColor(platform::Color::white(kEmptyGrey, kEmptyAlpha));
    mView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    auto label = View::create<platform::Label>(kEmptyLabelFrame);
    label->setText(EmptyText);
    label->setBackgroundColor(platform::Color::clearColor());
    mView_->addSubview(label);
    addSubview(mView_);
}

// --- Rows -----------------------------------------------------------------------------

int MyFavouriteBookView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(arrayAll_.size());
}

std::shared_ptr<platform::TableViewCell> MyFavouriteBookView::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = platform::dequeueOrLoadCell<FavouriteBookCell>(tableView, FavouriteBookCell::ReuseIdentifier,
        FavouriteBookCell::InterfaceName, this, {0, 0, 320, RowHeight});
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    bool inRange = indexPath.row >= 0 && indexPath.row < int(arrayAll_.size());
    // Every cell is given a favourite or null, so a reused cell does not keep the one it had
    // before.
    cell->setNm(inRange ? arrayAll_[static_cast<size_t>(indexPath.row)] : nullptr);
    return cell;
}

// Walks all favourites in row order and appends the entries of each whose title matches, folder
// and article always together so that the two lists stay parallel. A title that occurs twice in an
// issue gives two entries. Only the favourite of the given row can set the opening position or get
// an entry made from the store; another favourite without a match adds nothing.
MyFavouriteBookView::FavouriteLists MyFavouriteBookView::favouriteLists(
    const std::vector<Model>& favourites, const std::vector<IssueArticles>& issues, size_t row)
{
    FavouriteLists lists;
    std::optional<size_t> opens;
    const IssueArticles none;
    for (size_t i = 0; i < favourites.size(); ++i) {
        const FavouriteSaveModel& favourite = *favourites[i];
        const IssueArticles& issue = i < issues.size() ? issues[i] : none;
        // Marks where this favourite's entries begin, which serves both to tell whether anything
        // matched and as the fallback position.
        const size_t first = lists.articles.size();
        const std::string aid = std::to_string(favourite.aid);
        for (size_t j = 0; j < issue.articles.size() && j < issue.folders.size(); ++j) {
            auto title = titleOf(issue.articles[j]);
            if (!title || !favourite.title || *title != *favourite.title)
                continue;
            // The size before the push is the index this entry is about to get. If row 0 added two
            // entries and row 1 matches articles 7 and 9 while its own aid is 9, first is 2, opens
            // becomes 3 and startPage ends as 4.
            if (i == row && !opens && ArticleListReader::value(issue.articles[j], "aid") == aid)
                opens = lists.articles.size();
            lists.folders.push_back(issue.folders[j]);
            lists.articles.push_back(favouriteEntry(issue.articles[j], favourite));
        }
        if (i != row || opens)
            continue;
        // Titles matched but none had the favourite's aid, so the first match is opened.
        if (lists.articles.size() > first) {
            opens = first;
            continue;
        }
        // Its title matched nothing (the list is missing, or the title changed).
        lists.folders.push_back(DataRoot::issueFolder(favourite.magid));
        lists.articles.push_back({aid, std::to_string(favourite.magid), favourite.title, std::nullopt});
        opens = first;
    }
    // The lists count from 0 and the page from 1. Without a chosen favourite, which happens only
    // when row is past the end, the first page is used.
    lists.startPage = opens ? static_cast<int>(*opens) + 1 : 1;
    return lists;
}

void MyFavouriteBookView::tableViewDidSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    // The row is checked against both lists because both are indexed below.
    if (indexPath.row < 0 || indexPath.row >= int(arrayAll_.size()) || indexPath.row >= int(articleInfoArr_.size()))
        return;
    const auto row = static_cast<size_t>(indexPath.row);
    const FavouriteSaveModel& favourite = *arrayAll_[row];
    auto navigation = AppDelegate::mainNavigation();
    if (!navigation)
        return;

    auto article = platform::ViewController::create<ArticleDetailViewController>(ArticleInterface,
        DataRoot::issueFolder(favourite.magid), favourite.magid, favourite.aid, favourite.title.value_or(""));
    // The article view gets the whole list of the favourite's own issue as well as the favourites
    // lists built below.
    const IssueArticles& issue = articleInfoArr_[row];
    article->setPathStringArray(issue.folders);
    std::vector<CatalogPicModel> articles;
    for (const auto& record : issue.articles)
        articles.push_back(CatalogPicModel::fromRecord(record));
    article->setArticleInfoArray(std::move(articles));
    article->setIsFavorView(true);

    // startPage counts within these favourites lists, not within the issue's list set above, so
    // all three values must come from the same call.
    FavouriteLists lists = favouriteLists(arrayAll_, articleInfoArr_, row);
    article->setFavorPathStringArray(std::move(lists.folders));
    article->setFavorArticleInfoArray(std::move(lists.articles));
    article->setStartPage(lists.startPage);
    navigation->pushViewController(article, true);
}
