#include "service/IndexSlideInterface.h"

IndexSlideInterface::~IndexSlideInterface() { delegate_ = nullptr; }

void IndexSlideInterface::getIndexSlidePicture()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/recommend/index_slide/iphone"));
    setBaseDelegate(this);
    connect();
}

void IndexSlideInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void IndexSlideInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto slides = catalogue::buildList<IndexSlideModel>(
                body, [](const nlohmann::json& element, IndexSlideModel& slide) {
                    slide.type = catalogue::textField(element, "type");
                    slide.link = catalogue::textField(element, "link");
                    slide.sid = catalogue::integerField(element, "id");
                    slide.slideId = catalogue::integerField(element, "slide_id");
                    slide.intro = catalogue::textField(element, "intro");
                    slide.imageString = catalogue::textField(element, "image");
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
