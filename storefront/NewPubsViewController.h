#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

// Newly published issues, in folding date groups.
// Made with ViewController::create<NewPubsViewController>("NewPubsViewController").
class NewPubsViewController : public platform::ViewController, public CustomNavigationItemBar {
};
