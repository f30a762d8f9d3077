#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

// The search screen: a keyword field and the tag sphere of the catalogue's tags.
// Made with ViewController::create<SearchViewController>("SearchViewController").
class SearchViewController : public platform::ViewController, public CustomNavigationItemBar {
};
