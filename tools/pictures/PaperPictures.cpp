// Grounds: the paper the list screens are painted with, and the dark
// panel behind the overlays (About, download, font size).
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

// A tile of paper with faint fibres. Every fibre wraps across the edges, so
// the tile repeats without seams.
PELORA_PICTURE("index_bg", 64, 64, true, [](cairo_t* cr, double w, double h) {
    setColor(cr, mix(kPaperTop, kPaperBottom, 0.35));
    cairo_paint(cr);
    Noise noise(17);
    for (int i = 0; i < 90; ++i) {
        double x = noise.next() * w, y = noise.next() * h;
        double length = 2 + noise.next() * 7;
        bool dark = noise.next() < 0.6;
        setColor(cr, dark ? kMuted : kWhite, dark ? 0.05 + noise.next() * 0.05 : 0.25 + noise.next() * 0.2);
        for (double dx : {-w, 0.0, w}) {
            for (double dy : {-h, 0.0, h}) {
                cairo_rectangle(cr, x + dx, y + dy, length, 0.5);
            }
        }
        cairo_fill(cr);
    }
});

// The overlays' "frame" panel is drawn with the shelf pictures (ShelfPictures.cpp).

}  // namespace
