#include "storefront/BarSearchDetailViewController.h"

BarSearchDetailViewController::BarSearchDetailViewController(const std::string& searchString)
    : searchString_(searchString)
{
}
