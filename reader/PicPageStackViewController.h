#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <string>

// The page stack of a downloaded issue: its cover and one page per article, turned with a page curl.
// Made with ViewController::create<PicPageStackViewController>("PicPageStackViewController", aid, name).
class PicPageStackViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    PicPageStackViewController(uint32_t aid, const std::string& name);
    uint32_t aid() const { return aid_; }
    const std::string& name() const { return name_; }

private:
    uint32_t aid_{};
    std::string name_;
};
