#pragma once

#include <nlohmann/json.hpp>

// The three blocks of a category's recommendations, kept as received (null
// when missing); the category page reads their keys.
struct McategoryRecommendsModel {
    nlohmann::json middleArray;
    nlohmann::json topArray;
    nlohmann::json bottomDic;
};
