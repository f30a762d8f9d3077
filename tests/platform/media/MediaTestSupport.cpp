#include "tests/platform/media/MediaTestSupport.h"

#include <cairo.h>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

namespace mediatest {

namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string solidPng(int width, int height, uint32_t rgb)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, append, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

std::string solidJpeg(int width, int height, uint32_t rgb)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = (rgb >> 16) & 0xff;
        row[x * 3 + 1] = (rgb >> 8) & 0xff;
        row[x * 3 + 2] = rgb & 0xff;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

std::string ean13WithCheckDigit(const std::string& digits)
{
    int sum = 0;
    for (size_t i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool writeEan13Picture(const std::string& code, const std::string& path, int module)
{
    // The left half's digits use the L or G set by the first digit; the right half the R set.
    static const char* kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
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
        bars += parity[i - 1] == 'L' ? std::string(kL[d]) : std::string(r.rbegin(), r.rend());
    }
    bars += "01010";
    for (int i = 7; i <= 12; ++i)
        bars += right(code[i] - '0');
    bars += "101";

    const int quiet = 12, height = 60;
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
