#pragma once

#include "store/MagezineSaveModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CustomButton;

// The model a screen hands to an issue's download/read button, built from
// catalogue data and the shelf store each time the screen fills or hears a
// download notification.
struct IssueDownloadModel {
    struct Issue {
        uint32_t sid = 0;
        std::optional<std::string> name;
        std::optional<std::string> fileUrl;
        std::optional<std::string> logoPath;
    };
    // The issue with its download state, read from the store under
    // `stateSid`. None until the catalogue has named a real issue (an id
    // above 0) with a package to download: a button has nothing to offer
    // before that.
    static std::shared_ptr<MagezineSaveModel> make(const Issue& issue, uint32_t stateSid);
    // Gives the button the model, or hides it while there is none.
    static void show(CustomButton& button, std::shared_ptr<MagezineSaveModel> model);
};
