/*
 * Pairs the call for new issues with a delegate that receives either the date groups or an error
 * code.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/NewPubsModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NewPubsInterfaceDelegate {
public:
    virtual ~NewPubsInterfaceDelegate() = default;
    // A group's arrayPub can be empty and its dateString is optional, so test both before showing
    // the group.
    virtual void getNewPubsSuccessed(const std::vector<std::shared_ptr<NewPubsModel>>& groups) = 0;
    virtual void getNewPubsFailed(const std::optional<std::string>& errorCode) = 0;
};

// Newly published issues, grouped by date.
class NewPubsInterface : public CatalogueRead<NewPubsInterfaceDelegate> {
public:
    NewPubsInterface();

    void getNewPubs();

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
