#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"
#include "storefront/SetModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// The settings screen: the font-size panel, the page-turn sound, clearing
// the cached catalogue replies, the feedback form and the version. Its
// layout is the interface file "SetViewController"; the "more" menu pushes
// it with ViewController::create<SetViewController>("SetViewController").
//
// Clearing runs on the global queue and holds the screen until its alert
// has shown. It goes through the response cache, under the cache's lock,
// which makes its folders again at once, so calls made afterwards are
// stored as before; the data folder (shelf, favourites, issues, both
// settings files) and the remote pictures' cache are not touched.
class SetViewController : public platform::ViewController,
                          public CustomNavigationItemBar,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
public:
    static constexpr const char* Title = "设置";
    static constexpr const char* CellIdentifier = "cellIdentifier";
    static constexpr double RowHeight = 63;
    static constexpr double HeaderHeight = 30;
    static constexpr int SectionCount = 3;
    // Section 0: font size, page-turn sound, clearing; section 1: feedback; section 2: the version.
    static constexpr int SettingsSection = 0, FeedbackSection = 1, VersionSection = 2;
    static constexpr int FontRow = 0, SoundRow = 1, ClearCacheRow = 2;
    static constexpr const char* CheckboxOffPicture = "checkbox_off_btn.png";
    static constexpr const char* CheckboxOnPicture = "checkbox_on_btn.png";
    static constexpr const char* FeedbackInterface = "SuggestionViewController";
    // The caches-directory folder that clearing removes besides the response cache.
    static constexpr const char* OwnCacheFolder = "PeloraReader";
    static constexpr const char* ClearedTitle = "提示";
    static constexpr const char* ClearedMessage = "清理完毕";
    static constexpr const char* ClearedButton = "知道了";

    void viewDidLoad() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    int numberOfSectionsInTableView(platform::TableView&) override { return SectionCount; }
    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override
    {
        return RowHeight;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::TableView&, int section) override;
    // Lower than the platform's titled headers, so that all five rows fit the screen.
    std::optional<double> tableViewHeightForHeaderInSection(platform::TableView&, int) override
    {
        return HeaderHeight;
    }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // The sound row's checkbox: flips and writes the sound setting.
    void checkboxClick(platform::Button& sender);
    // The alert that ends a clearing.
    void clearCacheSuccess();
    // What a clearing removes: every stored catalogue reply (through the
    // response cache) and the caches-directory folder "PeloraReader".
    static void clearCaches();

    const std::shared_ptr<platform::TableView>& myTable() const { return myTable_; }
    const std::vector<SetModel>& arrayAll() const { return arrayAll_; }
    // The sound row, when the last tap on that row turned the sound on.
    const std::optional<platform::IndexPath>& lastIndexPath() const { return lastIndexPath_; }

private:
    void openFontPanel();
    void switchSound(platform::TableView& tableView, const platform::IndexPath& indexPath);
    void startClearing();
    void pushFeedback();

    std::shared_ptr<platform::TableView> myTable_;
    std::vector<SetModel> arrayAll_;
    std::optional<platform::IndexPath> lastIndexPath_;
};
