#include "storefront/MagazineDetailListViewController.h"

MagazineDetailListViewController::MagazineDetailListViewController(uint32_t magId, const std::string& headTitle)
    : magId_(magId), headTitle_(headTitle)
{
}
