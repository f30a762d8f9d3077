#pragma once

// Closes the popover that shows the "more" menu.
class PopoverMenuTableControllerDelegate {
public:
    virtual ~PopoverMenuTableControllerDelegate() = default;
    virtual void dismissPopViewController() = 0;
};
