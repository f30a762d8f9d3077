/*
 * Builds views, controllers and gesture recognisers from their names through a table of factories.
 * The table fills itself with the built-in classes on first use, and callers can add to it or
 * replace entries. Each public function takes the one mutex before touching the table, but make()
 * and makeRecognizer() let go of it before they run the factory they found.
 */
#include "platform/ui/InterfaceClasses.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

// Two separate maps, since the factories return different base types; a name may stand in both,
// and make() and makeRecognizer() each look only in their own.
struct Registry {
    std::map<std::string, InterfaceClasses::Factory> classes;
    std::map<std::string, InterfaceClasses::RecognizerFactory> recognizers;
};

template <class T>
void view(Registry& r, const char* name)
{
    // Each call of the factory makes a new, default-constructed object, so T needs a constructor
    // that takes no arguments. The cast goes up to the base the table deals in.
    r.classes[name] = [] { return std::static_pointer_cast<Responder>(std::make_shared<T>()); };
}

template <class T>
void recognizer(Registry& r, const char* name)
{
    r.recognizers[name] = [] { return std::static_pointer_cast<GestureRecognizer>(std::make_shared<T>()); };
}

// The layer's own classes are there from the start.
Registry& registry()
{
    // The language runs this initialiser once, even with several threads calling. The table is
    // never deleted, so it can still be used while other static objects are being destroyed at
    // exit.
    static Registry* r = [] {
        auto* made = new Registry();
        view<View>(*made, "View");
        view<Label>(*made, "Label");
        view<ImageView>(*made, "ImageView");
        view<Button>(*made, "Button");
        view<Control>(*made, "Control");
        view<ScrollView>(*made, "ScrollView");
        view<TableView>(*made, "TableView");
        view<TableViewCell>(*made, "TableViewCell");
        view<TextField>(*made, "TextField");
        view<TextView>(*made, "TextView");
        view<Switch>(*made, "Switch");
        view<Slider>(*made, "Slider");
        view<ProgressView>(*made, "ProgressView");
        view<ActivityIndicatorView>(*made, "ActivityIndicatorView");
        view<PageControl>(*made, "PageControl");
        view<NavigationBar>(*made, "NavigationBar");
        view<ViewController>(*made, "ViewController");
        view<NavigationController>(*made, "NavigationController");
        view<TableViewController>(*made, "TableViewController");
        recognizer<TapGestureRecognizer>(*made, "TapGestureRecognizer");
        recognizer<LongPressGestureRecognizer>(*made, "LongPressGestureRecognizer");
        recognizer<SwipeGestureRecognizer>(*made, "SwipeGestureRecognizer");
        recognizer<PanGestureRecognizer>(*made, "PanGestureRecognizer");
        recognizer<PinchGestureRecognizer>(*made, "PinchGestureRecognizer");
        recognizer<RotationGestureRecognizer>(*made, "RotationGestureRecognizer");
        return made;
    }();
    return *r;
}

std::mutex& lock()
{
    // Never deleted, for the same reason as the table. It is not recursive: a function holding it
    // must not call another that takes it.
    static auto* m = new std::mutex();
    return *m;
}

}  // namespace

void InterfaceClasses::addFactory(const std::string& name, Factory factory)
{
    std::lock_guard guard(lock());
    // Assignment replaces an existing entry, so registering "Button" again makes later lookups
    // build the caller's class instead of the built-in one.
    registry().classes[name] = std::move(factory);
}

void InterfaceClasses::addRecognizerFactory(const std::string& name, RecognizerFactory factory)
{
    std::lock_guard guard(lock());
    registry().recognizers[name] = std::move(factory);
}

bool InterfaceClasses::contains(const std::string& name)
{
    // registry() hands out a bare reference, so the lock has to cover the whole lookup, not just
    // the call.
    std::lock_guard guard(lock());
    return registry().classes.count(name) || registry().recognizers.count(name);
}

std::shared_ptr<Responder> InterfaceClasses::make(const std::string& name)
{
    // Copied out under the lock and called after it is released. A factory may itself register or
    // make classes, which would deadlock if the mutex were still held; the copy also stays valid
    // if the entry is replaced meanwhile.
    Factory factory;
    {
        std::lock_guard guard(lock());
        auto it = registry().classes.find(name);
        // An unknown name is an ordinary result, null, which the caller has to check.
        if (it == registry().classes.end())
            return nullptr;
        factory = it->second;
    }
    return factory();
}

std::shared_ptr<GestureRecognizer> InterfaceClasses::makeRecognizer(const std::string& name)
{
    RecognizerFactory factory;
    {
        std::lock_guard guard(lock());
        auto it = registry().recognizers.find(name);
        // A name registered only as a view or controller is not found here and gives null.
        if (it == registry().recognizers.end())
            return nullptr;
        factory = it->second;
    }
    return factory();
}

std::vector<std::string> InterfaceClasses::names()
{
    // Held while both maps are read, so the list is one consistent picture of the table.
    std::lock_guard guard(lock());
    std::vector<std::string> all;
    // Each map yields its names in sorted order, but the list as a whole is not sorted:
    // recognisers follow after the other classes, and a name in both maps appears twice.
    for (auto& [name, f] : registry().classes)
        all.push_back(name);
    for (auto& [name, f] : registry().recognizers)
        all.push_back(name);
    return all;
}

}  // namespace platform
