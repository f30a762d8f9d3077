#pragma once

#include "service/CatalogueRead.h"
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
class MagazinesInterface : public CatalogueRead<MagazinesInterfaceDelegate> {
public:
    MagazinesInterface();

    void getMagazinesWithScategoryid(int32_t scategoryid, int32_t pageNum);

    // The current issue from "top" (fields left empty when it is null) with
    // the earlier ones from "list", as a title's issue list and the barcode
    // search send them. Raises cataloguereply::BuildFailure.
    static std::shared_ptr<MagezineDetailModel> modelFromIssueList(const nlohmann::json& body);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
