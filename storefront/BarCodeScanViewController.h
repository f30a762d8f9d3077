#pragma once

#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

// The barcode scanning screen: the camera picture and its decoder.
// Made with ViewController::create<BarCodeScanViewController>("BarCodeScanViewController").
class BarCodeScanViewController : public platform::ViewController, public CustomNavigationItemBar {
};
