#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceValue.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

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

// The named properties, outlets and actions one object offers to interface
// files. An object lists them in its connectInterface(), after its base
// class's:
//
//   void MainViewController::connectInterface(InterfaceConnections& c)
//   {
//       ViewController::connectInterface(c);
//       c.outlet("DetailScrollView", DetailScrollView);        // std::shared_ptr<ScrollView> member
//       c.action("doClicked", &MainViewController::doClicked);  // void doClicked(Button& sender)
//   }
//
//   void TagSphereView::connectInterface(InterfaceConnections& c)
//   {
//       View::connectInterface(c);
//       c.property<double>("itemScale", [this](double s) { setItemScale(s); });
//       c.choiceProperty<Mode>("mode", {{"flat", Mode::Flat}, {"round", Mode::Round}},
//           [this](Mode m) { setMode(m); });
//   }
//
// A property is set from the file's value when the file has it, after the
// object is made and before its subviews are; properties are set in the
// order they were declared (base classes first), except those marked
// beforeOthers(), which go first. A value of the wrong kind, or a property
// no declaration takes, makes the file fail to load with a message.
//
// An outlet takes only an object of its type (a file that connects anything
// else fails to load, with a message). An action is a member with no
// argument or with its sender; a sender of a control type binds to control
// events, a sender of a recogniser type to gesture recognisers. Actions hold
// their object weakly. A later entry of the same name replaces an earlier one.
class InterfaceConnections {
public:
    // Sets a property from its value: none when done, else why not.
    using Apply = std::function<std::optional<std::string>(const InterfaceValue&)>;
    struct Property {
        std::string name;
        Apply apply;
        bool first = false;
        // Set before the properties declared without it.
        Property& beforeOthers()
        {
            first = true;
            return *this;
        }
    };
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
        : holder_(&holder)
    {
    }
    // Properties only (gesture recognisers have no outlets or actions).
    InterfaceConnections() = default;
    InterfaceConnections(const InterfaceConnections&) = delete;
    InterfaceConnections& operator=(const InterfaceConnections&) = delete;

