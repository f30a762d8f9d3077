#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "service/MagazineDownloadPopularInterface.h"
#include "service/MagazinePopularModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The popularity ranking as a table that fetches its own data: made with
// View::create<MagazinePopularView>(frame), it asks the catalogue for the
// ranking once and lists it in the server's order, one MagazinePopularCell
// per entry. It follows the download notifications ("downloadStart",
// "downloadFinished", "downloadFailed", "removeDownLoad", "stopDownLoad")
// by reloading, so every row's button shows the stored download state.
// Touching a row opens the detail.
class MagazinePopularView : public platform::TableView,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public MagazineDownloadPopularInterfaceDelegate {
public:
    using Model = std::shared_ptr<MagazinePopularModel>;
    static constexpr const char* ChangeNotifications[] = {
        "downloadStart", "downloadFinished", "downloadFailed", "removeDownLoad", "stopDownLoad"};
    static constexpr const char* DetailInterface = "MagezineDetailViewController";

    ~MagazinePopularView() override;
    // Observes the notifications, starts the call and sets the table up.
    void initWithFrame(const platform::Rect& frame) override;

    void getMagazineDownloadPopularSuccessed(const std::vector<Model>& magazines) override;
    void getMagazineDownloadPopularFaild(const std::optional<std::string>& errorCode) override;
    // Reloads, so that each row rebuilds its button from the store.
    void changeBtn();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    const std::shared_ptr<MagazineDownloadPopularInterface>& magazineDownloadPopularRequest() const
    {
        return magazineDownloadPopularRequest_;
    }
    const std::vector<Model>& myArray() const { return myArray_; }

private:
    std::shared_ptr<MagazineDownloadPopularInterface> magazineDownloadPopularRequest_;
    std::vector<Model> myArray_;
    std::vector<platform::Subscription> observations_;
};
