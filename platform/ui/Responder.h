#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Event;
class InterfaceConnections;
class Touch;
class Window;

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// A turn of the mouse wheel (or a two-finger scroll of a touchpad) over a
// point of the window: how far the content should move, in points.
struct WheelEvent {
    Point location;  // in the window
    double deltaX = 0;
    double deltaY = 0;
};

// Keys that are not text.
enum class Key { Return, Backspace, Delete, Left, Right, Up, Down, Home, End, Tab, Escape };

// Something that takes part in event handling: views, the window and (built
// on this layer) view controllers. Unhandled touches and wheel turns go up
// the chain of next responders; keyboard input goes to the first responder.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    // By default each passes the touches on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Answers whether it was handled; by default asks the next responder.
    virtual bool scrollWheel(const WheelEvent& event);

    // First responder: the one that receives typed text.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // Typed text, given to the first responder by the window. Text from the
    // desktop's input method arrives composed; while it is being composed the
    // responder is shown it with setMarkedText (empty when it ends).
    virtual bool acceptsTextInput() const { return false; }
    virtual void insertText(const std::string&) {}
    virtual void deleteBackward() {}
    virtual void setMarkedText(const std::string& /*text*/, int /*cursor*/) {}
    virtual void keyPressed(Key) {}
    // Where the text being typed is, in window coordinates (for the input method's candidate list).
    virtual std::optional<Rect> textInputRect() const { return std::nullopt; }

    // The window whose keyboard this responder would take: a view's window,
    // a view controller's view's window.
    virtual Window* windowForInput() const { return nullptr; }

    // Interface files (see InterfaceFile): the named outlets and actions this
    // object offers to a file, and the hook a file runs on every object it
    // made once all of them are made and connected. Subclasses call the base.
    virtual void connectInterface(InterfaceConnections&) {}
    virtual void awakeFromNib() {}

    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::weak_ptr<T> weakAs()
    {
        return sharedAs<T>();
    }
};

}  // namespace platform
