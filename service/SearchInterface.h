#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/SubCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SearchInterfaceDelegate {
public:
    virtual ~SearchInterfaceDelegate() = default;
    virtual void getSearchResultSuccessed(
        const std::vector<std::shared_ptr<SubCategoryModel>>& titles, uint32_t totalCount, uint32_t pageNum)
        = 0;
    virtual void getSearchResultFaild(const std::optional<std::string>& errorCode) = 0;
};

// One page of the magazine titles found by key words.
class SearchInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    SearchInterface() = default;
    ~SearchInterface() override;

    SearchInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getSearchResultWithKeyWords(const std::string& keyWords, uint32_t pageNum);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    SearchInterfaceDelegate* delegate_ = nullptr;
};
