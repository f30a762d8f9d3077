#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

// The page past either end of an issue: the whole bookshelf.
// Made with ViewController::create<ReadEndViewController>("ReadEndViewController").
class ReadEndViewController : public platform::ViewController, public CustomNavigationItemBar {
};
