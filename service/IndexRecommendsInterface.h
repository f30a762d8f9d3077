#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/IndexSlideModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IndexRecommendsInterfaceDelegate {
public:
    virtual ~IndexRecommendsInterfaceDelegate() = default;
    virtual void getIndexRecommendsSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& recommends) = 0;
    virtual void getIndexRecommendsFailed(const std::optional<std::string>& errorCode) = 0;
};

// The home page's recommended covers.
class IndexRecommendsInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    IndexRecommendsInterface() = default;
    ~IndexRecommendsInterface() override;

    IndexRecommendsInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(IndexRecommendsInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getIndexRecommends();

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    IndexRecommendsInterfaceDelegate* delegate_ = nullptr;
};
