#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/NewPubsModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NewPubsInterfaceDelegate {
public:
    virtual ~NewPubsInterfaceDelegate() = default;
    virtual void getNewPubsSuccessed(const std::vector<std::shared_ptr<NewPubsModel>>& groups) = 0;
    virtual void getNewPubsFailed(const std::optional<std::string>& errorCode) = 0;
};

// Newly published issues, grouped by date.
class NewPubsInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    NewPubsInterface() = default;
    ~NewPubsInterface() override;

    NewPubsInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(NewPubsInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getNewPubs();

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    NewPubsInterfaceDelegate* delegate_ = nullptr;
};
