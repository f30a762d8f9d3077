#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

// The popularity ranking of issues.
// Made with ViewController::create<MagazinePopularViewController>("MagazinePopularViewController").
class MagazinePopularViewController : public platform::ViewController, public CustomNavigationItemBar {
};
