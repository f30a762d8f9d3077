#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {
class Image;
}  // namespace platform

// Shares what the user reads to the microblog service: it signs in when
// needed, opens the compose panel and tells the outcome in alerts. Its own
// view is never shown. The article view makes one with
// ViewController::create<MicroblogAdapter>() and keeps it for its life.
class MicroblogAdapter : public platform::ViewController {
public:
    // Shares `text` with `image` (none when the cover cannot be read); the
    // article view passes type 0.
    virtual void microblogSendMethodWithText(
        const std::string& text, std::shared_ptr<const platform::Image> image, int type);
};
