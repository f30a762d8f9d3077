/*
 * Makes the pictures the media tests feed in: plain colours as PNG or JPEG bytes, and EAN-13
 * labels drawn with cairo from a string of ones and zeros, one character per bar module.
 */
#include "tests/platform/media/MediaTestSupport.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "tests/support/UiTestSupport.h"

#include <cairo.h>

namespace mediatest {

std::string solidPng(int width, int height, uint32_t rgb)
{
    return platform::pngData(testsupport::solidPicture(width, height, rgb)->surface());
}

std::string solidJpeg(int width, int height, uint32_t rgb)
{
    return platform::jpegData(testsupport::solidPicture(width, height, rgb)->surface(), 75);
}

// Weights the digits 1 and 3 in turn and fills up to the next ten. For 978702000220 the sum is 19
// + 3 * 18 = 73, so the check digit is 7. The outer `% 10` turns 10 into 0 when the sum is already
// a multiple of ten. At least twelve digits must be given.
std::string ean13WithCheckDigit(const std::string& digits)
{
    int sum = 0;
    for (size_t i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Needs thirteen digits, as each one indexes a table. The check digit is drawn as given, not
// verified.
bool writeEan13Picture(const std::string& code, const std::string& path, int module)
{
    // The left half's digits use the L or G set by the first digit; the right half the R set.
    static const char* kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
    // The first digit has no bars of its own and shows only in this pattern: 6 gives LGGGLL for
    // the six digits after it.
    static const char* kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto right = [](int d) {
        std::string r = kL[d];
        for (auto& c : r)
            c = c == '1' ? '0' : '1';
        return r;
    };
    std::string bars = "101";
    const char* parity = kParity[code[0] - '0'];
    for (int i = 1; i <= 6; ++i) {
        int d = code[i] - '0';
        std::string r = right(d);
        // A G code is the R code read backwards. For 0, L is 0001101, R is 1110010 and G is
        // 0100111.
        bars += parity[i - 1] == 'L' ? std::string(kL[d]) : std::string(r.rbegin(), r.rend());
    }
    bars += "01010";
    for (int i = 7; i <= 12; ++i)
        bars += right(code[i] - '0');
    bars += "101";

    const int quiet = 12, height = 60;
    // 3 + 42 + 5 + 42 + 3 = 95 modules of bars and 24 of quiet zone make 119, or 357 pixels at
    // `module` 3.
    int width = (static_cast<int>(bars.size()) + 2 * quiet) * module;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height * module / 2 + 20);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i] == '1')
            cairo_rectangle(cr, (quiet + static_cast<int>(i)) * module, 10, module, height * module / 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace mediatest
