#include "reader/PicPageStackViewController.h"

PicPageStackViewController::PicPageStackViewController(uint32_t aid, const std::string& name)
    : aid_(aid), name_(name)
{
}
