#pragma once

#include "platform/ui/AlertView.h"
#include "storefront/IssueRowCell.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
class LongPressGestureRecognizer;
class ProgressView;
class TableView;
class TapGestureRecognizer;
}  // namespace platform

// A bookshelf row of three issues, used by the bookshelf and by the reader's
// end-of-issue page. Load it from the interface file "BookShelfViewCell"
// (its first object; reuse identifier "cell", 129 points high) and fill
// its slots 1, 2, 3 from left to right with setNm1, setNm2, setNm3 (a model
// read from the shelf store, or none for an empty slot). Every fill sets
// all that the slot shows, so cells may be reused for any row.
//
// A slot shows the issue's cover and name; until the issue is downloaded
// (state 1) an overlay over the whole slot shows its progress and takes the
// slot's touches; a downloaded issue not yet opened from the shelf shows the
// unread badge. A tap on a downloaded issue marks it read and pushes its
// page stack; a tap on the overlay opens the download overlay with the row
// read again; a long press on an issue that is not downloading offers to
// delete it with its files and favourites, after which "updateBookShel" and
// "updateFavoriteView" are posted.
class BookShelfViewCell : public IssueRowCell, public platform::AlertViewDelegate {
public:
    static constexpr const char* InterfaceName = "BookShelfViewCell";
    static constexpr const char* ReuseIdentifier = "cell";
    static constexpr double RowHeight = 129;
    // The delete confirmation: "您确定删除 <name> 吗？", "取消" and "确定".
    static constexpr const char* DeleteCancelTitle = "取消";
    static constexpr const char* DeleteConfirmTitle = "确定";
    static constexpr int DeleteConfirmIndex = 1;

    BookShelfViewCell();
    ~BookShelfViewCell() override;

    // --- Filling ------------------------------------------------------------
    // A row's cell for a table of shelf rows: reused ("cell") or loaded
    // from the interface file (owner: `owner`) with no selection style,
    // then filled with fillRow.
    static std::shared_ptr<BookShelfViewCell> cellForRow(
        platform::TableView& table, const std::vector<Model>& issues, int row, platform::Responder* owner);

    // "%0.0f%%" of the progress times 100: 0.35 shows "35%".
    static std::string percentText(double downloadPercent);
    static std::string deleteMessage(const std::string& name);
    // Deletes the issue from the shelf: its rows, its favourites, its
    // folder, package and partial file; then posts "updateBookShel" and
    // "updateFavoriteView".
    static void deleteIssue(const MagezineSaveModel& issue);

    // --- The recognisers' actions (wired once, by the interface file) --------
    void view1TapAction(platform::TapGestureRecognizer&) { activate(1); }
    void view2TapAction(platform::TapGestureRecognizer&) { activate(2); }
    void view3TapAction(platform::TapGestureRecognizer&) { activate(3); }
    void coverView1TapAction(platform::TapGestureRecognizer&) { activate(1); }
    void coverView2TapAction(platform::TapGestureRecognizer&) { activate(2); }
    void coverView3TapAction(platform::TapGestureRecognizer&) { activate(3); }
    void view1LongTapAction(platform::LongPressGestureRecognizer& r) { confirmDeletion(1, 1, r); }
    void view2LongTapAction(platform::LongPressGestureRecognizer& r) { confirmDeletion(2, 3, r); }
    void view3LongTapAction(platform::LongPressGestureRecognizer& r) { confirmDeletion(3, 5, r); }
    void coverView1LongTapAction(platform::LongPressGestureRecognizer& r) { confirmDeletion(1, 2, r); }
    void coverView2LongTapAction(platform::LongPressGestureRecognizer& r) { confirmDeletion(2, 4, r); }
    void coverView3LongTapAction(platform::LongPressGestureRecognizer& r) { confirmDeletion(3, 6, r); }

    // The delete confirmation's answer: deletes the issue the alert named
    // when "确定" (index 1) was chosen.
    void alertViewDidDismissWithButtonIndex(platform::AlertView& alertView, int buttonIndex) override;

    void setSelected(bool selected, bool animated) override { TableViewCell::setSelected(selected, animated); }
    void connectInterface(platform::InterfaceConnections& connections) override;

    // --- The outlets, by slot, besides the cover, the name and the slot's view --
    std::shared_ptr<platform::View> bookViewCover1, bookViewCover2, bookViewCover3;
    std::shared_ptr<platform::Label> percentLabel1, percentLabel2, percentLabel3;
    std::shared_ptr<platform::ProgressView> slider1, slider2, slider3;
    std::shared_ptr<platform::ImageView> readStateImg1, readStateImg2, readStateImg3;
    std::shared_ptr<platform::Label> readStateLabel1, readStateLabel2, readStateLabel3;

protected:
    // The overlay, its progress and the unread badge.
    void slotFilled(int slot, const Model& issue) override;

private:
    struct Slot {
        platform::View* cover;
        platform::Label* percent;
        platform::ProgressView* progress;
        platform::ImageView* badge;
        platform::Label* badgeText;
    };
    class DeleteConfirmation;

    Slot slot(int number);
    // A tap on a slot or its overlay: opens the issue when its row says it
    // is downloaded, else shows the download overlay with the row.
    void activate(int slot);
    void confirmDeletion(int slot, int tag, platform::LongPressGestureRecognizer& recognizer);
};
