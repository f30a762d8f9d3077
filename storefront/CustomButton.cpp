/*
 * Turns an issue's download state into a picture pair and a touch action, then carries that action
 * out. setButtonModel looks the state up in a table and wires the matching handler, so a tap runs
 * what the last model with a listed state chose. Each handler first checks that the current model
 * names an issue, then hands over to the download overlay, the page stack, the download service or
 * the shelf store. The handlers that queue a download hold their own reference to the model, since
 * the button's may be swapped during the call.
 */
#include "storefront/CustomButton.h"

#include "app/AppDelegate.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "reader/PicPageStackViewController.h"
#include "service/AppDownLoadRecordInterface.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "storefront/DownLoadInformView.h"

#include <iterator>

using platform::ControlEventTouchUpInside;
using platform::ControlStateHighlighted;
using platform::ControlStateNormal;

namespace {

// A picture file of the bundle, read afresh (not through the name cache).
std::shared_ptr<const platform::Image> bundlePicture(const char* name)
{
    // Looks without a pressed picture pass null here, and the null result leaves that control
    // state without an image.
    if (!name)
        return nullptr;
    auto path = platform::Bundle::main().pathForResource(name, "png");
    return path ? platform::Image::fromFile(*path) : nullptr;
}

std::shared_ptr<DownloadService> downloadService()
{
    auto delegate = AppDelegate::shared();
    return delegate ? delegate->mDownloadService() : nullptr;
}

}  // namespace

CustomButton::CustomButton()
    : Button(Type::Custom)
{
}

CustomButton::~CustomButton() = default;

void CustomButton::setInterface(std::shared_ptr<AppDownLoadRecordInterface> record) { interface_ = std::move(record); }

bool CustomButton::hasIssue() const { return buttonModel_ && buttonModel_->sid != 0; }

void CustomButton::setButtonModel(Model model)
{
    buttonModel_ = std::move(model);
    // A null model is stored as well, while the former picture and action stay; a tap then stops
    // at hasIssue.
    if (!buttonModel_)
        return;

    struct Look {
        const char* normal;
        const char* pressed;
        void (CustomButton::*action)();
    };
    // Indexed by downloadState, so the order of the rows is the mapping: state 2 picks
    // ContinuePicture with reDownloadClicked. A new state needs its row at the matching position.
    static const Look looks[] = {
        {DownloadingPicture, nullptr, &CustomButton::downloadShowView},
        {ReadPicture, ReadPressedPicture, &CustomButton::readBook},
        {ContinuePicture, nullptr, &CustomButton::reDownloadClicked},
        {AgainPicture, nullptr, &CustomButton::reDownloadClicked},
        {DownloadPicture, DownloadPressedPicture, &CustomButton::downloadClicked},
    };
    uint32_t state = buttonModel_->downloadState;
    // The value is unsigned, so this one comparison also catches a negative state, which would
    // have wrapped to a large number.
    if (state >= std::size(looks))
        return;
    const Look& look = looks[state];

    // A picture left from an earlier state would show when pressed.
    for (unsigned s : {platform::ControlStateNormal, platform::ControlStateHighlighted, platform::ControlStateSelected,
             platform::ControlStateDisabled})
        setImage(nullptr, s);
    setImage(bundlePicture(look.normal), ControlStateNormal);
    setImage(bundlePicture(look.pressed), ControlStateHighlighted);

    // The former state's action goes first, so a button moving from state 4 to 0 carries
    // downloadShowView alone and not downloadClicked as well.
    removeTarget(this, ControlEventTouchUpInside);
    addTarget(sharedAs<CustomButton>(), look.action, ControlEventTouchUpInside);
}

void CustomButton::downloadShowView()
{
    if (!hasIssue())
        return;
    // The overlay acts on the button's own model, as the screen last built it.
    DownLoadInformView::presentWithModel(buttonModel_, this);
}

void CustomButton::readBook()
{
    if (!hasIssue())
        return;
    auto navigation = AppDelegate::mainNavigation();
    if (!navigation)
        return;
    auto pages = platform::ViewController::create<PicPageStackViewController>(
        PageStackInterface, buttonModel_->sid, buttonModel_->name.value_or(""));
    navigation->pushViewController(pages, true);
}

void CustomButton::reDownloadClicked()
{
    if (!hasIssue())
        return;
    // The service's "downloadStart" may make the screen give the button a new model.
    auto keep = buttonModel_;
    if (auto service = downloadService())
        service->addDownloadTask(keep);
}

void CustomButton::downloadClicked()
{
    // A screen that has not had its issue's data yet has nothing to download.
    if (!hasIssue() || buttonModel_->fileUrl.value_or("").empty())
        return;
    auto keep = buttonModel_;  // the screen may replace the model meanwhile
    bool onShelf = MagezineDao().getTheMagezineWithSid(keep->sid) != nullptr;
    if (!onShelf) {
        MagezineDao().addMagezineWithMagezinSaveModel(keep);
        if (auto service = downloadService())
            service->addDownloadTask(keep);
    }

    auto record = std::make_shared<AppDownLoadRecordInterface>();
    // The button's reference keeps the record alive after this method returns, until a later one
    // replaces it.
    setInterface(record);
    record->commitAppDownLoadRecordWithAppid(keep->sid);
}
