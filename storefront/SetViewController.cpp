#include "storefront/SetViewController.h"
