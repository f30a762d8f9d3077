/*
 * Pairs a call object that asks for one category's recommendations with a delegate that receives
 * either the model or an error code.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/McategoryRecommendsModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class McategoryRecommendsInterfaceDelegate {
public:
    virtual ~McategoryRecommendsInterfaceDelegate() = default;
    // The blocks inside the model are raw JSON and may be null, so check a block's type before
    // reading its keys.
    virtual void getMcategoryRecommendsSuccessed(const std::shared_ptr<McategoryRecommendsModel>& recommends) = 0;
    virtual void getMcategoryRecommendsFailed(const std::optional<std::string>& errorCode) = 0;
};

// A main category's recommendations: slides, featured issues, an advertisement.
class McategoryRecommendsInterface : public CatalogueRead<McategoryRecommendsInterfaceDelegate> {
public:
    McategoryRecommendsInterface();

    void getMcatagoryRecommendsWithMcategoryid(uint32_t mcategoryid);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
