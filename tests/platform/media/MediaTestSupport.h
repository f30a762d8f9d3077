#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Image;
}

namespace mediatest {

// PNG bytes of a picture filled with one colour (0xRRGGBB), opaque.
std::string solidPng(int width, int height, uint32_t rgb);
// The same as JPEG bytes.
std::string solidJpeg(int width, int height, uint32_t rgb);

// The 13 digits of an EAN-13 code: the 12 given and their check digit.
std::string ean13WithCheckDigit(const std::string& twelveDigits);
// A printed EAN-13 label as a camera would see it: black bars on white
// with quiet zones, `module` pixels per bar module, written as a PNG file.
bool writeEan13Picture(const std::string& thirteenDigits, const std::string& path, int module = 3);

}  // namespace mediatest
