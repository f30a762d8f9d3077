#include "storefront/SetModel.h"

// A plain record; this unit only makes sure its header stands on its own.
