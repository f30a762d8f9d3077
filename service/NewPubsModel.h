#pragma once

#include "service/SubCategoryModel.h"
#include "store/MagezineSaveModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One date group of newly published issues.
struct NewPubsModel {
    std::shared_ptr<SubCategoryModel> model = std::make_shared<SubCategoryModel>();  // unused
    std::vector<std::shared_ptr<MagezineSaveModel>> arrayPub;
    std::optional<std::string> dateString;
};
