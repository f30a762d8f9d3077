#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/MainCategoryModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainCategoryInterfaceDelegate {
public:
    virtual ~MainCategoryInterfaceDelegate() = default;
    virtual void getMainCategorySuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& categories) = 0;
    virtual void getMainCategoryFailed(const std::optional<std::string>& errorCode) = 0;
};

// The main categories.
class MainCategoryInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    MainCategoryInterface() = default;
    ~MainCategoryInterface() override;

    MainCategoryInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(MainCategoryInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getMainCategory();

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    MainCategoryInterfaceDelegate* delegate_ = nullptr;
};
