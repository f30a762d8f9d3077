#pragma once

#include "platform/ui/View.h"
#include "store/MagezineSaveModel.h"

#include <memory>

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace platform

// The download overlay of one issue that is downloading or paused, laid
// over the whole navigation controller's view: a status text, a pause or
// continue button, a cancel-download button and a close control. Each of
// its actions, and a tap on the dimmed area around it, removes it. Its
// layout is the interface file "DownLoadInformView" (its first object).
class DownLoadInformView : public platform::View {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;

    static constexpr const char* InterfaceName = "DownLoadInformView";
    static constexpr const char* DownloadingText = "正在下载中，请稍后....";
    static constexpr const char* PausedText = "已经暂停下载";
    // The background picture, stretched about its 15-point caps.
    static constexpr const char* FramePicture = "frame";
    static constexpr int FrameCap = 15;
    static constexpr const char* PausePicture = "download_pause.png";
    static constexpr const char* ContinuePicture = "download_continue.png";

    // Loads the overlay (`owner` is the file's owner), gives it the frame of
    // the application's navigation controller's view, hands it `model` and
    // lays it on top of that view. None when there is no model, no
    // navigation controller or no loadable file.
    static std::shared_ptr<DownLoadInformView> presentWithModel(const Model& model, platform::Responder* owner);

    const Model& nm1() const { return nm1_; }
    // Keeps the model and sets the text, the state button's picture and
    // action (continue for a paused issue, pause otherwise) and the cancel
    // button's action.
    void setNm1(Model model);

    // Each tells the download service and closes the overlay; without a
    // service they only close it.
    void pauseAction();
    void continueAction();
    void canceDownloadAction();
    // Close only.
    void cancleAction(platform::Control& sender);
    void viewTapped(platform::TapGestureRecognizer& recognizer);

    const std::shared_ptr<platform::Button>& downStateBtn() const { return downStateBtn_; }
    const std::shared_ptr<platform::Label>& mLable() const { return mLable_; }
    const std::shared_ptr<platform::View>& mview() const { return mview_; }
    const std::shared_ptr<platform::ImageView>& mImageView() const { return mImageView_; }
    const std::shared_ptr<platform::Button>& canceLoadBtn() const { return canceLoadBtn_; }

    void connectInterface(platform::InterfaceConnections& connections) override;
    void awakeFromNib() override;

private:
    // Runs `serviceCall` on the download service when there is one, then closes.
    template <class Call>
    void actAndClose(Call serviceCall);

    std::shared_ptr<platform::Button> downStateBtn_;
    std::shared_ptr<platform::Label> mLable_;
    Model nm1_;
    std::shared_ptr<platform::View> mview_;
    std::shared_ptr<platform::ImageView> mImageView_;
    std::shared_ptr<platform::Button> canceLoadBtn_;
};
