/*
 * Shows up to three stored issues in a bookshelf row, with download progress or an unread badge on
 * each, and handles opening and deleting them. cellForRow supplies a filled cell, and slotFilled
 * draws the state of one slot through the views that slot() gathers. activate and confirmDeletion
 * look the issue up in the store again before acting, because the slot may be out of date. A
 * confirmed deletion comes back through the alert's dismissal to deleteIssue, which clears the
 * store and the files and then notifies the other views.
 */
#include "storefront/BookShelfViewCell.h"

#include "app/AppDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "reader/PicPageStackViewController.h"
#include "store/DataRoot.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"

#include <cstdio>

namespace {

// Accepts null, so callers need not check whether an outlet was bound.
void setShown(platform::View* view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

}  // namespace

// The delete confirmation carries the issue it names, taken when it was
// shown (the slot may show another issue by the time it is answered), and
// keeps its cell alive while it is up.
class BookShelfViewCell::DeleteConfirmation : public platform::AlertView {
public:
    Model issue;
    // The alert's delegate is only a weak reference, so without this one a cell dropped by its
    // table would never hear the answer.
    std::shared_ptr<BookShelfViewCell> handler;
};

BookShelfViewCell::BookShelfViewCell() = default;
BookShelfViewCell::~BookShelfViewCell() = default;

void BookShelfViewCell::connectInterface(platform::InterfaceConnections& c)
{
    IssueRowCell::connectInterface(c);
    // The digit in each name is the slot number, 1 to 3, by which slot() groups the outlets again.
    c.outlet("bookViewCover1", bookViewCover1);
    c.outlet("bookViewCover2", bookViewCover2);
    c.outlet("bookViewCover3", bookViewCover3);
    c.outlet("percentLabel1", percentLabel1);
    c.outlet("percentLabel2", percentLabel2);
    c.outlet("percentLabel3", percentLabel3);
    c.outlet("slider1", slider1);
    c.outlet("slider2", slider2);
    c.outlet("slider3", slider3);
    c.outlet("readStateImg1", readStateImg1);
    c.outlet("readStateImg2", readStateImg2);
    c.outlet("readStateImg3", readStateImg3);
    c.outlet("readStateLabel1", readStateLabel1);
    c.outlet("readStateLabel2", readStateLabel2);
    c.outlet("readStateLabel3", readStateLabel3);
    c.action("view1TapAction", &BookShelfViewCell::view1TapAction);
    c.action("view2TapAction", &BookShelfViewCell::view2TapAction);
    c.action("view3TapAction", &BookShelfViewCell::view3TapAction);
    c.action("coverView1TapAction", &BookShelfViewCell::coverView1TapAction);
    c.action("coverView2TapAction", &BookShelfViewCell::coverView2TapAction);
    c.action("coverView3TapAction", &BookShelfViewCell::coverView3TapAction);
    c.action("view1LongTapAction", &BookShelfViewCell::view1LongTapAction);
    c.action("view2LongTapAction", &BookShelfViewCell::view2LongTapAction);
    c.action("view3LongTapAction", &BookShelfViewCell::view3LongTapAction);
    c.action("coverView1LongTapAction", &BookShelfViewCell::coverView1LongTapAction);
    c.action("coverView2LongTapAction", &BookShelfViewCell::coverView2LongTapAction);
    c.action("coverView3LongTapAction", &BookShelfViewCell::coverView3LongTapAction);
}

// Collects the views of one slot as borrowed pointers; the outlets keep the ownership, and an
// unbound outlet gives null. Any number other than 1 or 2 selects the third slot, so callers have
// to keep to 1 to 3.
BookShelfViewCell::Slot BookShelfViewCell::slot(int number)
{
    switch (number) {
    case 1:
        return {bookViewCover1.get(), percentLabel1.get(), slider1.get(), readStateImg1.get(), readStateLabel1.get()};
    case 2:
        return {bookViewCover2.get(), percentLabel2.get(), slider2.get(), readStateImg2.get(), readStateLabel2.get()};
    default:
        return {bookViewCover3.get(), percentLabel3.get(), slider3.get(), readStateImg3.get(), readStateLabel3.get()};
    }
}

std::shared_ptr<BookShelfViewCell> BookShelfViewCell::cellForRow(
    platform::TableView& table, const std::vector<Model>& issues, int row, platform::Responder* owner)
{
    platform::CellOrigin origin;
    auto cell = platform::dequeueOrLoadCell<BookShelfViewCell>(
        table, ReuseIdentifier, InterfaceName, owner, {0, 0, 320, RowHeight}, &origin);
    // The selection style stays with the cell, so it is set once when the cell is made; the
    // contents are filled in on every call.
    if (origin != platform::CellOrigin::Reused)
        cell->setSelectionStyle(SelectionStyle::None);
    cell->fillRow(issues, row);
    return cell;
}

std::string BookShelfViewCell::percentText(double downloadPercent)
{
    char text[32];
    // The value is a fraction and is rounded to whole percents: 0.456 gives "46%". From about
    // 0.995 it already reads "100%", although the issue may still be downloading or waiting to be
    // unpacked.
    std::snprintf(text, sizeof text, "%0.0f%%", downloadPercent * 100);
    return text;
}

std::string BookShelfViewCell::deleteMessage(const std::string& name) { return "您确定删除 " + name + " 吗？"; }

// Draws one of three states. An empty slot hides the cover and the badge; an unfinished issue
// shows the cover with its progress, so 0.5 gives "50%" and a half-filled bar; an unpacked issue
// drops the cover and shows the badge until readState is 1. Each path sets the cover and the badge
// explicitly, because a reused cell still has those of its former issue.
void BookShelfViewCell::slotFilled(int number, const Model& issue)
{
    Slot s = slot(number);
    if (!issue) {
        setShown(s.cover, false);
        setShown(s.badge, false);
        setShown(s.badgeText, false);
        return;
    }

    // Complete means unpacked: the progress reaches 1.0 as the last bytes
    // arrive, before the package is unpacked.
    bool complete = issue->downloadState == MagezineSaveModel::Downloaded;
    if (s.cover) {
        s.cover->setHidden(complete);
        // The cover takes touches only while the issue is unfinished.
        s.cover->setUserInteractionEnabled(!complete);
    }
    if (complete) {
        bool unread = issue->readState != 1;
        setShown(s.badge, unread);
        setShown(s.badgeText, unread);
    } else {
        setShown(s.badge, false);
        setShown(s.badgeText, false);
        if (s.percent)
            s.percent->setText(percentText(issue->downloadPercent));
        if (s.progress)
            s.progress->setProgress(issue->downloadPercent);
    }
}

// Opens the issue in a slot, or its download overlay when it is not unpacked yet. An empty slot,
// or an issue no longer in the store, does nothing.
void BookShelfViewCell::activate(int number)
{
    const Model& shown = issueInSlot(number);
    if (!shown)
        return;
    // The slot may be older than the store: what happens follows the row.
    auto row = MagezineDao().getTheMagezineWithSid(shown->sid);
    if (!row)
        return;
    if (row->downloadState != MagezineSaveModel::Downloaded) {
        // The overlay gets the row just read, not the slot's older copy.
        DownLoadInformView::presentWithModel(row, this);
        return;
    }
    MagezineDao().updateTheStateWithSid(row->sid, platform::currentClock().dateNow(), 1);
    auto delegate = AppDelegate::shared();
    auto navigation = delegate ? delegate->mainViewNavigation() : nullptr;
    if (!navigation)
        return;
    auto pages = platform::ViewController::create<PicPageStackViewController>(
        CustomButton::PageStackInterface, row->sid, row->name.value_or(""));
    navigation->pushViewController(pages, true);
}

void BookShelfViewCell::confirmDeletion(int number, int tag, platform::LongPressGestureRecognizer& recognizer)
{
    // A long press reports several states as it goes on; acting on the first alone keeps one press
    // from raising more than one alert.
    if (recognizer.state() != platform::GestureRecognizer::State::Began)
        return;
    const Model& issue = issueInSlot(number);
    if (!issue)
        return;
    // A download in progress is paused or cancelled from its overlay first.
    int stored = MagezineDao().HasTheBookDownloadWithSid(issue->sid);
    if (stored == int(MagezineSaveModel::Downloading) || stored == int(MagezineSaveModel::NotOnShelf))
        return;

    auto alert = View::create<DeleteConfirmation>();
    alert->setMessage(deleteMessage(issue->name.value_or("")));
    // Cancel is added first and its returned index marked as the cancel button. The dismissal
    // handler compares against DeleteConfirmIndex, so changing the order of the two buttons means
    // changing that constant too.
    alert->setCancelButtonIndex(alert->addButtonWithTitle(DeleteCancelTitle));
    alert->addButtonWithTitle(DeleteConfirmTitle);
    alert->setTag(tag);
    alert->setDelegate(weakAs<BookShelfViewCell>());
    alert->issue = issue;
    alert->handler = sharedAs<BookShelfViewCell>();
    alert->show();
}

void BookShelfViewCell::alertViewDidDismissWithButtonIndex(platform::AlertView& alertView, int buttonIndex)
{
    // Alerts of other kinds are ignored, as they carry no issue to delete.
    auto* confirmation = dynamic_cast<DeleteConfirmation*>(&alertView);
    if (!confirmation)
        return;
    // The alert holds the cell while it tells it: letting go of it here is safe.
    Model issue = std::move(confirmation->issue);
    confirmation->handler.reset();
    if (buttonIndex == DeleteConfirmIndex && issue)
        deleteIssue(*issue);
}

// Removes the issue from the shelf and the favourites, then its files, and posts the notifications
// last, so that views reloading on them no longer find it in the store.
void BookShelfViewCell::deleteIssue(const MagezineSaveModel& issue)
{
    unsigned sid = issue.sid;
    MagezineDao().deleteMagezineWithSid(sid);
    FavouriteDao().deleteMagezineWithMagid(sid);
    std::string folder = DataRoot::issueFolder(sid);
    platform::files::removeRecursively(folder);
    // The package and the partial download lie beside the folder under the same name: for a folder
    // ".../42" they are ".../42.zip" and ".../42.temp". This needs issueFolder to return a path
    // without a trailing slash.
    platform::files::removeRecursively(folder + ".zip");
    platform::files::removeRecursively(folder + ".temp");
    auto& center = platform::NotificationCenter::defaultCenter();
    // Observers are matched by the exact name, so this spelling has to stay the same wherever it
    // is used.
    center.post("updateBookShel");
    center.post("updateFavoriteView");
}
