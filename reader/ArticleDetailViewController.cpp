#include "reader/ArticleDetailViewController.h"

ArticleDetailViewController::ArticleDetailViewController(const std::string& magazineFilePath, uint32_t magId, uint32_t articleId, const std::string& articleTitle)
    : magazineFilePath_(magazineFilePath), magId_(magId), articleId_(articleId), articleTitle_(articleTitle)
{
}
