#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/MagezineDetailModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MagazineDetailInterfaceDelegate {
public:
    virtual ~MagazineDetailInterfaceDelegate() = default;
    virtual void getMagazineDetailSuccessed(const std::shared_ptr<MagezineDetailModel>& detail) = 0;
    virtual void getMagazineDetailFailed(const std::optional<std::string>& errorCode) = 0;
};

// One issue's detail.
class MagazineDetailInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    MagazineDetailInterface() = default;
    ~MagazineDetailInterface() override;

    MagazineDetailInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(MagazineDetailInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getMagezineDetailWithMagid(int32_t magid);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    MagazineDetailInterfaceDelegate* delegate_ = nullptr;
};
