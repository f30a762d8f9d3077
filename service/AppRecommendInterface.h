#pragma once

#include "service/AppRecommendModel.h"
#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppRecommendInterfaceDelegate {
public:
    virtual ~AppRecommendInterfaceDelegate() = default;
    virtual void getAppRecommendSuccessed(
        const std::vector<std::shared_ptr<AppRecommendModel>>& apps, uint32_t totalCount)
        = 0;
    virtual void getAppRecommendFailed(const std::optional<std::string>& errorCode) = 0;
};

// One page of recommended apps.
class AppRecommendInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    AppRecommendInterface() = default;
    ~AppRecommendInterface() override;

    AppRecommendInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(AppRecommendInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getAppRecommendWithPageNum(uint32_t pageNum, uint32_t pageSize);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    AppRecommendInterfaceDelegate* delegate_ = nullptr;
};
