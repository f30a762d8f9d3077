#include "service/IndexSlideInterface.h"

IndexSlideInterface::~IndexSlideInterface() { delegate_ = nullptr; }

void IndexSlideInterface::getIndexSlidePicture()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/recommend/index_slide/iphone"));
    setBaseDelegate(this);
    connect();
}

void IndexSlideInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void IndexSlideInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto slides = cataloguereply::buildList<IndexSlideModel>(
                body, [](const nlohmann::json& element, IndexSlideModel& slide) {
                    slide.type = cataloguereply::textField(element, "type");
                    slide.link = cataloguereply::textField(element, "link");
                    slide.sid = cataloguereply::integerField(element, "id");
                    slide.slideId = cataloguereply::integerField(element, "slide_id");
                    slide.intro = cataloguereply::textField(element, "intro");
                    slide.imageString = cataloguereply::textField(element, "image");
                });
            if (delegate_)
                delegate_->getIndexSlidePictureSuccessed(slides);
        });
}

void IndexSlideInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getIndexSlidePictureFailed(errorCode);
}
