/*
 * Maps an article list entry to a model by position, so the values must follow the fields'
 * declaration order.
 */
#include "reader/CatalogPicModel.h"

CatalogPicModel CatalogPicModel::fromRecord(const ArticleRecord& entry)
{
    return {ArticleListReader::value(entry, "aid"), ArticleListReader::value(entry, "magid"),
        ArticleListReader::value(entry, "title"), ArticleListReader::value(entry, "coverimg")};
}
