#pragma once

#include "platform/ui/ViewController.h"
#include "reader/CatalogPicModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PicPageStackViewController;

// One article of an issue as a styled page.
// Made with ViewController::create<ArticleDetailViewController>("ArticleDetailViewController", magazineFilePath, magId, articleId, articleTitle).
// The opener then sets the lists below and pushes it animated.
class ArticleDetailViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    ArticleDetailViewController(const std::string& magazineFilePath, uint32_t magId, uint32_t articleId, const std::string& articleTitle);
    const std::string& magazineFilePath() const { return magazineFilePath_; }
    uint32_t magId() const { return magId_; }
    uint32_t articleId() const { return articleId_; }
    const std::string& articleTitle() const { return articleTitle_; }

    // Normal mode, from the page stack: the article sequence and,
    // position by position, the issue folder of each.
    const std::vector<CatalogPicModel>& articleInfoArray() const { return articleInfoArray_; }
    void setArticleInfoArray(std::vector<CatalogPicModel> articles) { articleInfoArray_ = std::move(articles); }
    const std::vector<std::string>& pathStringArray() const { return pathStringArray_; }
    void setPathStringArray(std::vector<std::string> paths) { pathStringArray_ = std::move(paths); }
    // The page stack to return to; none from the favourites page.
    const std::shared_ptr<PicPageStackViewController>& picViewController() const { return picViewController_; }
    void setPicViewController(std::shared_ptr<PicPageStackViewController> stack) { picViewController_ = std::move(stack); }
    bool isFavorView() const { return isFavorView_; }
    void setIsFavorView(bool favourites) { isFavorView_ = favourites; }
    // Favourites mode, from the favourites page: the favourite articles (any
    // issues) and, position by position, the issue folder of each. Their
    // presence selects favourites mode for loading; startPage then counts in them.
    const std::optional<std::vector<CatalogPicModel>>& favorArticleInfoArray() const { return favorArticleInfoArray_; }
    void setFavorArticleInfoArray(std::vector<CatalogPicModel> articles) { favorArticleInfoArray_ = std::move(articles); }
    const std::vector<std::string>& favorPathStringArray() const { return favorPathStringArray_; }
    void setFavorPathStringArray(std::vector<std::string> paths) { favorPathStringArray_ = std::move(paths); }
    // The 1-based list position of the first article shown.
    int startPage() const { return startPage_; }
    void setStartPage(int page) { startPage_ = page; }

private:
    std::string magazineFilePath_;
    uint32_t magId_{};
    uint32_t articleId_{};
    std::string articleTitle_;
    std::vector<CatalogPicModel> articleInfoArray_;
    std::vector<std::string> pathStringArray_;
    std::shared_ptr<PicPageStackViewController> picViewController_;
    std::optional<std::vector<CatalogPicModel>> favorArticleInfoArray_;
    std::vector<std::string> favorPathStringArray_;
    bool isFavorView_ = false;
    int startPage_ = 0;
};
