#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/MainCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SearchTagsInterfaceDelegate {
public:
    virtual ~SearchTagsInterfaceDelegate() = default;
    virtual void getSearchTagsSuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& tags) = 0;
    virtual void getSearchTagsFailed(const std::optional<std::string>& errorCode) = 0;
};

// The tags of the search page's tag sphere.
class SearchTagsInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    SearchTagsInterface() = default;
    ~SearchTagsInterface() override;

    SearchTagsInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchTagsInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getSearchTags();

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    SearchTagsInterfaceDelegate* delegate_ = nullptr;
};
