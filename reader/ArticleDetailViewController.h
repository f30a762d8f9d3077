#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <string>

// One article of an issue as a styled page.
// Made with ViewController::create<ArticleDetailViewController>("ArticleDetailViewController", magazineFilePath, magId, articleId, articleTitle).
class ArticleDetailViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    ArticleDetailViewController(const std::string& magazineFilePath, uint32_t magId, uint32_t articleId, const std::string& articleTitle);
    const std::string& magazineFilePath() const { return magazineFilePath_; }
    uint32_t magId() const { return magId_; }
    uint32_t articleId() const { return articleId_; }
    const std::string& articleTitle() const { return articleTitle_; }

private:
    std::string magazineFilePath_;
    uint32_t magId_{};
    uint32_t articleId_{};
    std::string articleTitle_;
};
