/*
 * Setters for what a bar shows of one screen; each stores its value before calling changed(), so
 * observers that read the item back find the new state.
 */
#include "platform/ui/NavigationItem.h"

namespace platform {

void NavigationItem::setTitle(const std::string& title)
{
    // An equal title notifies nobody, which spares the bar needless updates.
    if (title == title_)
        return;
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool)
{
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool)
{
    right_ = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    hidesBackButton_ = hides;
    changed();
}

}  // namespace platform
