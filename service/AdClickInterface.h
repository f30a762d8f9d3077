#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"

#include <cstdint>
#include <optional>
#include <string>

class AdClickInterfaceDelegate {
public:
    virtual ~AdClickInterfaceDelegate() = default;
    virtual void commitAdClickSuccessed() = 0;
    virtual void commitAdClickFailed() = 0;
};

// The record of a tap on an advertisement. The answer is judged by its "result" header alone.
class AdClickInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    AdClickInterface();
    ~AdClickInterface() override;

    AdClickInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(AdClickInterfaceDelegate* delegate) { delegate_ = delegate; }

    void commitAdClickWithAid(int32_t aid);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    void parseReply(const cataloguereply::Reply& reply);

private:
    AdClickInterfaceDelegate* delegate_ = nullptr;
};
