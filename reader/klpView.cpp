#include "reader/klpView.h"

#include "platform/graphics/DrawingContext.h"

void klpView::initWithFrame(const platform::Rect& frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(platform::Color::clearColor());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void klpView::drawRect(platform::DrawingContext& context, const platform::Rect&)
{
    // The line is centred on the bounds; only its inner half shows.
    context.save();
    context.clipToRect(bounds());
    context.setStrokeColor(frameColor());
    context.setLineWidth(LineWidth);
    context.strokeRect(bounds());
    context.restore();
}
