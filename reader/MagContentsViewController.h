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

// The contents list of an issue.
// Made with ViewController::create<MagContentsViewController>("MagContentsViewController", magID).
class MagContentsViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit MagContentsViewController(uint32_t magID);
    uint32_t magID() const { return magID_; }

    // The page stack that a row turns (getToPage), when opened from it.
    const std::shared_ptr<PicPageStackViewController>& picViewController() const { return picViewController_; }
    void setPicViewController(std::shared_ptr<PicPageStackViewController> stack) { picViewController_ = std::move(stack); }
    // From the article view: its lists, and whether it shows favourites.
    const std::optional<std::vector<std::string>>& pathStringArray() const { return pathStringArray_; }
    void setPathStringArray(std::vector<std::string> paths) { pathStringArray_ = std::move(paths); }
    const std::vector<CatalogPicModel>& articleInfoArray() const { return articleInfoArray_; }
    void setArticleInfoArray(std::vector<CatalogPicModel> articles) { articleInfoArray_ = std::move(articles); }
    bool isFavorView() const { return isFavorView_; }
    void setIsFavorView(bool favourites) { isFavorView_ = favourites; }

private:
    uint32_t magID_{};
    std::shared_ptr<PicPageStackViewController> picViewController_;
    std::optional<std::vector<std::string>> pathStringArray_;
    std::vector<CatalogPicModel> articleInfoArray_;
    bool isFavorView_ = false;
};
