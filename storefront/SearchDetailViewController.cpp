#include "storefront/SearchDetailViewController.h"

SearchDetailViewController::SearchDetailViewController(const std::string& keyWord)
    : keyWord_(keyWord)
{
}
