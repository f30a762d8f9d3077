#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>

class ArticleDetailViewController;

namespace platform {
class SyntheticInput;
class View;
class Window;
}  // namespace platform

// Moves of the running app by finger that the journeys and the benchmarks
// share; no test framework in here, so a benchmark can use them too.
namespace appdriving {

// Whether a remote picture in view under `root` is still loading.
bool picturesLoading(platform::View& root);

// Whether the article's page is loaded whole and its pictures read.
bool articlePageReady(const ArticleDetailViewController& article);

// Drags the article's text up, a little at a time in virtual time, until its
// first picture lies whole in the window below `top`; the picture's middle in
// window points, none when the article has no picture or it never comes whole.
std::optional<platform::Point> dragToFirstPicture(ArticleDetailViewController& article,
    platform::SyntheticInput& fingers, const platform::Window& window, double top);

}  // namespace appdriving
