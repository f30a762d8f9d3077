#pragma once

#include "service/CatalogueRead.h"
#include "service/SubCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SubCategoryDelegate {
public:
    virtual ~SubCategoryDelegate() = default;
    virtual void getSubCategorySuccess(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum)
        = 0;
    virtual void getSubCategoryFailed(const std::optional<std::string>& errorCode) = 0;
};

// One page of a main category's magazine titles.
class SubCategory : public CatalogueRead<SubCategoryDelegate> {
public:
    SubCategory();

    void getSubCategoryWithMcategoryid(int32_t mcategoryid, int32_t pageNum);

    // The titles of a list reply; the search answers with the same list.
    static std::vector<std::shared_ptr<SubCategoryModel>> modelsFromTitleList(const nlohmann::json& body);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
