#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace platform {
class Image;
}  // namespace platform

// The pictures of an article full screen, one a page, with a strip of
// thumbnails and a bar to go back or save the picture shown.
// Made with ViewController::create<ImageCropper>("", picArray, index).
class ImageCropper : public platform::ViewController {
public:
    ImageCropper(std::vector<std::shared_ptr<const platform::Image>> picArray, int index);
    const std::vector<std::shared_ptr<const platform::Image>>& picArray() const { return picArray_; }
    int index() const { return index_; }

private:
    std::vector<std::shared_ptr<const platform::Image>> picArray_;
    int index_ = 0;
};
