#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/MagezineDetailModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MagazinesInterfaceDelegate {
public:
    virtual ~MagazinesInterfaceDelegate() = default;
    virtual void getMagazinesSuccess(
        const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
        = 0;
    virtual void getMagazinesFailed(const std::optional<std::string>& errorCode) = 0;
};

// One page of a title's issues: the current one and the earlier ones.
class MagazinesInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    MagazinesInterface() = default;
    ~MagazinesInterface() override;

    MagazinesInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(MagazinesInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getMagazinesWithScategoryid(int32_t scategoryid, int32_t pageNum);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);
    // The current issue from "top" (fields left empty when it is null) with
    // the earlier ones from "list", as a title's issue list and the barcode
    // search send them. Raises cataloguereply::BuildFailure.
    static std::shared_ptr<MagezineDetailModel> modelFromIssueList(const nlohmann::json& body);

private:
    MagazinesInterfaceDelegate* delegate_ = nullptr;
};
