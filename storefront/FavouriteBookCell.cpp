/*
 * Shows one favourite in a table row and deletes it after a confirmed question. A long press or
 * the interface file's button leads to confirmDeletion, which puts the favourite into the alert
 * itself; the answer comes back through alertViewClickedButtonAtIndex, which reads it from the
 * alert and not from nm_. The row does not remove itself: it deletes from the store and posts a
 * notification.
 */
#include "storefront/FavouriteBookCell.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "store/FavouriteDao.h"

// The question carries the favourite it names, taken when it was shown (the
// cell may show another favourite by the time it is answered), and keeps its
// cell alive while it is up.
class FavouriteBookCell::DeleteConfirmation : public platform::AlertView {
public:
    Model favourite;
    std::shared_ptr<FavouriteBookCell> handler;
};

FavouriteBookCell::~FavouriteBookCell() = default;

std::string FavouriteBookCell::deleteMessage(const std::string& title) { return "您确定删除 " + title + " 吗？"; }

void FavouriteBookCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("titleLable", titleLable_);
    c.outlet("intrLable", intrLable_);
    c.outlet("mImageView", mImageView_);
    c.action("deketeFavourite", &FavouriteBookCell::deketeFavourite);
}

void FavouriteBookCell::setNm(Model model)
{
    nm_ = std::move(model);
    const bool shown = nm_ != nullptr;
    if (titleLable_) {
        titleLable_->setHidden(!shown);
        titleLable_->setText(shown ? nm_->title.value_or("") : std::string());
    }
    if (intrLable_) {
        intrLable_->setHidden(!shown);
        intrLable_->setText(shown ? nm_->subhead.value_or("") : std::string());
    }
    // Created here and not in the constructor, because sharedAs needs a shared_ptr to own the cell
    // already.
    if (shown && !longPress_) {
        longPress_ = std::make_shared<platform::LongPressGestureRecognizer>();
        longPress_->addTarget(sharedAs<FavouriteBookCell>(), &FavouriteBookCell::btnAction);
        addGestureRecognizer(longPress_);
    }
}

void FavouriteBookCell::btnAction(platform::LongPressGestureRecognizer& recognizer)
{
    // One press passes through several states; asking only at Began gives one question per press.
    if (recognizer.state() == platform::GestureRecognizer::State::Began)
        confirmDeletion();
}

void FavouriteBookCell::deketeFavourite(platform::Button&) { confirmDeletion(); }

void FavouriteBookCell::confirmDeletion()
{
    if (!nm_)
        return;
    auto alert = View::create<DeleteConfirmation>();
    alert->setMessage(deleteMessage(titleLable_ ? titleLable_->text() : nm_->title.value_or("")));
    // The order of adding sets the indexes: cancel becomes 0 and confirm 1, which must stay equal
    // to ConfirmIndex.
    alert->setCancelButtonIndex(alert->addButtonWithTitle(CancelTitle));
    alert->addButtonWithTitle(ConfirmTitle);
    alert->setDelegate(weakAs<platform::AlertViewDelegate>());
    alert->favourite = nm_;
    // The delegate link is weak, so this strong one is what keeps the cell there to receive the
    // answer.
    alert->handler = sharedAs<FavouriteBookCell>();
    alert->show();
}

void FavouriteBookCell::alertViewClickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex)
{
    auto* confirmation = dynamic_cast<DeleteConfirmation*>(&alertView);
    if (!confirmation)
        return;
    // The alert holds this cell while it tells it: take both out first.
    auto keep = std::move(confirmation->handler);
    Model favourite = std::move(confirmation->favourite);
    // Cancelling also ends here, after the alert has let go of the cell and the favourite.
    if (buttonIndex != ConfirmIndex || !favourite)
        return;
    FavouriteDao().deleteMagezineWithAid(favourite->aid, favourite->magid);
    // Posted after the deletion, so that an observer reading the store no longer finds the
    // favourite.
    platform::NotificationCenter::defaultCenter().post("getBookFromDao2");
}
