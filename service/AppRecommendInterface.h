/*
 * Pairs a paged request with the delegate that hears its outcome: a page number and size go out,
 * and the models come back with a total from the reply's headers, or a failure with an optional
 * error code.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/AppRecommendModel.h"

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

// One page of the recommended apps.
class AppRecommendInterface : public CatalogueRead<AppRecommendInterfaceDelegate> {
public:
    AppRecommendInterface();

    void getAppRecommendWithPageNum(uint32_t pageNum, uint32_t pageSize);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
