#include "service/NewPubsInterface.h"

NewPubsInterface::~NewPubsInterface() { delegate_ = nullptr; }

void NewPubsInterface::getNewPubs()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/new_pubs"));
    setBaseDelegate(this);
    connect();
}

void NewPubsInterface::parseResult(platform::HttpRequest& request) { parseReply(cataloguereply::Reply::of(request)); }

void NewPubsInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto groups
                = cataloguereply::buildList<NewPubsModel>(body, [](const nlohmann::json& element, NewPubsModel& group) {
                      group.dateString = cataloguereply::textField(element, "date");
                      const nlohmann::json* magazines = cataloguereply::nestedList(element, "magazines");
                      if (!magazines)
                          return;
                      group.arrayPub = cataloguereply::buildList<MagezineSaveModel>(
                          *magazines, [](const nlohmann::json& item, MagezineSaveModel& issue) {
                              issue.sid = cataloguereply::integerField(item, "id");
                              issue.name = cataloguereply::textField(item, "name");
                              issue.logoPath = cataloguereply::textField(item, "image_cover");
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
