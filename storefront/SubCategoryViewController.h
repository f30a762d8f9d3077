#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <string>

// A main category: its recommendations and the paged list of its titles.
// Made with ViewController::create<SubCategoryViewController>("SubCategoryViewController", categoryId, headTitle).
class SubCategoryViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    SubCategoryViewController(uint32_t categoryId, const std::string& headTitle);
    uint32_t categoryId() const { return categoryId_; }
    const std::string& headTitle() const { return headTitle_; }

private:
    uint32_t categoryId_{};
    std::string headTitle_;
};
