#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// The classes interface files may name, by name. The layer's own views,
// controls, controllers and gesture recognisers are known from the start;
// the app registers its own classes (screens, cells, pages) before it loads
// a file that names them:
//
//   InterfaceClasses::add<MainViewController>("MainViewController");
//   PELORA_INTERFACE_CLASS(BookShelfViewCell);   // the same, named after the class
//
// A class must be default-constructible and derive from View, ViewController
// or GestureRecognizer.
class InterfaceClasses {
public:
    using Factory = std::function<std::shared_ptr<Responder>()>;
    using RecognizerFactory = std::function<std::shared_ptr<GestureRecognizer>()>;

    template <class T>
    static void add(const std::string& name)
    {
        if constexpr (std::is_base_of_v<GestureRecognizer, T>)
            addRecognizerFactory(name, [] { return std::static_pointer_cast<GestureRecognizer>(std::make_shared<T>()); });
        else
            addFactory(name, [] { return std::static_pointer_cast<Responder>(std::make_shared<T>()); });
    }
    static void addFactory(const std::string& name, Factory factory);
    static void addRecognizerFactory(const std::string& name, RecognizerFactory factory);

    static bool contains(const std::string& name);
    // None for a name that is not registered (or names a recogniser).
    static std::shared_ptr<Responder> make(const std::string& name);
    static std::shared_ptr<GestureRecognizer> makeRecognizer(const std::string& name);
    static std::vector<std::string> names();
};

}  // namespace platform

#define PELORA_INTERFACE_CLASS(T) ::platform::InterfaceClasses::add<T>(#T)
