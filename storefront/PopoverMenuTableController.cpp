/*
 * Fills a fixed three-row menu and carries out the chosen row. Settings and scanning push a screen
 * on the application's main navigation controller, while About lays a view from an interface file
 * over that controller's view. Whatever the row did, the delegate is then asked to close the
 * popover.
 */
#include "storefront/PopoverMenuTableController.h"

#include "app/AppDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaInterfaceClasses.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "storefront/BarCodeScanViewController.h"
#include "storefront/SetViewController.h"

#include <cstdio>

namespace {

struct MenuRow {
    const char* text;
    const char* picture;
};

// Indexed by row, so the order must match the Row enum that selection switches on. Raising
// RowCount without adding an entry would leave null strings here; adding an entry alone does not
// compile.
constexpr MenuRow kRows[PopoverMenuTableController::RowCount] = {
    {"设置", "set.png"},
    {"条码扫描", "scanning.png"},
    {"关于", "about.png"},
};

constexpr const char* kAboutInterface = "AboutUsView";
// Small enough for the longest row, "条码扫描", beside its picture in the 118-point menu.
constexpr double kRowFontSize = 15;

}  // namespace

PopoverMenuTableController::PopoverMenuTableController()
    : TableViewController(platform::TableView::Style::Plain)
{
}

int PopoverMenuTableController::tableViewNumberOfRowsInSection(platform::TableView&, int) { return RowCount; }

std::optional<double> PopoverMenuTableController::tableViewHeightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&)
{
    return RowHeight;
}

std::shared_ptr<platform::TableViewCell> PopoverMenuTableController::tableViewCellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(CellIdentifier);
    // Font and style are set once per cell; text and picture are set on each use, as a reused cell
    // still has those of its former row.
    if (!cell) {
        cell = platform::View::create<platform::TableViewCell>(
            {}, platform::TableViewCell::Style::Value1, std::string(CellIdentifier));
        cell->textLabel()->setFont(platform::Font::boldSystemFont(kRowFontSize));
    }
    // Guards the array access below; such a row gets the cell without new content.
    if (indexPath.row < 0 || indexPath.row >= RowCount)
        return cell;
    const MenuRow& row = kRows[indexPath.row];
    cell->textLabel()->setText(row.text);
    cell->imageView()->setImage(platform::Image::named(row.picture));
    return cell;
}

void PopoverMenuTableController::tableViewDidSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    // Closing the popover releases it and this menu: both stay until the row's work is done.
    auto keepMenu = shared_from_this();
    // Held as a strong pointer before the row's work, so the delegate is still there to be called
    // afterwards.
    auto popover = popDelegate();
    switch (indexPath.row) {
    case SettingsRow:
        pushSettings();
        break;
    case BarCodeScanRow:
        pushBarCodeScan();
        break;
    case AboutRow:
        showAbout();
        break;
    default:
        break;
    }
    // Comes after the switch, so the menu also closes when nothing could be opened.
    if (popover)
        popover->dismissPopViewController();
}

void PopoverMenuTableController::pushSettings()
{
    if (auto navigation = AppDelegate::mainNavigation())
        navigation->pushViewController(
            platform::ViewController::create<SetViewController>("SetViewController"), true);
}

void PopoverMenuTableController::pushBarCodeScan()
{
    // The scanning screen's interface file names the camera reader view.
    platform::registerMediaInterfaceClasses();
    if (auto navigation = AppDelegate::mainNavigation())
        navigation->pushViewController(
            platform::ViewController::create<BarCodeScanViewController>("BarCodeScanViewController"), true);
}

void PopoverMenuTableController::showAbout()
{
    auto navigation = AppDelegate::mainNavigation();
    // Without a navigation controller or the interface file, About does nothing and reports
    // nothing; a file that loads badly is reported below.
    if (!navigation || !platform::InterfaceFile::pathFor(kAboutInterface))
        return;
    auto loaded = platform::InterfaceFile::load(kAboutInterface, this);
    auto about = loaded.first<platform::View>();
    if (!about) {
        std::string why = loaded ? "its first object is not a view" : loaded.error();
        std::fprintf(stderr, "the About overlay: %s\n", why.c_str());
        return;
    }
    // Over the bar and the current screen; the overlay removes itself when tapped.
    const auto& host = navigation->view();
    // The origin is 0, 0 because the overlay becomes a child of the host, whatever the host's own
    // position.
    about->setFrame({0, 0, host->frame().width(), host->frame().height()});
    host->addSubview(about);
}
