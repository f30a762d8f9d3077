#pragma once

#include <memory>
#include <string>

namespace platform {
class View;
}

// The reader's short notice: a small dark rounded panel with one white line
// in the middle of the page, faded in over `container`. The caller keeps the
// returned panel and removes it when its time is up.
std::shared_ptr<platform::View> presentNoticeLayer(platform::View& container, const std::string& text);
