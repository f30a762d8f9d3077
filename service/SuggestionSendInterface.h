#pragma once

#include "service/CatalogueRecord.h"

#include <cstdint>
#include <string>

class SuggestionSendInterfaceDelegate {
public:
    virtual ~SuggestionSendInterfaceDelegate() = default;
    virtual void commitSuggestionSuccessed() = 0;
    virtual void commitSuggestionFailed() = 0;
};

// The user's feedback text and e-mail address, sent to the maker. The answer is judged by its "result" header alone.
class SuggestionSendInterface : public CatalogueRecord<SuggestionSendInterfaceDelegate> {
public:
    SuggestionSendInterface();

    void commitSuggestionWithSuggestion(const std::string& suggestion, const std::string& email);
};
