#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "service/MagazineDetailInterface.h"
#include "service/MagezineDetailModel.h"
#include "store/MagezineSaveModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class RemoteImageView;
class ScrollView;
class TapGestureRecognizer;
}  // namespace platform

class CustomButton;

// An issue's detail, fetched by its id: the magazine's name and the issue's
// period, its cover and detail pictures, an introduction that a tap on its
// band of the screen folds and unfolds, the title's other issues as a grid
// of buttons that folds to its first row, and the download/read button,
// whose model is rebuilt from the shelf on every download notification.
// A button of the grid opens that detail on top. The layout is the
// interface file "MagezineDetailViewController".
// Made with ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", magId).
class MagezineDetailViewController : public platform::ViewController,
                                     public CustomNavigationItemBar,
                                     public MagazineDetailInterfaceDelegate,
                                     public platform::GestureRecognizerDelegate {
public:
    static constexpr const char* InterfaceName = "MagezineDetailViewController";
    static constexpr const char* Title = "杂志";
    static constexpr const char* DownloadNotifications[] = {
        "downloadStart", "downloadFinished", "downloadFailed", "removeDownLoad", "stopDownLoad"};

    // The grid of the title's other issues.
    static constexpr double kSeriesButtonWidth = 70;
    static constexpr double kSeriesButtonHeight = 20;
    static constexpr double kSeriesPitchX = 74;
    static constexpr double kSeriesPitchY = 24;
    static constexpr int kSeriesColumns = 4;
    static constexpr double kFoldedSeriesHeight = 20;
    // The series mark lies this far below the top of a folded grid.
    static constexpr double kSeriesMarkBelowFoldedGroup = 24;
    static constexpr double kSeriesFontSize = 12;
    static constexpr double kSeriesSmallestFontSize = 9;
    static constexpr double kSeriesTitleInset = 3;
    static constexpr const char* kSeriesButtonPicture = "series_btn_bg";
    static constexpr const char* kSeriesFoldedMark = "expansion_down.png";
    static constexpr const char* kSeriesUnfoldedMark = "expansion_abive.png";
    // Room under the series mark at the end of the page.
    static constexpr double kContentBottomMargin = 20;
    static constexpr double kSeriesFoldDuration = 0.3;

    // Where on the screen's view a tap folds the introduction (both ends in).
    struct Band {
        double top, bottom;
    };
    static constexpr Band kShortScreenBand{233, 303};
    static constexpr Band kTallScreenBand{270, 350};
    // The screen height up to which the short band holds.
    static constexpr double kShortScreenHeight = 480;
    // On a taller screen the detail picture grows by the distance between
    // the bands and everything under its top moves down with it, so that the
    // introduction lies in the tall band.
    static constexpr double kTallScreenShift = kTallScreenBand.top - kShortScreenBand.top;

    // One of the title's other issues, as the detail lists it.
    struct SeriesEntry {
        uint32_t id = 0;
        std::string period;
    };

    explicit MagezineDetailViewController(uint32_t magId);
    // Clears the detail call's delegate; the notifications end with the screen.
    ~MagezineDetailViewController() override;

    uint32_t magId() const { return magId_; }

    void connectInterface(platform::InterfaceConnections& connections) override;
    void viewDidLoad() override;

    // The detail call's answers.
    void getMagazineDetailSuccessed(const std::shared_ptr<MagezineDetailModel>& detail) override;
    void getMagazineDetailFailed(const std::optional<std::string>& errorCode) override;

    // Fills the screen from the detail.
    void initView();
    // Builds the button's model from the detail and the shelf; also what
    // every download notification runs.
    void initMageZineMode();

    // The introduction's band and fold.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, const platform::Touch& touch) override;
    void viewTapped(platform::TapGestureRecognizer& recognizer);
    // Folds or unfolds the grid of other issues.
    void seriesExpensiveBtnAction(platform::Button& sender);
    // Opens the issue of a grid button (the recogniser's view).
    void seriesTapAction(platform::TapGestureRecognizer& recognizer);

    // The band that holds on this screen.
    static Band introductionBand();
    // The title's other issues, read from the detail's "series" (none when it is not a list).
    static std::vector<SeriesEntry> seriesEntries(const nlohmann::json& series);
    // The rows a grid of `count` buttons takes.
    static int seriesRows(size_t count);

    const std::shared_ptr<MagezineDetailModel>& magezineDeatilModel() const { return magezineDeatilModel_; }
    const std::shared_ptr<MagezineSaveModel>& magSaveModel() const { return magSaveModel_; }
    const std::shared_ptr<MagazineDetailInterface>& mMagazineDetailInterface() const { return mMagazineDetailInterface_; }
    const std::shared_ptr<platform::TapGestureRecognizer>& tapGr() const { return tapGr_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
    const std::shared_ptr<platform::RemoteImageView>& viewCoverImageView() const { return viewCoverImageView_; }
    const std::shared_ptr<platform::RemoteImageView>& viewDetailImageView() const { return viewDetailImageView_; }
    const std::shared_ptr<platform::Label>& magezineIntro() const { return magezineIntro_; }
    const std::shared_ptr<platform::Button>& introExpensiveBtn() const { return introExpensiveBtn_; }
    const std::shared_ptr<platform::View>& seriesViewGroup() const { return seriesViewGroup_; }
    const std::shared_ptr<platform::Button>& seriesExpensiveBtn() const { return seriesExpensiveBtn_; }
    // The caption over the grid, shown with it.
    const std::shared_ptr<platform::Label>& seriesTitleLabel() const { return seriesTitleLabel_; }
    const std::shared_ptr<platform::ScrollView>& myScrollView() const { return myScrollView_; }
    const std::shared_ptr<CustomButton>& downReadButton() const { return downReadButton_; }
    // The grid's buttons, in series order.
    const std::vector<std::shared_ptr<platform::Button>>& seriesButtons() const { return seriesButtons_; }

private:
    // The taller screen's layout: the detail picture grows and what lies
    // under its top moves down.
    void fitTallScreen();
    void buildSeriesButtons();

    uint32_t magId_{};
    std::shared_ptr<MagezineDetailModel> magezineDeatilModel_;
    std::shared_ptr<MagezineSaveModel> magSaveModel_;
    std::shared_ptr<MagazineDetailInterface> mMagazineDetailInterface_;
    std::shared_ptr<platform::TapGestureRecognizer> tapGr_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Label> dateLabel_;
    std::shared_ptr<platform::RemoteImageView> viewCoverImageView_;
    std::shared_ptr<platform::RemoteImageView> viewDetailImageView_;
    std::shared_ptr<platform::Label> magezineIntro_;
    std::shared_ptr<platform::Button> introExpensiveBtn_;
    std::shared_ptr<platform::View> seriesViewGroup_;
    std::shared_ptr<platform::Button> seriesExpensiveBtn_;
    std::shared_ptr<platform::Label> seriesTitleLabel_;
    std::shared_ptr<platform::ScrollView> myScrollView_;
    std::shared_ptr<CustomButton> downReadButton_;

    std::vector<SeriesEntry> series_;
    std::vector<std::shared_ptr<platform::Button>> seriesButtons_;
    // Where the file put the series mark (after fitting the screen).
    std::optional<double> seriesMarkY_;
    std::vector<platform::Subscription> observations_;
};
