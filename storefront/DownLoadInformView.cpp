/*
 * Puts an overlay about one download on top of the navigation controller's view and turns its
 * buttons into calls on the download service. presentWithModel loads it from the interface file,
 * sizes it, binds the model and only then adds it to the screen. awakeFromNib works on the outlets
 * that connectInterface has filled. setNm1 decides which action the state button carries; the
 * three service actions share actAndClose, while the closing control and the background tap just
 * remove the overlay.
 */
#include "storefront/DownLoadInformView.h"

#include "app/AppDelegate.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "store/DownloadService.h"

using platform::ControlEventTouchUpInside;

std::shared_ptr<DownLoadInformView> DownLoadInformView::presentWithModel(const Model& model, platform::Responder* owner)
{
    auto delegate = AppDelegate::shared();
    auto navigation = delegate ? delegate->mainViewNavigation() : nullptr;
    // Checked before loading, so that no interface file is read when there is nothing to show or
    // nowhere to show it.
    if (!model || !navigation)
        return nullptr;
    auto overlay = platform::InterfaceFile::loadFirst<DownLoadInformView>(
        InterfaceName, owner, "interface file \"DownLoadInformView\": no overlay first");
    if (!overlay)
        return nullptr;
    const auto& screen = navigation->view();
    // The frame is in the parent's own coordinates, so it starts at 0, 0 whatever the parent's
    // origin: bounds of 320 by 460 give {0, 0, 320, 460}.
    overlay->setFrame({0, 0, screen->bounds().width(), screen->bounds().height()});
    overlay->setNm1(model);
    screen->addSubview(overlay);
    return overlay;
}

void DownLoadInformView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("downStateBtn", downStateBtn_);
    c.outlet("mLable", mLable_);
    c.outlet("mview", mview_);
    c.outlet("mImageView", mImageView_);
    c.outlet("canceLoadBtn", canceLoadBtn_);
    c.action("pauseAction", &DownLoadInformView::pauseAction);
    c.action("continueAction", &DownLoadInformView::continueAction);
    c.action("canceDownloadAction", &DownLoadInformView::canceDownloadAction);
    c.action("cancleAction", &DownLoadInformView::cancleAction);
    c.action("viewTapped", &DownLoadInformView::viewTapped);
}

void DownLoadInformView::awakeFromNib()
{
    View::awakeFromNib();
    if (mImageView_) {
        auto path = platform::Bundle::main().pathForResource(FramePicture, "png");
        auto picture = path ? platform::Image::fromFile(*path) : nullptr;
        // Without the picture the image view is explicitly given none.
        mImageView_->setImage(picture ? picture->stretchable(FrameCap, FrameCap) : nullptr);
    }
    if (mview_) {
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        // A recognised tap would otherwise cancel the touch that a control inside mview_ is
        // tracking, and that control's own action could be lost.
        tap->setCancelsTouchesInView(false);
        tap->addTarget(sharedAs<DownLoadInformView>(), &DownLoadInformView::viewTapped);
        mview_->addGestureRecognizer(tap);
    }
}

void DownLoadInformView::setNm1(Model model)
{
    nm1_ = std::move(model);
    auto self = sharedAs<DownLoadInformView>();
    // Any state but Paused, and a null model too, is shown as downloading.
    bool paused = nm1_ && nm1_->downloadState == MagezineSaveModel::Paused;
    if (mLable_)
        mLable_->setText(paused ? PausedText : DownloadingText);
    if (downStateBtn_) {
        // Targets add up, so the old one goes first. Otherwise a model changing from paused to
        // downloading would leave both continueAction and pauseAction on one touch.
        downStateBtn_->removeTarget(this, ControlEventTouchUpInside);
        downStateBtn_->setImage(platform::Image::named(paused ? ContinuePicture : PausePicture));
        if (paused)
            downStateBtn_->addTarget(self, &DownLoadInformView::continueAction, ControlEventTouchUpInside);
        else
            downStateBtn_->addTarget(self, &DownLoadInformView::pauseAction, ControlEventTouchUpInside);
    }
    if (canceLoadBtn_) {
        canceLoadBtn_->removeTarget(this, ControlEventTouchUpInside);
        canceLoadBtn_->addTarget(self, &DownLoadInformView::canceDownloadAction, ControlEventTouchUpInside);
    }
}

template <class Call>
void DownLoadInformView::actAndClose(Call serviceCall)
{
    // The service's notifications may reach anything; the overlay goes
    // only once the call is done, and lives until this returns.
    auto self = sharedAs<DownLoadInformView>();
    auto delegate = AppDelegate::shared();
    // With no service or no model the call is skipped, but the overlay still closes below.
    if (auto service = delegate ? delegate->mDownloadService() : nullptr; service && nm1_)
        serviceCall(*service, nm1_);
    removeFromSuperview();
}

void DownLoadInformView::pauseAction()
{
    actAndClose([](DownloadService& service, const Model& model) { service.stopTask(model); });
}

void DownLoadInformView::continueAction()
{
    actAndClose([](DownloadService& service, const Model& model) { service.addDownloadTask(model); });
}

void DownLoadInformView::canceDownloadAction()
{
    actAndClose([](DownloadService& service, const Model& model) { service.removeTask(model); });
}

void DownLoadInformView::cancleAction(platform::Control&)
{
    // Leaving the superview may drop the last other reference; this one keeps the object alive
    // until the method returns.
    auto self = sharedAs<DownLoadInformView>();
    removeFromSuperview();
}

void DownLoadInformView::viewTapped(platform::TapGestureRecognizer&)
{
    auto self = sharedAs<DownLoadInformView>();
    removeFromSuperview();
}
