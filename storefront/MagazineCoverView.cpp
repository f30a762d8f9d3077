/*
 * Shows one cover in a thin border and passes taps on to a delegate. The border is set when the
 * view has loaded from its interface file; setModel then supplies the picture and, on its first
 * call, the tap recogniser. A tap reports the id of the cover held at that moment, not of the one
 * present when the recogniser was added.
 */
#include "storefront/MagazineCoverView.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/TapGestureRecognizer.h"

platform::Color MagazineCoverView::borderColor() { return platform::Color::rgb255(199, 199, 199, 0.9); }

void MagazineCoverView::awakeFromNib()
{
    View::awakeFromNib();
    layer().setBorderWidth(kBorderWidth);
    layer().setBorderColor(borderColor());
}

void MagazineCoverView::connectInterface(platform::InterfaceConnections& connections)
{
    View::connectInterface(connections);
    connections.outlet("imageCover", imageCover_);
}

void MagazineCoverView::setModel(std::shared_ptr<IndexSlideModel> model)
{
    model_ = std::move(model);
    if (imageCover_) {
        imageCover_->setImageURL(model_ ? model_->imageString.value_or("") : "");
        imageCover_->setUserInteractionEnabled(true);
    }
    // One recogniser, however often the cover is given: one tap, one screen.
    if (tappable_)
        return;
    tappable_ = true;
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(sharedAs<MagazineCoverView>(), &MagazineCoverView::viewTapAction);
    addGestureRecognizer(tap);
}

void MagazineCoverView::viewTapAction(platform::TapGestureRecognizer&)
{
    // The delegate is held weakly and may be gone by now; the locked pointer keeps it alive
    // through the call.
    auto target = delegate();
    if (target && model_)
        target->tapMagazineCover(model_->sid);
}