    // A value of a kind InterfaceValue::get reads: bool, int, double,
    // std::string, Color, Font, Rect, Size, Point, EdgeInsets, or a picture
    // (std::shared_ptr<Image>; null in the file for none).
    template <class T>
    Property& property(const std::string& name, std::function<void(const T&)> set)
    {
        return declare(name, [set = std::move(set)](const InterfaceValue& v) -> std::optional<std::string> {
            auto value = v.get<T>();
            if (!value)
                return v.error();
            set(*value);
            return std::nullopt;
        });
    }
    // One of named choices (an enumeration).
    template <class E>
    Property& choiceProperty(const std::string& name, std::map<std::string, E> choices, std::function<void(E)> set)
    {
        return declare(name,
            [choices = std::move(choices), set = std::move(set)](const InterfaceValue& v) -> std::optional<std::string> {
                auto value = v.choice(choices);
                if (!value)
                    return v.error();
                set(*value);
                return std::nullopt;
            });
    }
    // Flags: one name or a list of names, joined (a plain number too when `numbers`).
    Property& flagsProperty(const std::string& name, std::map<std::string, unsigned> flags,
        std::function<void(unsigned)> set, bool numbers = false)
    {
        return declare(name, [flags = std::move(flags), set = std::move(set), numbers](
                                 const InterfaceValue& v) -> std::optional<std::string> {
            auto value = v.flags(flags, numbers);
            if (!value)
                return v.error();
            set(*value);
            return std::nullopt;
        });
    }
    // A value per control state (see InterfaceValue::eachState).
    template <class T>
    Property& perStateProperty(const std::string& name, std::function<void(const T&, unsigned state)> set)
    {
        return declare(name, [set = std::move(set)](const InterfaceValue& v) -> std::optional<std::string> {
            bool ok = v.eachState([&](const InterfaceValue& one, unsigned state) {
                auto value = one.get<T>();
                if (value)
                    set(*value, state);
                return value.has_value();
            });
            if (!ok)
                return v.error();
            return std::nullopt;
        });
    }
    // A nested object of the file, of class T or a subclass.
    template <class T>
    Property& objectProperty(const std::string& name, std::function<void(const std::shared_ptr<T>&)> set)
    {
        return declare(name, [set = std::move(set)](const InterfaceValue& v) -> std::optional<std::string> {
            auto object = objectOf<T>(v);
            if (!object)
                return v.error();
            set(object);
            return std::nullopt;
        });
    }
    // A list of nested objects, each of class T or a subclass.
    template <class T>
    Property& objectListProperty(const std::string& name, std::function<void(const std::vector<std::shared_ptr<T>>&)> set)
    {
        return declare(name, [set = std::move(set)](const InterfaceValue& v) -> std::optional<std::string> {
            if (!v.isList())
                return "\"" + v.name() + "\" must be a list";
            std::vector<std::shared_ptr<T>> objects;
            for (const auto& one : v.list()) {
                auto object = objectOf<T>(one);
                if (!object)
                    return one.error();
                objects.push_back(object);
            }
            set(objects);
            return std::nullopt;
        });
    }
    // Any value, read by `apply` itself.
    Property& customProperty(const std::string& name, Apply apply) { return declare(name, std::move(apply)); }
    // Taken and left alone (a setting this platform has no use for).
    Property& ignoredProperty(const std::string& name)
    {
        return declare(name, [](const InterfaceValue&) { return std::optional<std::string>(); });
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
        if (!holder_)
            return;
        std::weak_ptr<Responder> weak = holder_->weak_from_this();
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
        if (!holder_)
            return;
        std::weak_ptr<Responder> weak = holder_->weak_from_this();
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
    bool holderIsShared() const { return holder_ && !holder_->weak_from_this().expired(); }
    // The property a file's key names (the last declared of that name).
    const Property* findProperty(const std::string& name) const
    {
        auto it = propertyIndex_.find(name);
        return it == propertyIndex_.end() ? nullptr : &properties_[it->second];
    }
    // Every property in the order to set them: those before the others
    // first, each in declaration order; a name declared again counts once, at its last place.
    std::vector<const Property*> propertiesInOrder() const
    {
        std::vector<const Property*> out;
        for (bool first : {true, false})
            for (size_t i = 0; i < properties_.size(); ++i)
                if (properties_[i].first == first && propertyIndex_.at(properties_[i].name) == i)
                    out.push_back(&properties_[i]);
        return out;
    }

private:
    Property& declare(const std::string& name, Apply apply)
    {
        properties_.push_back({name, std::move(apply), false});
        propertyIndex_[name] = properties_.size() - 1;
        return properties_.back();
    }
    template <class T>
    static std::shared_ptr<T> objectOf(const InterfaceValue& v)
    {
        auto made = v.object();
        if (!made)
            return nullptr;
        auto object = std::dynamic_pointer_cast<T>(made);
        if (!object)
            v.fail("\"" + v.name() + "\" must be a " + typeName<T>());
        return object;
    }
    template <class T>
    static std::string typeName()
    {
        return InterfaceValue::readableTypeName(typeid(T).name());
    }

    template <class T, class Assign>
    static Outlet makeOutlet(Assign assign)
    {
        return {typeid(T).name(), [](const InterfaceObject& o) { return o.as<T>() != nullptr; },
            [assign](const InterfaceObject& o) { assign(o.as<T>()); }};
    }
    ControlBind controlBinder(const std::string& name, std::function<void(Control&)> fn)
    {
        std::weak_ptr<void> target = holder_->weak_from_this();
        const void* key = holder_;
        return [target, key, name, fn = std::move(fn)](Control& control, unsigned events) {
            control.addTarget(target, key, name, fn, events);
        };
    }
    RecognizerBind recognizerBinder(const std::string& name, std::function<void(GestureRecognizer&)> fn)
    {
        std::weak_ptr<void> target = holder_->weak_from_this();
        const void* key = holder_;
        return [target, key, name, fn = std::move(fn)](GestureRecognizer& recognizer) {
            recognizer.addTarget(target, key, name, fn);
        };
    }

    Responder* holder_ = nullptr;
    std::vector<Property> properties_;
    std::map<std::string, size_t> propertyIndex_;
    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Action> actions_;
};

}  // namespace platform
