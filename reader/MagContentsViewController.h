#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>

// The contents list of an issue.
// Made with ViewController::create<MagContentsViewController>("MagContentsViewController", magID).
class MagContentsViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit MagContentsViewController(uint32_t magID);
    uint32_t magID() const { return magID_; }

private:
    uint32_t magID_{};
};
