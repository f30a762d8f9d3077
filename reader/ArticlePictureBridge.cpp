/*
 * Recognises page loads that stand for picture taps and finds the tapped picture in a list of
 * paths. The prefix is stripped first, then the rest must be a file address. Both the tapped path
 * and the listed ones pass through normalised, so different spellings of one path still match.
 */
#include "reader/ArticlePictureBridge.h"

#include "platform/web/Url.h"

#include <filesystem>

namespace {

// The address after "image++" (the first "++": a path may hold more).
std::optional<std::string> tappedAddress(const std::string& address)
{
    std::string prefix = std::string(ArticlePictureBridge::Scheme) + ArticlePictureBridge::Separator;
    if (address.rfind(prefix, 0) != 0 || address.size() == prefix.size())
        return std::nullopt;
    return address.substr(prefix.size());
}

}  // namespace

bool ArticlePictureBridge::isPictureTap(const std::string& address) { return tappedAddress(address).has_value(); }

std::optional<std::string> ArticlePictureBridge::tappedFile(const std::string& address)
{
    auto tapped = tappedAddress(address);
    if (!tapped)
        return std::nullopt;
    auto url = platform::Url::parse(*tapped);
    // An http address therefore counts as a tap for isPictureTap but names no file here.
    if (!url || !url->isFile())
        return std::nullopt;
    std::string path = url->filePath();
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return normalised(path);
}

size_t ArticlePictureBridge::pictureIndex(const std::string& address, const std::vector<std::string>& paths)
{
    auto file = tappedFile(address);
    size_t index = 0;
    // The result is 0 for an empty list too, so check the list before indexing with it.
    if (!file)
        return index;
    for (size_t i = 0; i < paths.size(); ++i)
        if (normalised(paths[i]) == *file)
            index = i;
    return index;
}

std::string ArticlePictureBridge::normalised(const std::string& path)
{
    // Works on the text alone, without following links on disk: "/a/./b/../c.jpg" becomes
    // "/a/c.jpg".
    return std::filesystem::path(path).lexically_normal().string();
}
