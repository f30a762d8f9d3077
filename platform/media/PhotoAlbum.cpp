/*
 * Saves a picture as a new file in the album folder. saveImage settles the folder on the calling
 * thread, runs writeImage on the global queue and posts the result to the main run loop.
 * writeImage encodes in memory, writes and syncs a temporary file, then links it to the first free
 * dated name, so that a final name does not show a half-written picture. The folder comes from the
 * setting, or else lies inside the user's pictures folder.
 */
#include "platform/media/PhotoAlbum.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"

#include <jpeglib.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// A value of user-dirs.dirs: "$HOME/Pictures" or "/absolute/path", quoted.
std::string expandUserDir(std::string value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // The five characters of $HOME are cut off and the rest is kept: with HOME=/home/u,
    // $HOME/Pictures becomes /home/u/Pictures.
    if (value.rfind("$HOME", 0) == 0)
        value = homeDirectory() + value.substr(5);
    return value;
}

std::optional<std::string> picturesFromUserDirs()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder = config && *config ? config : files::join(homeDirectory(), ".config");
    std::ifstream in(files::join(folder, "user-dirs.dirs"));
    std::string line, found;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        // For a blank value find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // value is erased.
        value.erase(value.find_last_not_of(" \t\r") + 1);
        // The loop reads on to the end of the file, so the last matching line wins.
        found = expandUserDir(value);
    }
    // A missing file, a missing entry and a relative path all end here, and picturesDirectory goes
    // on to its next source.
    if (found.empty() || found.front() != '/')
        return std::nullopt;
    return found;
}

// manager has to stay the first member: libjpeg passes back just its address, which jpegFailed
// casts to the whole struct to reach jump.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// lands in compressInto's setjmp, which then yields 1 and makes it return false.
void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

// Kept apart so that nothing with a destructor lives across setjmp.
bool compressInto(jpeg_compress_struct& info, JpegFailure& failure, const Image& image, unsigned char** out,
    unsigned long* size)
{
    if (setjmp(failure.jump))
        return false;
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    info.image_height = static_cast<JDIMENSION>(image.pixelHeight());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;  // cairo's RGB24 in memory on little-endian machines
    // The defaults depend on in_color_space, so that is set first; the quality comes after them
    // because they would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Cairo may hold drawing back, so the surface is flushed before its pixels are read directly.
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    int stride = cairo_image_surface_get_stride(image.surface());
    while (info.next_scanline < info.image_height) {
        // Rows lie stride bytes apart, so the offset must not be worked out from the width: with a
        // stride of 400, row 3 starts at byte 1200.
        JSAMPROW row = data + static_cast<size_t>(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

std::optional<std::string> encodeJpeg(const Image& image)
{
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    jpeg_create_compress(&info);
    // A null buffer and a size of 0 tell jpeg_mem_dest to allocate the output itself, with malloc,
    // hence the free below.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    bool ok = compressInto(info, failure, image, &out, &size);
    jpeg_destroy_compress(&info);
    std::optional<std::string> bytes;
    if (ok && out)
        bytes = std::string(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    // Cairo hands over the PNG in pieces, so each call appends to the same string.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> encodePng(const Image& image)
{
    std::string bytes;
    if (cairo_surface_write_to_png_stream(image.surface(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return bytes;
}

// The name is in local time and only exact to the second. Two saves within one second get the same
// base, which writeImage tells apart with a number.
std::string baseName()
{
    std::time_t seconds = static_cast<std::time_t>(std::floor(currentClock().dateNow()));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return std::string(PhotoAlbum::kFolderName) + "_" + text;
}

// Reads errno, so it has to run before any clean-up call that could change it; writeImage calls it
// ahead of unlink for that reason.
std::string systemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string PhotoAlbum::picturesDirectory()
{
    if (auto fromFile = picturesFromUserDirs())
        return *fromFile;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/')
        return env;
    return files::join(homeDirectory(), "Pictures");
}

std::string PhotoAlbum::albumDirectory()
{
    // An empty setting counts as none. A folder from the setting is used as it stands, without
    // kFolderName added.
    if (auto folder = Settings::shared().find("photo_album_dir"); folder && !folder->empty())
        return *folder;
    return files::join(picturesDirectory(), kFolderName);
}

PhotoAlbum::Result PhotoAlbum::writeImage(const Image& image, const std::string& folder)
{
    Result result;
    if (!image.surface() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) {
        result.error = "no picture to save";
        return result;
    }
    // The surface format decides, not the pixels: a surface with an alpha channel becomes a PNG
    // even if nothing in it is transparent.
    bool opaque = cairo_image_surface_get_format(image.surface()) == CAIRO_FORMAT_RGB24;
    auto bytes = opaque ? encodeJpeg(image) : encodePng(image);
    if (!bytes) {
        result.error = "cannot encode the picture";
        return result;
    }
    // A folder of the user's pictures, open to their other programs as the
    // rest of their pictures are.
    if (!files::createDirectories(folder, 0755)) {
        result.error = systemError("cannot create", folder);
        return result;
    }
    static std::atomic<unsigned> counter{0};
    std::string temp = files::join(folder, ".saving." + std::to_string(::getpid()) + "." + std::to_string(counter++));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = systemError("cannot write in", folder);
        return result;
    }
    // The data is synced before the file gets its final name, so a crash in between leaves at most
    // a temporary file.
    bool ok = files::writeAll(fd, *bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        result.error = systemError("cannot write", temp);
        ::unlink(temp.c_str());
        return result;
    }
    // link() never replaces a file: the first free name wins, even against
    // another process saving at the same second.
    std::string stem = files::join(folder, baseName());
    const char* extension = opaque ? ".jpg" : ".png";
    // The first try has no number, the next ones end in _2, _3 and so on up to _9999. Only EEXIST
    // moves on to the next name; any other error would recur, so it ends the search.
    for (int n = 1; n < 10000 && !result.saved; ++n) {
        std::string candidate = stem + (n == 1 ? "" : "_" + std::to_string(n)) + extension;
        // The link is a second name for the same file, so removing the temporary name afterwards
        // leaves the picture in place.
        if (::link(temp.c_str(), candidate.c_str()) == 0) {
            result.saved = true;
            result.path = candidate;
        } else if (errno != EEXIST) {
            result.error = systemError("cannot name", candidate);
            break;
        }
    }
    if (!result.saved && result.error.empty())
        result.error = "no free file name in " + folder;
    ::unlink(temp.c_str());
    return result;
}

void PhotoAlbum::saveImage(std::shared_ptr<const Image> image, Completion completion)
{
    std::string folder = albumDirectory();
    // The lambda is mutable so that the completion can be moved on into the posted one. A null
    // image takes the same route, so the caller hears of it on the main run loop too.
    globalQueue().async([image = std::move(image), folder, completion = std::move(completion)]() mutable {
        Result result;
        if (image)
            result = writeImage(*image, folder);
        else
            result.error = "no picture to save";
        if (!result.saved)
            std::fprintf(stderr, "photo album: %s\n", result.error.c_str());
        RunLoop::main().post([result, completion = std::move(completion)] {
            if (completion)
                completion(result);
        });
    });
}

}  // namespace platform
