#include "storefront/SearchViewController.h"
