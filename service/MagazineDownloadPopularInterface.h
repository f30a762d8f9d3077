#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/MagazinePopularModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MagazineDownloadPopularInterfaceDelegate {
public:
    virtual ~MagazineDownloadPopularInterfaceDelegate() = default;
    virtual void getMagazineDownloadPopularSuccessed(
        const std::vector<std::shared_ptr<MagazinePopularModel>>& magazines)
        = 0;
    virtual void getMagazineDownloadPopularFaild(const std::optional<std::string>& errorCode) = 0;
};

// The popularity ranking.
class MagazineDownloadPopularInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    MagazineDownloadPopularInterface() = default;
    ~MagazineDownloadPopularInterface() override;

    MagazineDownloadPopularInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(MagazineDownloadPopularInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getMagazineDownloadPopular();

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    MagazineDownloadPopularInterfaceDelegate* delegate_ = nullptr;
};
