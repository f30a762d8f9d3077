/*
 * Splits the fetching of the main categories into a call object and a delegate that receives
 * either the finished list or an error code.
 */
#pragma once

#include "service/CatalogueRead.h"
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
class MainCategoryInterface : public CatalogueRead<MainCategoryInterfaceDelegate> {
public:
    MainCategoryInterface();

    void getMainCategory();

protected:
    // The headers belong to the common signature; nothing is read from them for this list.
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
