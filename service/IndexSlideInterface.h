/*
 * Fetches the slides and hands them to a delegate. After setDelegate, getIndexSlidePicture starts
 * the call, and one of the two delegate methods brings the answer.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/IndexSlideModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IndexSlideInterfaceDelegate {
public:
    virtual ~IndexSlideInterfaceDelegate() = default;
    virtual void getIndexSlidePictureSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& slides) = 0;
    // Also called, without a code, when the models cannot be built.
    virtual void getIndexSlidePictureFailed(const std::optional<std::string>& errorCode) = 0;
};

// The home page's slides.
class IndexSlideInterface : public CatalogueRead<IndexSlideInterfaceDelegate> {
public:
    IndexSlideInterface();

    void getIndexSlidePicture();

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
