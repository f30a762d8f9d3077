/*
 * Builds a black rounded panel with one centred line of text, adds it to the container inside an
 * animation that takes its alpha from 1 to 0.4, and hands it back. No timer runs here, so the
 * panel stays until the caller removes it.
 */
#include "reader/NoticeLayer.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

using platform::Rect;

const Rect kNoticeFrame{110, 185, 94, 42};
// In the panel's own coordinates: 10 above, 22 of text and 10 below fill the 42-point height, so
// the line sits in the middle.
const Rect kNoticeTextFrame{0, 10, 94, 22};
constexpr double kNoticeCornerRadius = 10;
constexpr double kNoticeFontSize = 14;
constexpr double kNoticeAlpha = 0.4;
constexpr platform::TimeInterval kNoticeFade = 1.0;

}  // namespace

std::shared_ptr<platform::View> presentNoticeLayer(platform::View& container, const std::string& notice)
{
    auto layer = platform::View::create<platform::View>(kNoticeFrame);
    layer->setClipsToBounds(true);
    layer->layer().setCornerRadius(kNoticeCornerRadius);
    layer->setBackgroundColor(platform::Color::blackColor());
    layer->setAlpha(1.0);
    auto text = platform::View::create<platform::Label>(kNoticeTextFrame);
    text->setText(notice);
    text->setTextAlignment(platform::TextAlignment::Center);
    text->setFont(platform::Font::systemFont(kNoticeFontSize));
    text->setTextColor(platform::Color::whiteColor());
    text->setBackgroundColor(platform::Color::clearColor());
    layer->addSubview(text);

    platform::View::animate(kNoticeFade, 0, platform::AnimationOptionCurveEaseInOut, [&] {
        container.addSubview(layer);
        layer->setAlpha(kNoticeAlpha);
    });
    return layer;
}
