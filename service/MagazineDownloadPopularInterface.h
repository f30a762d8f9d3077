/*
 * Declares the read of the popular magazines and its delegate, which gets either the list of
 * models or an optional error code.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/MagazinePopularModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MagazineDownloadPopularInterfaceDelegate {
public:
    virtual ~MagazineDownloadPopularInterfaceDelegate() = default;
    // The list comes by reference; a delegate that keeps it must copy the vector, and the copy
    // shares the models instead of duplicating them.
    virtual void getMagazineDownloadPopularSuccessed(
        const std::vector<std::shared_ptr<MagazinePopularModel>>& magazines)
        = 0;
    virtual void getMagazineDownloadPopularFaild(const std::optional<std::string>& errorCode) = 0;
};

// The popularity ranking of issues.
class MagazineDownloadPopularInterface : public CatalogueRead<MagazineDownloadPopularInterfaceDelegate> {
public:
    MagazineDownloadPopularInterface();

    void getMagazineDownloadPopular();

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
