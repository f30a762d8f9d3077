#include "service/NewPubsInterface.h"

NewPubsInterface::~NewPubsInterface() { delegate_ = nullptr; }

void NewPubsInterface::getNewPubs()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/new_pubs"));
    setBaseDelegate(this);
    connect();
}

void NewPubsInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void NewPubsInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto groups
                = catalogue::buildList<NewPubsModel>(body, [](const nlohmann::json& element, NewPubsModel& group) {
                      group.dateString = catalogue::textField(element, "date");
                      const nlohmann::json* magazines = catalogue::nestedList(element, "magazines");
                      if (!magazines)
                          return;
                      group.arrayPub = catalogue::buildList<MagezineSaveModel>(
                          *magazines, [](const nlohmann::json& item, MagezineSaveModel& issue) {
                              issue.sid = catalogue::integerField(item, "id");
                              issue.name = catalogue::textField(item, "name");
                              issue.logoPath = catalogue::textField(item, "image_cover");
                          });
                  });
            if (delegate_)
                delegate_->getNewPubsSuccessed(groups);
        });
}

void NewPubsInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getNewPubsFailed(errorCode);
}
