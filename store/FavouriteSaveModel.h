#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A favourite article: a row of the table favorite.
class FavouriteSaveModel {
public:
    uint32_t aid = 0;
    uint32_t magid = 0;  // the sid
    std::optional<std::string> title;
    std::optional<std::string> subhead;  // the name, as its writers store it
};
