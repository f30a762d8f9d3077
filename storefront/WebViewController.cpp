#include "storefront/WebViewController.h"

WebViewController::WebViewController(const std::string& urlString)
    : urlString_(urlString)
{
}
