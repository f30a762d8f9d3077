#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>

class PicPageStackViewController;

// The contents list of an issue.
// Made with ViewController::create<MagContentsViewController>("MagContentsViewController", magID).
class MagContentsViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit MagContentsViewController(uint32_t magID);
    uint32_t magID() const { return magID_; }

    // The page stack that a row turns (getToPage), when opened from it.
    const std::shared_ptr<PicPageStackViewController>& picViewController() const { return picViewController_; }
    void setPicViewController(std::shared_ptr<PicPageStackViewController> stack) { picViewController_ = std::move(stack); }

private:
    uint32_t magID_{};
    std::shared_ptr<PicPageStackViewController> picViewController_;
};
