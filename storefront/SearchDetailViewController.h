#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <string>

// The titles that match a keyword or a tag, paged.
// Made with ViewController::create<SearchDetailViewController>("SearchDetailViewController", keyWord).
class SearchDetailViewController : public platform::ViewController, public CustomNavigationItemBar {
public:
    explicit SearchDetailViewController(const std::string& keyWord);
    const std::string& keyWord() const { return keyWord_; }

private:
    std::string keyWord_;
};
