#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A main category; a search tag keeps its text in `mname`.
struct MainCategoryModel {
    uint32_t mcategoryid = 0;
    std::optional<std::string> ename;  // English name
    std::optional<std::string> mname;  // Chinese name, or the tag text
};
