#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An issue with its title's data; `historyArray` holds the title's other
// issues when the reply lists any.
struct MagezineDetailModel {
    uint32_t sid = 0;  // issue id
    std::optional<std::string> period;  // the period label
    nlohmann::json series;  // the title's other issues, as received (null when missing)
    std::optional<std::string> downLoadNum;
    std::optional<std::vector<std::shared_ptr<MagezineDetailModel>>> historyArray;
    std::optional<std::string> name;  // magazine name
    std::optional<std::string> imageDetail;  // detail picture URL
    std::optional<std::string> starDetail;
    std::optional<std::string> star;
    std::optional<std::string> intro;
    std::optional<std::string> downLoadUrl;  // package URL
    std::optional<std::string> imageCover;  // cover URL
};
