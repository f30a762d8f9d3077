// Draws the app's pictures into a folder:
//   pictures DIR [NAME...]
// writes DIR/NAME.png and DIR/NAME@2x.png for every registered picture (or
// only those named); a picture registered as "NAME.jpg" is written as JPEG,
// DIR/NAME.jpg and DIR/NAME@2x.jpg. The pictures in resources/ were made
// with it (build target update-pictures).
//   pictures --desktop-icons DIR
// writes the desktop icons, DIR/hicolor/<N>x<N>/apps/NAME.png at every size
// (build target update-desktop-icons).
#include "platform/graphics/ImageEncoding.h"
#include "tools/pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace pictures {

std::vector<Picture>& registry()
{
    // Built on the first call, so a PELORA_PICTURE object in another file can register during
    // static initialization, whatever order the files are initialized in.
    static std::vector<Picture> pictures;
    return pictures;
}

std::vector<DesktopIcon>& desktopIcons()
{
    // Built on first use for the same reason as the list in registry().
    static std::vector<DesktopIcon> icons;
    return icons;
}

}  // namespace pictures

namespace {

// The sizes of the hicolor theme a desktop looks in, from panels to launchers.
constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

bool writePng(cairo_surface_t* surface, const std::string& path)
{
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!written)
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    return written;
}

bool writeDesktopIcons(const std::string& dir)
{
    bool ok = true;
    for (auto& icon : pictures::desktopIcons()) {
        for (int size : kDesktopIconSizes) {
            std::string folder = dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
            std::error_code error;
            // The overload with an error code does not throw; a folder that could not be made
            // shows up as a failed write below.
            std::filesystem::create_directories(folder, error);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
            cairo_t* cr = cairo_create(surface);
            icon.draw(cr, size);
            // The context is finished with before the pixels are written; the surface lives on
            // until its own reference is dropped below.
            cairo_destroy(cr);
            // writePng stands left of the && so that it still runs after an earlier failure.
            ok = writePng(surface, folder + "/" + icon.name + ".png") && ok;
            cairo_surface_destroy(surface);
        }
    }
    std::printf("drew %zu desktop icons into %s\n", pictures::desktopIcons().size(), dir.c_str());
    return ok;
}

bool write(const pictures::Picture& picture, const std::string& dir, int scale)
{
    int w = static_cast<int>(std::lround(picture.width * scale));
    int h = static_cast<int>(std::lround(picture.height * scale));
    // RGB24 has no alpha channel, so an opaque picture's PNG is written without one.
    cairo_surface_t* surface =
        cairo_image_surface_create(picture.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // From here the drawing works in points: a 72 x 28 button at scale 2 fills 144 x 56 pixels.
    cairo_scale(cr, scale, scale);
    picture.draw(cr, picture.width, picture.height);
    cairo_destroy(cr);
    const std::string jpegSuffix = ".jpg";
    // The name must be longer than the suffix, which also keeps the start position given to
    // compare from wrapping below zero.
    bool jpeg = picture.name.size() > jpegSuffix.size() &&
        picture.name.compare(picture.name.size() - jpegSuffix.size(), jpegSuffix.size(), jpegSuffix) == 0;
    std::string base = jpeg ? picture.name.substr(0, picture.name.size() - jpegSuffix.size()) : picture.name;
    std::string path = dir + "/" + base + (scale == 2 ? "@2x" : "") + (jpeg ? jpegSuffix : ".png");
    bool written = false;
    if (jpeg) {
        std::string bytes = platform::jpegData(surface, 90);
        // With no bytes no file is opened, so an existing one is not truncated and the write
        // counts as failed.
        FILE* file = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // The file is closed even after a short write, and a failing close counts too, because
        // buffered bytes may be written out only then.
        if (file)
            written = std::fclose(file) == 0 && written;
    } else {
        written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }
    if (!written)
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    bool icons = argc > 1 && std::string(argv[1]) == "--desktop-icons";
    if (argc < 2 || (icons && argc != 3)) {
        std::fprintf(stderr, "usage: %s DIR [NAME...]\n       %s --desktop-icons DIR\n", argv[0], argv[0]);
        return 2;
    }
    if (icons)
        return writeDesktopIcons(argv[2]) ? 0 : 1;
    std::string dir = argv[1];
    // Empty when only DIR is given, which selects everything; names are compared as registered, so
    // a JPEG is asked for with its ".jpg".
    std::set<std::string> only(argv + 2, argv + argc);
    // A copy, so sorting leaves the registry in its own order.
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
