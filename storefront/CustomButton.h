#pragma once

#include "platform/ui/Button.h"
#include "store/MagezineSaveModel.h"

#include <memory>

class AppDownLoadRecordInterface;

// The download/read button of one issue, used on the issue detail page and
// in the rows of the issue lists and the ranking. Its picture and its one
// touch-up-inside action follow the download state of the model it is given:
//
//   state               picture (pressed)                         action
//   0 downloading       "download_status"                         downloadShowView: the download overlay
//   1 downloaded        "read_btn" ("read_btn_selected")          readBook: pushes the issue's page stack
//   2 paused            "download_continue"                       reDownloadClicked: resumes
//   3 failed            "download_again"                          reDownloadClicked: tries again
//   4 not on the shelf  "download_btn" ("download_btn_selected")  downloadClicked: the first download
//
// A state above 4 keeps the model and changes neither picture nor action.
// The button never rebuilds its model: a screen calls setButtonModel with a
// model made from the shelf store when it fills, and again on every download
// notification it observes ("downloadStart", "downloadFinished",
// "downloadFailed", "removeDownLoad", "stopDownLoad").
//
// Make it with View::create<CustomButton>(frame) or name it in an interface
// file ("class": "CustomButton"); the pictures are 72 x 28 points. A button
// without a model, or with a model of no issue (sid 0), does nothing.
class CustomButton : public platform::Button {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;

    // The pictures, by bundle name (all of type "png").
    static constexpr const char* DownloadingPicture = "download_status";
    static constexpr const char* ReadPicture = "read_btn";
    static constexpr const char* ReadPressedPicture = "read_btn_selected";
    static constexpr const char* ContinuePicture = "download_continue";
    static constexpr const char* AgainPicture = "download_again";
    static constexpr const char* DownloadPicture = "download_btn";
    static constexpr const char* DownloadPressedPicture = "download_btn_selected";
    // The interface file of the page stack that readBook pushes.
    static constexpr const char* PageStackInterface = "PicPageStackViewController";

    CustomButton();
    ~CustomButton() override;

    const Model& buttonModel() const { return buttonModel_; }
    // Keeps the model and sets picture and action by its state (see above).
    void setButtonModel(Model model);
    // The last issue-download record the button sent.
    const std::shared_ptr<AppDownLoadRecordInterface>& interface() const { return interface_; }
    void setInterface(std::shared_ptr<AppDownLoadRecordInterface> record);

    // The actions, one of which the button carries at a time.
    void downloadShowView();
    void readBook();
    void reDownloadClicked();
    // Puts the issue on the shelf and queues its download unless the shelf
    // already has it (the screen's model was older than the store); sends
    // the issue-download record in every case.
    void downloadClicked();

private:
    bool hasIssue() const;

    Model buttonModel_;
    std::shared_ptr<AppDownLoadRecordInterface> interface_;
};
