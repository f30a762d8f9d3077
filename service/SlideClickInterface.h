#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"

#include <cstdint>
#include <optional>
#include <string>

class SlideClickInterfaceDelegate {
public:
    virtual ~SlideClickInterfaceDelegate() = default;
    virtual void commitSlideClickSuccessed() = 0;
    virtual void commitSlideClickFailed() = 0;
};

// The record of a tap on a slide. The answer is judged by its "result" header alone.
class SlideClickInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    SlideClickInterface();
    ~SlideClickInterface() override;

    SlideClickInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(SlideClickInterfaceDelegate* delegate) { delegate_ = delegate; }

    void commitSlideClickWithSlideId(int32_t slideId);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    void parseReply(const cataloguereply::Reply& reply);

private:
    SlideClickInterfaceDelegate* delegate_ = nullptr;
};
