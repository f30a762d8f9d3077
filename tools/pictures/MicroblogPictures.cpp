// The sign-in dialog's close button, normal and pressed: a disc of ink with
// a paper ring and a cross, turning the launch picture's red when pressed.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

void drawCloseButton(cairo_t* cr, double w, double h, Rgb disc)
{
    const double r = std::min(w, h) / 2 - 4;
    drawCloseDisc(cr, w / 2, h / 2, r, mix(disc, kWhite, 0.15), mix(disc, kInk, 0.25), r * 0.42, 2.6);
}

PELORA_PICTURE("login_close", 35, 35, false,
    [](cairo_t* cr, double w, double h) { drawCloseButton(cr, w, h, mix(kInk, kMuted, 0.2)); });

PELORA_PICTURE("login_close_selected", 35, 35, false,
    [](cairo_t* cr, double w, double h) { drawCloseButton(cr, w, h, kRed); });

}  // namespace
