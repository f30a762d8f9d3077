/*
 * Fetches recommended covers and hands them to a delegate. Set the delegate, then call
 * getIndexRecommends; the base class judges the reply and calls success only for a JSON list.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/IndexSlideModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IndexRecommendsInterfaceDelegate {
public:
    virtual ~IndexRecommendsInterfaceDelegate() = default;
    virtual void getIndexRecommendsSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& recommends) = 0;
    // The code is empty when the server sent none or the body was unusable.
    virtual void getIndexRecommendsFailed(const std::optional<std::string>& errorCode) = 0;
};

// The recommended covers of the home page.
class IndexRecommendsInterface : public CatalogueRead<IndexRecommendsInterfaceDelegate> {
public:
    IndexRecommendsInterface();

    void getIndexRecommends();

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
