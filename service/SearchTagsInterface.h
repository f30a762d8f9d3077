/*
 * Pairs the call for the search tags with a delegate that receives either the tags or an error
 * code.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/MainCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SearchTagsInterfaceDelegate {
public:
    virtual ~SearchTagsInterfaceDelegate() = default;
    // No tag has an id of its own, since mcategoryid stays 0; tell them apart by their text.
    virtual void getSearchTagsSuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& tags) = 0;
    virtual void getSearchTagsFailed(const std::optional<std::string>& errorCode) = 0;
};

// The tags of the search screen; each tag text is in `mname`.
class SearchTagsInterface : public CatalogueRead<SearchTagsInterfaceDelegate> {
public:
    SearchTagsInterface();

    void getSearchTags();

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
