#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>

// An issue's detail: cover, stars, introduction, the other issues of its title and the download button.
// Made with ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", magId).
class MagezineDetailViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit MagezineDetailViewController(uint32_t magId);
    uint32_t magId() const { return magId_; }

private:
    uint32_t magId_{};
};
