#include "storefront/BarCodeScanViewController.h"
