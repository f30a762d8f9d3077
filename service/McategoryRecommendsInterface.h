#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/McategoryRecommendsModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class McategoryRecommendsInterfaceDelegate {
public:
    virtual ~McategoryRecommendsInterfaceDelegate() = default;
    virtual void getMcategoryRecommendsSuccessed(const std::shared_ptr<McategoryRecommendsModel>& recommends) = 0;
    virtual void getMcategoryRecommendsFailed(const std::optional<std::string>& errorCode) = 0;
};

// A main category's recommendations.
class McategoryRecommendsInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    McategoryRecommendsInterface() = default;
    ~McategoryRecommendsInterface() override;

    McategoryRecommendsInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(McategoryRecommendsInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getMcatagoryRecommendsWithMcategoryid(uint32_t mcategoryid);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    McategoryRecommendsInterfaceDelegate* delegate_ = nullptr;
};
