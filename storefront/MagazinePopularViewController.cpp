#include "storefront/MagazinePopularViewController.h"
