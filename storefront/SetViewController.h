#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

// The settings screen: page-turn sound, font size, clearing the cache, feedback.
// Made with ViewController::create<SetViewController>("SetViewController").
class SetViewController : public platform::ViewController, public CustomNavigationItemBar {
};
