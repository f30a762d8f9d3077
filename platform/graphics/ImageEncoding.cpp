/*
 * Turns a cairo surface into the bytes of a PNG or JPEG file, returned in a string. PNG goes
 * through cairo's stream writer, whose pieces a callback collects. JPEG is made by libjpeg from
 * rows converted here, since cairo's 32-bit pixels must first become plain RGB triples. Failures
 * detected here come back as an empty string, and the surface stays the caller's.
 */
#include "platform/graphics/ImageEncoding.h"

#include <jpeglib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string pngData(cairo_surface_t* surface)
{
    std::string bytes;
    // On failure `bytes` may already hold the start of a file, so it is dropped for an empty
    // string.
    if (cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        return {};
    return bytes;
}

std::string jpegData(cairo_surface_t* surface, int quality)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    // Drawing still pending must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    if (!pixels || width <= 0 || height <= 0)
        return {};

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one and enlarges it as needed. `buffer` and `size`
    // are final only after jpeg_finish_compress, and the memory is released here with free().
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        // Cairo keeps premultiplied native-endian words; over white, a
        // premultiplied channel gains what the alpha leaves out. RGB24's top
        // byte means nothing: every pixel is opaque.
        const auto* in = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::size_t>(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = in[x];
            unsigned a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
            unsigned channel[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
            // Half-transparent black, 0x80000000, has a = 128 and channels of 0, so each becomes 0
            // + 127 = 127, a mid grey.
            for (int k = 0; k < 3; ++k)
                row[static_cast<std::size_t>(x) * 3 + k] = static_cast<unsigned char>(channel[k] + (255 - a));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace platform
