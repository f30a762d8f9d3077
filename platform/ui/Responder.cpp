/*
 * Passes unhandled events along the chain of next responders and moves the first responder role
 * between objects. Touches and wheel turns go one link at a time through virtual calls, so an
 * override on the way can stop them. The role itself is recorded in the window, where it is taken,
 * handed over or given up.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Window.h"

namespace platform {

Responder::~Responder() = default;

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesCancelled(touches, event);
}

// False when the chain ends with nobody having handled it.
bool Responder::scrollWheel(const WheelEvent& event)
{
    Responder* next = nextResponder();
    return next && next->scrollWheel(event);
}

bool Responder::isFirstResponder() const
{
    Window* window = windowForInput();
    return window && window->firstResponder() == this;
}

bool Responder::becomeFirstResponder()
{
    Window* window = windowForInput();
    if (!window || !canBecomeFirstResponder())
        return false;
    Responder* current = window->firstResponder();
    if (current == this)
        return true;
    if (current) {
        // The keyboard stays up while the text input moves from one responder to another.
        window->beginFirstResponderSwitch();
        bool resigned = current->resignFirstResponder();
        // Closed before the answer is looked at, so a refusal does not leave the switch open.
        window->endFirstResponderSwitch();
        if (!resigned)
            return false;
    }
    window->setFirstResponder(this);
    return true;
}

// True even if this was not the first responder; only canResignFirstResponder() can refuse here.
bool Responder::resignFirstResponder()
{
    Window* window = windowForInput();
    if (!canResignFirstResponder())
        return false;
    if (window && window->firstResponder() == this)
        window->setFirstResponder(nullptr);
    return true;
}

}  // namespace platform
