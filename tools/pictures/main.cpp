// Draws the app's pictures into a folder:
//   pictures DIR [NAME...]
// writes DIR/NAME.png and DIR/NAME@2x.png for every registered picture (or
// only those named); a picture registered as "NAME.jpg" is written as JPEG,
// DIR/NAME.jpg and DIR/NAME@2x.jpg. The pictures in resources/ were made
// with it (build target update-pictures).
#include "platform/graphics/ImageEncoding.h"
#include "tools/pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace pictures {

std::vector<Picture>& registry()
{
    static std::vector<Picture> pictures;
    return pictures;
}

}  // namespace pictures

namespace {

bool write(const pictures::Picture& picture, const std::string& dir, int scale)
{
    int w = static_cast<int>(std::lround(picture.width * scale));
    int h = static_cast<int>(std::lround(picture.height * scale));
    cairo_surface_t* surface =
        cairo_image_surface_create(picture.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    picture.draw(cr, picture.width, picture.height);
    cairo_destroy(cr);
    const std::string jpegSuffix = ".jpg";
    bool jpeg = picture.name.size() > jpegSuffix.size() &&
        picture.name.compare(picture.name.size() - jpegSuffix.size(), jpegSuffix.size(), jpegSuffix) == 0;
    std::string base = jpeg ? picture.name.substr(0, picture.name.size() - jpegSuffix.size()) : picture.name;
    std::string path = dir + "/" + base + (scale == 2 ? "@2x" : "") + (jpeg ? jpegSuffix : ".png");
    bool written = false;
    if (jpeg) {
        std::string bytes = platform::jpegData(surface, 90);
        FILE* file = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file)
            written = std::fclose(file) == 0 && written;
    } else {
        written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(surface);
    if (!written)
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [NAME...]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    std::set<std::string> only(argv + 2, argv + argc);
    auto pictures = pictures::registry();
    std::sort(pictures.begin(), pictures.end(), [](auto& a, auto& b) { return a.name < b.name; });
    bool ok = true;
    int count = 0;
    for (auto& picture : pictures) {
        if (!only.empty() && !only.count(picture.name))
            continue;
        ok = write(picture, dir, 1) && ok;
        ok = write(picture, dir, 2) && ok;
        ++count;
    }
    std::printf("drew %d pictures into %s\n", count, dir.c_str());
    return ok ? 0 : 1;
}
