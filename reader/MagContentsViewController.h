#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "reader/ArticleListReader.h"
#include "reader/CatalogPicModel.h"
#include "store/FavouriteSaveModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PicPageStackViewController;

// The contents list of a downloaded issue: one row per article of its
// article list (an article spanning several pages once, where its first
// page is), each with the favourite star of MagContentsViewCell. Its layout
// is the interface file "MagContentsViewController".
//
// Made with ViewController::create<MagContentsViewController>("MagContentsViewController", magID)
// and pushed animated. Two openers:
// - the page stack sets itself with setPicViewController(): a row turns the
//   stack to the article's first page and goes back to it;
// - the article view also hands over its lists (setPathStringArray,
//   setArticleInfoArray) and setIsFavorView(): a row opens the article in a
//   new article view, found in the handed lists by its article id, so that
//   a row the lists lack opens nothing instead of reading past them.
//
// The stars are read from the store again whenever "refreshMyFavorite" is
// posted and whenever the list comes back on screen.
class MagContentsViewController : public platform::ViewController,
                                  public CustomNavigationItemBar,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
public:
    static constexpr const char* InterfaceName = "MagContentsViewController";
    static constexpr const char* Title = "目录";
    static constexpr double RowHeight = 60;

    explicit MagContentsViewController(uint32_t magID);
    uint32_t magID() const { return magID_; }

    // The page stack that a row turns (getToPage), when opened from it.
    const std::shared_ptr<PicPageStackViewController>& picViewController() const { return picViewController_; }
    void setPicViewController(std::shared_ptr<PicPageStackViewController> stack) { picViewController_ = std::move(stack); }
    // From the article view: per position, the issue folder and the record
    // of an article. None when opened from the page stack.
    const std::optional<std::vector<std::string>>& pathStringArray() const { return pathStringArray_; }
    void setPathStringArray(std::vector<std::string> paths) { pathStringArray_ = std::move(paths); }
    const std::vector<CatalogPicModel>& articleInfoArray() const { return articleInfoArray_; }
    void setArticleInfoArray(std::vector<CatalogPicModel> articles) { articleInfoArray_ = std::move(articles); }
    // Favourites mode, handed on to the article a row opens.
    bool isFavorView() const { return isFavorView_; }
    void setIsFavorView(bool favourites) { isFavorView_ = favourites; }

    void initWithNibName(const std::string& nibName) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // The bar: back and the title "目录".
    void setMagContentViewNavigationBar();
    // Every entry of the article list, in file order.
    void parseDire(const ArticleList& list);
    // One row per article id (the first entry of each), then a reload.
    void createContentPages();
    // Reloads the table, so that every star is read from the store again.
    void refreshTheView();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::vector<ArticleRecord>& arrayXML() const { return arrayXML_; }
    const std::vector<std::shared_ptr<FavouriteSaveModel>>& arrayContents() const { return arrayContents_; }
    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }

private:
    std::shared_ptr<platform::NavigationController> navigation() const;
    // The article view's entry of an article id in the handed lists, if both lists have it.
    std::optional<size_t> handedEntryOf(uint32_t aid) const;
    void openArticle(size_t entry);

    uint32_t magID_{};
    std::vector<ArticleRecord> arrayXML_;
    std::vector<std::shared_ptr<FavouriteSaveModel>> arrayContents_;
    std::shared_ptr<PicPageStackViewController> picViewController_;
    std::optional<std::vector<std::string>> pathStringArray_;
    std::vector<CatalogPicModel> articleInfoArray_;
    bool isFavorView_ = false;
    std::shared_ptr<platform::TableView> myTable_;
    platform::Subscription refreshObservation_;
};
