/*
 * Registers an integer property "touches" beside the base class's own; values below 1 become 1.
 */
#include "platform/ui/TouchCountGestureRecognizer.h"

#include "platform/ui/InterfaceConnections.h"

namespace platform {

void TouchCountGestureRecognizer::connectInterface(InterfaceConnections& c)
{
    GestureRecognizer::connectInterface(c);
    c.property<int>("touches", [this](int v) { setNumberOfTouchesRequired(v); });
}

}  // namespace platform
