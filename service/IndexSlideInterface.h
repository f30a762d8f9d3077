#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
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
    virtual void getIndexSlidePictureFailed(const std::optional<std::string>& errorCode) = 0;
};

// The home page's slides.
class IndexSlideInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    IndexSlideInterface() = default;
    ~IndexSlideInterface() override;

    IndexSlideInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(IndexSlideInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getIndexSlidePicture();

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    IndexSlideInterfaceDelegate* delegate_ = nullptr;
};
