#pragma once

#include <cairo.h>

#include <string>

namespace platform {

// PNG bytes of a cairo image surface; empty when cairo cannot write it.
std::string pngData(cairo_surface_t* surface);

// JPEG bytes of an ARGB32 or RGB24 image surface at `quality` (1 to 100);
// empty for any other surface. JPEG keeps no alpha: what is transparent comes
// out white.
std::string jpegData(cairo_surface_t* surface, int quality);

}  // namespace platform
