#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace platform {

// An object an interface file made: a view or a controller (a responder),
// or a gesture recogniser.
struct InterfaceObject {
    std::shared_ptr<Responder> responder;
    std::shared_ptr<GestureRecognizer> recognizer;

    template <class T>
    std::shared_ptr<T> as() const
    {
        if constexpr (std::is_base_of_v<GestureRecognizer, T>)
            return std::dynamic_pointer_cast<T>(recognizer);
        else
            return responder ? std::dynamic_pointer_cast<T>(responder) : nullptr;
    }
};

// The named outlets and actions one object offers to interface files. An
// object lists them in its connectInterface():
//
//   void MainViewController::connectInterface(InterfaceConnections& c)
//   {
//       ViewController::connectInterface(c);
//       c.outlet("DetailScrollView", DetailScrollView);        // std::shared_ptr<ScrollView> member
//       c.action("doClicked", &MainViewController::doClicked);  // void doClicked(Button& sender)
//   }
//
// An outlet takes only an object of its type (a file that connects anything
// else fails to load, with a message). An action is a member with no
// argument or with its sender; a sender of a control type binds to control
// events, a sender of a recogniser type to gesture recognisers. Actions hold
// their object weakly. A later entry of the same name replaces an earlier one.
class InterfaceConnections {
public:
    using Accepts = std::function<bool(const InterfaceObject&)>;
    using Bind = std::function<void(const InterfaceObject&)>;
    using ControlBind = std::function<void(Control&, unsigned events)>;
    using RecognizerBind = std::function<void(GestureRecognizer&)>;

    struct Outlet {
        std::string type;  // the type it takes, for messages
        Accepts accepts;
        Bind bind;
    };
    struct Action {
        ControlBind control;
        RecognizerBind recognizer;
    };

    explicit InterfaceConnections(Responder& holder)
        : holder_(holder)
    {
    }

    // An outlet kept by its holder.
    template <class T>
    void outlet(const std::string& name, std::shared_ptr<T>& slot)
    {
        outlets_[name] = makeOutlet<T>([&slot](const std::shared_ptr<T>& p) { slot = p; });
    }
    // An outlet not kept (delegates).
    template <class T>
    void outlet(const std::string& name, std::weak_ptr<T>& slot)
    {
        outlets_[name] = makeOutlet<T>([&slot](const std::shared_ptr<T>& p) { slot = p; });
    }
    // An outlet set through a setter.
    template <class T>
    void outlet(const std::string& name, std::function<void(const std::shared_ptr<T>&)> setter)
    {
        outlets_[name] = makeOutlet<T>(std::move(setter));
    }

    template <class H>
    void action(const std::string& name, void (H::*method)())
    {
        std::weak_ptr<Responder> weak = holder_.weak_from_this();
        auto call = [weak, method] {
            auto keep = weak.lock();
            if (auto* h = dynamic_cast<H*>(keep.get()))
                (h->*method)();
        };
        actions_[name] = {controlBinder(name, [call](Control&) { call(); }),
            recognizerBinder(name, [call](GestureRecognizer&) { call(); })};
    }
    template <class H, class S>
    void action(const std::string& name, void (H::*method)(S&))
    {
        std::weak_ptr<Responder> weak = holder_.weak_from_this();
        if constexpr (std::is_base_of_v<GestureRecognizer, S>) {
            actions_[name] = {nullptr, recognizerBinder(name, [weak, method](GestureRecognizer& r) {
                                  auto keep = weak.lock();
                                  auto* h = dynamic_cast<H*>(keep.get());
                                  if (auto* s = dynamic_cast<S*>(&r); h && s)
                                      (h->*method)(*s);
                              })};
        } else {
            actions_[name] = {controlBinder(name, [weak, method](Control& c) {
                                  auto keep = weak.lock();
                                  auto* h = dynamic_cast<H*>(keep.get());
                                  if (auto* s = dynamic_cast<S*>(&c); h && s)
                                      (h->*method)(*s);
                              }),
                nullptr};
        }
    }

    // --- The loader's side ----------------------------------------------
    const Outlet* findOutlet(const std::string& name) const
    {
        auto it = outlets_.find(name);
        return it == outlets_.end() ? nullptr : &it->second;
    }
    const Action* findAction(const std::string& name) const
    {
        auto it = actions_.find(name);
        return it == actions_.end() ? nullptr : &it->second;
    }
    // Actions need their holder held by a shared_ptr.
    bool holderIsShared() const { return !holder_.weak_from_this().expired(); }

private:
    template <class T, class Assign>
    static Outlet makeOutlet(Assign assign)
    {
        return {typeid(T).name(), [](const InterfaceObject& o) { return o.as<T>() != nullptr; },
            [assign](const InterfaceObject& o) { assign(o.as<T>()); }};
    }
    ControlBind controlBinder(const std::string& name, std::function<void(Control&)> fn)
    {
        std::weak_ptr<void> target = holder_.weak_from_this();
        const void* key = &holder_;
        return [target, key, name, fn = std::move(fn)](Control& control, unsigned events) {
            control.addTarget(target, key, name, fn, events);
        };
    }
    RecognizerBind recognizerBinder(const std::string& name, std::function<void(GestureRecognizer&)> fn)
    {
        std::weak_ptr<void> target = holder_.weak_from_this();
        const void* key = &holder_;
        return [target, key, name, fn = std::move(fn)](GestureRecognizer& recognizer) {
            recognizer.addTarget(target, key, name, fn);
        };
    }

    Responder& holder_;
    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Action> actions_;
};

}  // namespace platform
