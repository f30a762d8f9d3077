#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"

#include <cstdint>
#include <optional>
#include <string>

class SuggestionSendInterfaceDelegate {
public:
    virtual ~SuggestionSendInterfaceDelegate() = default;
    virtual void commitSuggestionSuccessed() = 0;
    virtual void commitSuggestionFailed() = 0;
};

// The user's feedback text and e-mail address. The answer is judged by its "result" header alone.
class SuggestionSendInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    SuggestionSendInterface();
    ~SuggestionSendInterface() override;

    SuggestionSendInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(SuggestionSendInterfaceDelegate* delegate) { delegate_ = delegate; }

    void commitSuggestionWithSuggestion(const std::string& suggestion, const std::string& email);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    void parseReply(const cataloguereply::Reply& reply);

private:
    SuggestionSendInterfaceDelegate* delegate_ = nullptr;
};
