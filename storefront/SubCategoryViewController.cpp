#include "storefront/SubCategoryViewController.h"

SubCategoryViewController::SubCategoryViewController(uint32_t categoryId, const std::string& headTitle)
    : categoryId_(categoryId), headTitle_(headTitle)
{
}
