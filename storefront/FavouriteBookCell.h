#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewCell.h"
#include "store/FavouriteSaveModel.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class LongPressGestureRecognizer;
}  // namespace platform

// A row of the favourites page (interface file "FavouriteBookCell"): the
// article's title over its issue's name. A long press asks whether to
// delete the favourite; "确定" deletes the favourite that was shown when
// the question came up, of that article in that issue, and posts
// "getBookFromDao2" so the page reloads.
class FavouriteBookCell : public platform::TableViewCell, public platform::AlertViewDelegate {
public:
    using Model = std::shared_ptr<FavouriteSaveModel>;
    static constexpr const char* InterfaceName = "FavouriteBookCell";
    static constexpr const char* ReuseIdentifier = "magCell";
    static constexpr const char* CancelTitle = "取消";
    static constexpr const char* ConfirmTitle = "确定";
    static constexpr int ConfirmIndex = 1;

    // "您确定删除 <title> 吗？"
    static std::string deleteMessage(const std::string& title);

    ~FavouriteBookCell() override;

    // Keeps the model and shows it; without one the labels hide.
    void setNm(Model model);
    const Model& nm() const { return nm_; }

    // The long press: asks when it begins.
    void btnAction(platform::LongPressGestureRecognizer& recognizer);
    // Asks at once (for a control of the interface file).
    void deketeFavourite(platform::Button& sender);
    void alertViewClickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;

    void connectInterface(platform::InterfaceConnections& connections) override;

    const std::shared_ptr<platform::Label>& titleLable() const { return titleLable_; }
    const std::shared_ptr<platform::Label>& intrLable() const { return intrLable_; }
    const std::shared_ptr<platform::ImageView>& mImageView() const { return mImageView_; }

private:
    class DeleteConfirmation;
    void confirmDeletion();

    Model nm_;
    std::shared_ptr<platform::Label> titleLable_;
    std::shared_ptr<platform::Label> intrLable_;
    std::shared_ptr<platform::ImageView> mImageView_;
    // Made with the first model: a reused cell keeps its one recogniser.
    std::shared_ptr<platform::LongPressGestureRecognizer> longPress_;
};
