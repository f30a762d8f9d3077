#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A home slide or a recommended cover. Type "magazine" opens the issue
// detail; any other type opens `link` in the in-app web page.
struct IndexSlideModel {
    uint32_t slideId = 0;  // the slide's record id
    std::optional<std::string> intro;  // caption
    uint32_t sid = 0;  // issue id
    std::optional<std::string> imageString;  // picture URL
    std::optional<std::string> link;  // web address
    std::optional<std::string> type;
};
