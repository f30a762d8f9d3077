/*
 * Pairs the key word search with a delegate that receives either one page of titles or an error
 * code.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/SubCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SearchInterfaceDelegate {
public:
    virtual ~SearchInterfaceDelegate() = default;
    // Both numbers are read from the reply's headers, so pageNum is the page the server reports,
    // not the one that was asked for.
    virtual void getSearchResultSuccessed(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum)
        = 0;
    virtual void getSearchResultFaild(const std::optional<std::string>& errorCode) = 0;
};

// One page of the titles matching key words.
class SearchInterface : public CatalogueRead<SearchInterfaceDelegate> {
public:
    SearchInterface();

    void getSearchResultWithKeyWords(const std::string& keyWords, uint32_t pageNum);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
