#pragma once

#include "platform/ui/TableViewCell.h"
#include "store/FavouriteSaveModel.h"

#include <memory>

namespace platform {
class Button;
class Label;
}  // namespace platform

// A row of the contents list: the article's title and a star that adds the
// article to the favourites or removes it. Loaded from the interface file
// "MagContentsViewCell" (its first object) and reused by "magCell".
//
// The star's tag tells what it shows: 1 not a favourite, 2 a favourite.
// A tap stores or deletes the favourite, says so in an alert and posts
// "refreshMyFavorite", on which the contents list and the favourites page
// read the store again.
class MagContentsViewCell : public platform::TableViewCell {
public:
    static constexpr const char* InterfaceName = "MagContentsViewCell";
    static constexpr const char* ReuseIdentifier = "magCell";
    static constexpr int StarTagNotFavourite = 1;
    static constexpr int StarTagFavourite = 2;
    static constexpr const char* StarPicture = "collectNormal.png";
    static constexpr const char* StarSelectedPicture = "collectSelect.png";
    static constexpr const char* AlertTitle = "提示";
    static constexpr const char* AlertButton = "知道了";
    static constexpr const char* AddedMessage = "收藏成功！";
    static constexpr const char* RemovedMessage = "取消收藏！";
    static constexpr const char* AddFailedMessage = "收藏失败！";
    static constexpr const char* RefreshNotification = "refreshMyFavorite";

    // Keeps the row's article and sets the star from the favourites store.
    void setSaveModel(std::shared_ptr<FavouriteSaveModel> model);
    const std::shared_ptr<FavouriteSaveModel>& saveModel() const { return saveModel_; }

    // The star's action.
    void collectionButton(platform::Button& sender);

    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& buttonStar() const { return buttonStar_; }

    void connectInterface(platform::InterfaceConnections& connections) override;

private:
    void showStar(bool favourite);

    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> buttonStar_;
    std::shared_ptr<FavouriteSaveModel> saveModel_;
};
