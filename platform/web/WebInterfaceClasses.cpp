/*
 * Ties the web view to the interface loader with one macro call.
 */
#include "platform/web/WebInterfaceClasses.h"

#include "platform/ui/InterfaceClasses.h"
#include "platform/web/WebView.h"

namespace platform {

void registerWebInterfaceClasses()
{
    PELORA_INTERFACE_CLASS(WebView);
}

}  // namespace platform
