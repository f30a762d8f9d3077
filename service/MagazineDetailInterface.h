/*
 * Declares the read of a single magazine and the delegate that receives its outcome, either a
 * filled model or an optional error code.
 */
#pragma once

#include "service/CatalogueRead.h"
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
    // The code can be absent, so an implementation has to check it before reading the text.
    virtual void getMagazineDetailFailed(const std::optional<std::string>& errorCode) = 0;
};

// One issue with its title's data and the title's other issues.
class MagazineDetailInterface : public CatalogueRead<MagazineDetailInterfaceDelegate> {
public:
    MagazineDetailInterface();

    void getMagezineDetailWithMagid(int32_t magid);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
