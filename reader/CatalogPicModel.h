#pragma once

#include "reader/ArticleListReader.h"

#include <optional>
#include <string>

// One entry of an issue's article list as the page stack keeps it and hands
// it to the article view and the contents list. Each value is the text of
// the entry's child element of that name, absent when the entry has none.
struct CatalogPicModel {
    std::optional<std::string> aid;
    std::optional<std::string> magId;     // from "magid"
    std::optional<std::string> title;
    std::optional<std::string> coverimg;  // base name of the page picture; none: the aid

    static CatalogPicModel fromRecord(const ArticleRecord& entry);

    bool operator==(const CatalogPicModel&) const = default;
};
