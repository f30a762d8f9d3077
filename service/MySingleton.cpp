#include "service/MySingleton.h"

#include "platform/core/Settings.h"

MySingleton& MySingleton::sharedSingleton()
{
    // Made once, on first use, even when first asked from several threads;
    // never destroyed, since call objects may outlive static destruction.
    static MySingleton* instance = new MySingleton();
    return *instance;
}

MySingleton::MySingleton()
    : baseInterfaceUrl_(configuredBaseUrl())
{
}

void MySingleton::reset()
{
    baseInterfaceUrl_ = configuredBaseUrl();
    sessionId_.reset();
}

std::string MySingleton::configuredBaseUrl()
{
    std::string url = platform::Settings::shared().get("catalogue_base_url");
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}
