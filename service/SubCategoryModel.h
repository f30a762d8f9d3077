#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A magazine title in a category, or a search result.
struct SubCategoryModel {
    uint32_t scategoryId = 0;  // magazine title id
    std::optional<std::string> logoUrl;
    std::optional<std::string> sname;  // title name
    std::optional<std::string> lastUpdate;  // last publication date
};
