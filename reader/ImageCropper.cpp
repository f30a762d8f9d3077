#include "reader/ImageCropper.h"

ImageCropper::ImageCropper(std::vector<std::shared_ptr<const platform::Image>> picArray, int index)
    : picArray_(std::move(picArray)), index_(index)
{
}
