/*
 * Works out the introduction's height for a tap and moves the fold mark along with it. It keeps no
 * state: callers pass the current height and remember the result.
 */
#include "storefront/IntroductionFold.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

double IntroductionFold::unfoldedHeight(const platform::Label& label)
{
    if (label.text().empty())
        return 0;
    return platform::TextLayout::measure(label.text(), label.font(),
        {label.frame().width(), kMostUnfoldedHeight}, label.lineBreakMode())
        .height;
}

double IntroductionFold::heightAfterTap(const platform::Label& label, double currentHeight)
{
    // A height of 60 folds to 28; exactly 28 counts as folded and is measured anew.
    return folds(currentHeight) ? kFoldedHeight : unfoldedHeight(label);
}

double IntroductionFold::place(platform::Label& label, platform::View& mark, double height)
{
    platform::Rect frame = label.frame();
    frame.size.height = height;
    label.setFrame(frame);
    platform::Rect markFrame = mark.frame();
    // A label at y 10 with height 28 puts the mark at 43.
    markFrame.origin.y = frame.y() + height + kMarkGap;
    mark.setFrame(markFrame);
    return markFrame.maxY();
}

void IntroductionFold::showMark(platform::Button& mark, bool unfolded)
{
    mark.setImage(platform::Image::named(markPicture(unfolded)), platform::ControlStateNormal);
}
