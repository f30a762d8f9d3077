#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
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
class SubCategory : public BaseInteerface, public BaseInterfaceDelegate {
public:
    SubCategory() = default;
    ~SubCategory() override;

    SubCategoryDelegate* delegate() const { return delegate_; }
    void setDelegate(SubCategoryDelegate* delegate) { delegate_ = delegate; }

    void getSubCategoryWithMcategoryid(int32_t mcategoryid, int32_t pageNum);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

    // The titles of a list reply; the search answers with the same list.
    static std::vector<std::shared_ptr<SubCategoryModel>> modelsFromTitleList(const nlohmann::json& body);

private:
    SubCategoryDelegate* delegate_ = nullptr;
};
