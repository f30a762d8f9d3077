#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <string>

// A web page inside the app ("活动").
// Made with ViewController::create<WebViewController>("WebViewController", urlString).
class WebViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit WebViewController(const std::string& urlString);
    const std::string& urlString() const { return urlString_; }

private:
    std::string urlString_;
};
