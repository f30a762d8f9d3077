/*
 * Fills a table of three sections and acts on taps in it. The cell builder and the selection
 * handler both work from section and row numbers, so the row texts, the headers and the row
 * constants have to stay in step. The sound setting can be changed by a tap on its row or on the
 * checkbox, and both write it to the settings file. Clearing leaves the main thread for the file
 * work and comes back to it for the alert.
 */
#include "storefront/SetViewController.h"

#include "platform/core/Device.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "service/InterfaceCache.h"
#include "store/SettingsFiles.h"
#include "storefront/SetCell.h"
#include "storefront/SetFontView.h"
#include "storefront/SuggestionViewController.h"

namespace {

// The bar and the status bar above the screen's view.
constexpr double kBarsHeight = 64;

struct FixedRow {
    const char* title;
    const char* intro;
};
constexpr FixedRow kFeedbackRow{"意见反馈", "反馈意见"};
constexpr FixedRow kVersionRow{"版本", "版本号:V2.1.2"};
// Indexed by section number, so the order follows SettingsSection, FeedbackSection and
// VersionSection.
constexpr const char* kHeaders[SetViewController::SectionCount] = {"设置", "意见", "版本"};

}  // namespace

void SetViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("myTable", myTable_);
}

void SetViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // An entry's place in this list is its row number. Moving or inserting one means changing
    // FontRow, SoundRow and ClearCacheRow too, or a tap would run another row's action.
    arrayAll_ = {
        {"字体大小设置", "设置字体大小"},
        {"翻页声音", "翻页有无声音"},
        {"清除缓存", "清除缓存"},
    };
    setBackButtonNavigationBar(Title);
    if (myTable_) {
        // The table gets weak references, since the screen owns the table and strong ones would
        // keep both alive for good.
        myTable_->setDataSource(weakAs<platform::TableViewDataSource>());
        myTable_->setDelegate(weakAs<platform::TableViewDelegate>());
    }
}

// --- Rows -----------------------------------------------------------------------------

int SetViewController::tableViewNumberOfRowsInSection(platform::TableView&, int section)
{
    if (section == SettingsSection)
        return static_cast<int>(arrayAll_.size());
    // Groups as (feedback or version) ? 1 : 0, so a section number outside the three has no rows.
    return section == FeedbackSection || section == VersionSection ? 1 : 0;
}

std::optional<std::string> SetViewController::tableViewTitleForHeaderInSection(platform::TableView&, int section)
{
    // Guards the array access below: only 0, 1 and 2 have a header.
    if (section < 0 || section >= SectionCount)
        return std::nullopt;
    return kHeaders[section];
}

std::shared_ptr<platform::TableViewCell> SetViewController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    // A damaged file still gives a row, without its labels.
    auto cell = platform::dequeueOrLoadCell<SetCell>(
        tableView, CellIdentifier, SetCell::InterfaceName, nullptr, {0, 0, 320, RowHeight});
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);

    // Both start empty and stay so for an index path that matches no known row. The labels are set
    // either way, which clears the text a reused cell brought along.
    std::string title, intro;
    if (indexPath.section == SettingsSection && indexPath.row >= 0 && indexPath.row < int(arrayAll_.size())) {
        title = arrayAll_[indexPath.row].setClass;
        intro = arrayAll_[indexPath.row].intro;
    } else if (indexPath.section == FeedbackSection) {
        title = kFeedbackRow.title, intro = kFeedbackRow.intro;
    } else if (indexPath.section == VersionSection) {
        title = kVersionRow.title, intro = kVersionRow.intro;
    }
    if (cell->setClassLable())
        cell->setClassLable()->setText(title);
    if (cell->intrLable())
        cell->intrLable()->setText(intro);

    // Only the sound row has a checkbox; a reused cell loses the one it had.
    const bool sound = indexPath.section == SettingsSection && indexPath.row == SoundRow;
    cell->setSelectionStyle(sound ? platform::TableViewCell::SelectionStyle::None
                                  : platform::TableViewCell::SelectionStyle::Blue);
    if (const auto& checkbox = cell->checkbox()) {
        // Set for each row in both directions, because a cell that last served as the sound row
        // may come back as another one, and the other way round.
        checkbox->setHidden(!sound);
        if (sound) {
            // Only the pictures for the two states are chosen here. Which of them shows depends on
            // the button's selected state, which SetCell::setSelected takes from the settings
            // file.
            checkbox->setImage(platform::Image::named(CheckboxOffPicture), platform::ControlStateNormal);
            checkbox->setImage(platform::Image::named(CheckboxOnPicture), platform::ControlStateSelected);
            checkbox->addTarget(sharedAs<SetViewController>(), &SetViewController::checkboxClick,
                platform::ControlEventTouchUpInside);
        } else {
            checkbox->removeTarget(this, &SetViewController::checkboxClick, platform::ControlEventTouchUpInside);
        }
    }
    return cell;
}

