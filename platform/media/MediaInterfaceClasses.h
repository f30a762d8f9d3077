#pragma once

namespace platform {

// Makes the media views known to interface files by their class names
// ("RemoteImageView", "CameraReaderView"). The application calls it once at
// start-up, before it loads a file that names them; calling it again does nothing.
void registerMediaInterfaceClasses();

}  // namespace platform
