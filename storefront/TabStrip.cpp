/*
 * Restyles a strip's tabs and marks to show one as current.
 */
#include "storefront/TabStrip.h"

#include "platform/ui/Button.h"

// With tags from 1 and 3, selecting 1 blackens button 2 and shows mark 4. Tags not found are
// skipped.
void highlightTab(platform::View& strip, int selected, int count, int firstTabTag, int firstMarkTag)
{
    for (int f = 0; f < count; ++f) {
        bool current = f == selected;
        if (auto* tab = dynamic_cast<platform::Button*>(strip.viewWithTag(firstTabTag + f)))
            tab->setTitleColor(current ? platform::Color::blackColor() : platform::Color::grayColor(),
                platform::ControlStateNormal);
        if (auto* mark = strip.viewWithTag(firstMarkTag + f))
            mark->setHidden(!current);
    }
}