void SetViewController::tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    if (indexPath.section == SettingsSection) {
        switch (indexPath.row) {
        case FontRow:
            openFontPanel();
            return;
        case SoundRow:
            switchSound(tableView, indexPath);
            return;
        case ClearCacheRow:
            startClearing();
            return;
        default:
            return;
        }
    }
    // The version row has no action, so a tap on it ends here without effect.
    if (indexPath.section == FeedbackSection && indexPath.row == 0)
        pushFeedback();
}

// --- Font size and sound ------------------------------------------------------------------

void SetViewController::openFontPanel()
{
    // No delegate: confirming only writes the file.
    auto panel = SetFontView::loadFromInterfaceFile(this);
    if (!panel)
        return;
    // Keeps the width from the interface file and fills the height below the bars: on a 480-point
    // screen that is 480 - 64 = 416 points.
    panel->setFrame({0, 0, panel->frame().width(), platform::Screen::main().height() - kBarsHeight});
    view()->addSubview(panel);
}

void SetViewController::switchSound(platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    const bool rememberedRow = lastIndexPath_ && lastIndexPath_->row == indexPath.row;
    if (SettingsFiles::pageTurnSound() || rememberedRow) {
        SettingsFiles::setPageTurnSound(false);
        lastIndexPath_.reset();
    } else {
        SettingsFiles::setPageTurnSound(true);
        lastIndexPath_ = indexPath;
    }
    // Deselecting makes the cell read the file again.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SetViewController::checkboxClick(platform::Button& sender)
{
    // Flipped first, so the value written is the state the button now shows: a selected checkbox
    // becomes unselected and false is stored.
    sender.setSelected(!sender.isSelected());
    SettingsFiles::setPageTurnSound(sender.isSelected());
}

// --- Clearing -------------------------------------------------------------------------

void SetViewController::clearCaches()
{
    // Only the folder directly in the caches directory: nothing below it is walked.
    const std::string own = platform::files::join(platform::Sandbox::cachesDirectory(), OwnCacheFolder);
    // The folder may not exist, for instance on a second clearing in a row; the cached replies are
    // cleared in either case.
    if (platform::files::exists(own))
        platform::files::removeRecursively(own);
    InterfaceCache::sharedCache()->clearCachedResponses();
}

void SetViewController::startClearing()
{
    auto self = sharedAs<SetViewController>();
    // The job owns a strong reference, so the screen outlives the work even if it is popped
    // meanwhile. The lambda is mutable so that its end can really move that reference to the main
    // queue; from a const capture the move would turn into a copy, and the worker could be the one
    // to drop the last reference.
    platform::globalQueue().async([self]() mutable {
        clearCaches();
        // Waits until the main loop has run the inner lambda, which is why that lambda may hold
        // self by reference and why self is not moved away before the alert call is done.
        platform::RunLoop::main().performAndWait([&self] { self->clearCacheSuccess(); });
        // Screens are let go on the main loop, where they live.
        platform::mainQueue().async([self = std::move(self)] {});
    });
}

void SetViewController::clearCacheSuccess()
{
    platform::AlertView::withTitle(ClearedTitle, ClearedMessage, {}, ClearedButton)->show();
}

// --- Feedback -------------------------------------------------------------------------

void SetViewController::pushFeedback()
{
    // Outside a navigation controller there is nothing to push onto, and the tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(platform::ViewController::create<SuggestionViewController>(FeedbackInterface), true);
}
