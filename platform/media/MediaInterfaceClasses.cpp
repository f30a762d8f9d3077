/*
 * Registers the remote-image and camera views with the interface-file loader, one macro use for
 * each class.
 */
#include "platform/media/MediaInterfaceClasses.h"

#include "platform/media/CameraReaderView.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceClasses.h"

namespace platform {

void registerMediaInterfaceClasses()
{
    PELORA_INTERFACE_CLASS(RemoteImageView);
    PELORA_INTERFACE_CLASS(CameraReaderView);
}

}  // namespace platform
