// The download/read button in each download state, the download overlay's
// frame and pause button, and the bookshelf's row and unread badge.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

// The download/read buttons share one size.
constexpr double kButtonWidth = 72;
constexpr double kButtonHeight = 28;
constexpr double kButtonRadius = 5;

// A filled button: a gradient of `colour`, darker when pressed, white text.
void filledButton(cairo_t* cr, double w, double h, Rgb colour, bool pressed, const char* text)
{
    Rgb base = pressed ? mix(colour, kInk, 0.28) : colour;
    drawEdgedFace(cr, 0, 0, w, h, kButtonRadius, mix(base, kWhite, pressed ? 0.06 : 0.22), mix(base, kInk, 0.10),
        mix(base, kInk, 0.35), 1, 0.5);
    if (!pressed) {
        // The light along the top edge.
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3.5, kButtonRadius - 1);
        setColor(cr, kWhite, 0.25);
        cairo_stroke(cr);
    }
    drawCentredText(cr, text, kSans, true, 13, kWhite, w / 2, h / 2 - 0.5);
}

// An outlined button on paper: for the states that wait for the user.
void outlinedButton(cairo_t* cr, double w, double h, Rgb colour, const char* text)
{
    drawEdgedFace(cr, 0, 0, w, h, kButtonRadius, kWhite, kPaperTop, colour, 1, 0.5);
    drawCentredText(cr, text, kSans, true, 13, colour, w / 2, h / 2 - 0.5);
}

PELORA_PICTURE("download_btn", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { filledButton(cr, w, h, kBarTint, false, "下载"); });
PELORA_PICTURE("download_btn_selected", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { filledButton(cr, w, h, kBarTint, true, "下载"); });
PELORA_PICTURE("read_btn", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { filledButton(cr, w, h, kRed, false, "阅读"); });
PELORA_PICTURE("read_btn_selected", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { filledButton(cr, w, h, kRed, true, "阅读"); });
PELORA_PICTURE("download_status", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { outlinedButton(cr, w, h, kBarTint, "下载中…"); });
PELORA_PICTURE("download_continue", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { outlinedButton(cr, w, h, kBarTint, "继续下载"); });
PELORA_PICTURE("download_again", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { outlinedButton(cr, w, h, kRed, "重新下载"); });
PELORA_PICTURE("download_pause", kButtonWidth, kButtonHeight, false,
    [](cairo_t* cr, double w, double h) { outlinedButton(cr, w, h, kInk, "暂停下载"); });

// The overlay's panel; stretched about its 15-point caps, so the corners
// stay whole and the middle row and column fill the panel.
PELORA_PICTURE("frame", 40, 40, false, [](cairo_t* cr, double w, double h) {
    roundedRect(cr, 1, 2, w - 2, h - 3, 9);
    setColor(cr, kInk, 0.30);
    cairo_fill(cr);
    roundedRect(cr, 1, 1, w - 2, h - 3, 8);
    fillVertical(cr, 1, kPaperTop, h - 2, kPaperBottom);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 4, 8);
    setColor(cr, kMuted, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The red rule of the app's name along the top.
    roundedRect(cr, 9, 4, w - 18, 2, 1);
    setColor(cr, kRed, 0.85);
    cairo_fill(cr);
});

// A bookshelf row: paper behind three covers standing on a board.
constexpr double kBoardTop = 104;
constexpr double kBoardHeight = 9;
PELORA_PICTURE("bookshelf_row", 320, 129, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, kPaperTop, h, kPaperBottom);
    // The board's shadow on the wall, the board, its lit front edge.
    cairo_rectangle(cr, 0, kBoardTop - 3, w, 3);
    fillVertical(cr, kBoardTop - 3, kPaperBottom, kBoardTop, mix(kPaperBottom, kInk, 0.18));
    Rgb wood = mix(kMuted, kRed, 0.18);
    cairo_rectangle(cr, 0, kBoardTop, w, kBoardHeight);
    fillVertical(cr, kBoardTop, mix(wood, kWhite, 0.25), kBoardTop + kBoardHeight, mix(wood, kInk, 0.25));
    cairo_rectangle(cr, 0, kBoardTop, w, 1);
    setColor(cr, kWhite, 0.35);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, kBoardTop + kBoardHeight, w, 3);
    fillVertical(cr, kBoardTop + kBoardHeight, mix(kPaperBottom, kInk, 0.25), kBoardTop + kBoardHeight + 3,
        kPaperBottom);
});

// The unread badge under its text "新": a red tag.
PELORA_PICTURE("shelf_unread", 28, 16, false, [](cairo_t* cr, double w, double h) {
    roundedRect(cr, 0.5, 1, w - 1, h - 1.5, 4);
    setColor(cr, kInk, 0.35);
    cairo_fill(cr);
    drawEdgedFace(cr, 0, 0, w, h, 4, mix(kRed, kWhite, 0.18), mix(kRed, kInk, 0.12), kWhite, 0.8, 0.5);
});

}  // namespace
