#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Image;

// The photo album: saved pictures go to the user's pictures folder (the
// XDG one), into a folder named after the application. The setting
// "photo_album_dir" names another folder.
class PhotoAlbum {
public:
    static constexpr const char* kFolderName = "PeloraReader";

    struct Result {
        bool saved = false;
        std::string path;   // the file written
        std::string error;  // why nothing was written
    };
    using Completion = std::function<void(const Result&)>;

    // Writes the picture (JPEG when it is opaque, else PNG) under a new file
    // name, off the main thread; the completion runs on the main run loop.
    static void saveImage(std::shared_ptr<const Image> image, Completion completion = {});
    // The same, on the calling thread.
    static Result writeImage(const Image& image, const std::string& folder);

    static std::string albumDirectory();
    // XDG_PICTURES_DIR from the user-dirs file ($XDG_CONFIG_HOME or
    // ~/.config), else from the environment, else ~/Pictures.
    static std::string picturesDirectory();
};

}  // namespace platform
