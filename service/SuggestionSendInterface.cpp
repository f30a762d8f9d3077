/*
 * Sends the user's feedback and address as two named values of one call.
 */
#include "service/SuggestionSendInterface.h"

#include "service/StringAdditions.h"

SuggestionSendInterface::SuggestionSendInterface()
    : CatalogueRecord(&SuggestionSendInterfaceDelegate::commitSuggestionSuccessed,
        &SuggestionSendInterfaceDelegate::commitSuggestionFailed)
{
}

void SuggestionSendInterface::commitSuggestionWithSuggestion(const std::string& suggestion, const std::string& email)
{
    connectTo("/suggestion/send/pelorareader_iphone",
        {{"suggestion", URLEncodedString(suggestion)}, {"sugemail", URLEncodedString(email)}});
}
