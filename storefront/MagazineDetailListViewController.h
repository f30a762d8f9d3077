#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <string>

// The issues of a magazine title, the current one on top, paged.
// Made with ViewController::create<MagazineDetailListViewController>("MagazineDetailListViewController", magId, headTitle).
class MagazineDetailListViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    MagazineDetailListViewController(uint32_t magId, const std::string& headTitle);
    uint32_t magId() const { return magId_; }
    const std::string& headTitle() const { return headTitle_; }

private:
    uint32_t magId_{};
    std::string headTitle_;
};
