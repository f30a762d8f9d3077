#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "reader/ArticleListReader.h"
#include "reader/CatalogPicModel.h"
#include "store/FavouriteSaveModel.h"

#include <memory>
#include <string>
#include <vector>

// The favourites page of the main screen: a table of the favourite
// articles, each row the article's title and its issue's name, in the
// order they were added. A tap opens the article view in its favourites
// mode on the list of every favourite article; a long press on a row offers
// to delete it. The page is made in code by the main screen, by class name
// and initWithFrame(frame), and reads everything again on "getBookFromDao2",
// "refreshMyFavorite" and "updateFavoriteView".
//
// A favourite is found in its own issue's article list by its title. The
// article view opens on the chosen favourite's own entry in the favourites
// lists: the match with its article id, else its first match; a favourite
// whose title matches nothing gets an entry of its own there, made from the
// store, so that it still opens the article it names.
class MyFavouriteBookView : public platform::TableView,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
public:
    using Model = std::shared_ptr<FavouriteSaveModel>;
    static constexpr double RowHeight = 62;
    static constexpr const char* EmptyText = "暂时没有收藏杂志";
    static constexpr const char* ArticleInterface = "ArticleDetailViewController";

    // The articles of one favourite's issue, the first entry of each article
    // id in list order, and beside each the issue's folder.
    struct IssueArticles {
        std::vector<std::string> folders;
        std::vector<ArticleRecord> articles;
    };
    // What the article view gets in favourites mode.
    struct FavouriteLists {
        std::vector<std::string> folders;
        std::vector<CatalogPicModel> articles;
        int startPage = 1;  // 1-based, within the lists
    };
    // The favourites lists for the favourites in row order, and where the
    // favourite of `row` opens in them: for a row that names a favourite
    // the lists always hold its entry. `issues` goes with `favourites`
    // position by position; a favourite without one has no matches.
    static FavouriteLists favouriteLists(
        const std::vector<Model>& favourites, const std::vector<IssueArticles>& issues, size_t row);

    MyFavouriteBookView();
    void initWithFrame(const platform::Rect& frame) override;

    // Reads the favourites and their issues' article lists again and reloads.
    void getBookFromDao2();
    // Reloads the table, then reads everything again.
    void refreshMyFavorite();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override
    {
        return RowHeight;
    }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::vector<Model>& arrayAll() const { return arrayAll_; }
    const std::vector<IssueArticles>& articleInfoArr() const { return articleInfoArr_; }
    // The notice over the empty page, while there is no favourite.
    const std::shared_ptr<platform::View>& mView() const { return mView_; }

private:
    void showEmptyNotice(bool shown);

    std::vector<Model> arrayAll_;
    std::vector<IssueArticles> articleInfoArr_;
    std::shared_ptr<platform::View> mView_;
    std::vector<platform::Subscription> observations_;
};
