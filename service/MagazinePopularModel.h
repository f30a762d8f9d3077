#pragma once

#include <cstdint>
#include <optional>
#include <string>

// An entry of the popularity ranking.
struct MagazinePopularModel {
    uint32_t sid = 0;  // issue id
    std::optional<std::string> period;  // the period label
    std::optional<std::string> imageCover;  // cover URL
    std::optional<std::string> date;  // publication date
    std::optional<std::string> name;  // magazine name
    std::optional<std::string> star;
    std::optional<std::string> tend;
    std::optional<std::string> downLoadUrl;  // package URL
    std::optional<std::string> downLoadNum;
};
