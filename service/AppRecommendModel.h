#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A recommended app.
struct AppRecommendModel {
    uint32_t sid = 0;  // app id
    std::optional<std::string> icon;  // icon URL
    std::optional<std::string> lIntro;  // long introduction
    std::optional<std::string> sIntro;  // short introduction
    std::optional<std::string> name;
    std::optional<std::string> developer;
    std::optional<std::string> downLoad;  // the link the download button opens
};
