#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <string>

// The issues that match a scanned barcode.
// Made with ViewController::create<BarSearchDetailViewController>("BarSearchDetailViewController", searchString).
class BarSearchDetailViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit BarSearchDetailViewController(const std::string& searchString);
    const std::string& searchString() const { return searchString_; }

private:
    std::string searchString_;
};
