#include "storefront/MagezineDetailViewController.h"

MagezineDetailViewController::MagezineDetailViewController(uint32_t magId)
    : magId_(magId)
{
}
