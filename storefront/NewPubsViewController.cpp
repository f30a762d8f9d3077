#include "storefront/NewPubsViewController.h"
