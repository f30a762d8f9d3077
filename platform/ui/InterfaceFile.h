#pragma once

#include "platform/ui/Responder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Interface files: the layout of a screen, a page, an overlay or a cell in a
// JSON file of the bundle, "interfaces/<name>.json" (the format is described
// in resources/interfaces/README.md). Loading one makes its objects (classes
// by name, see InterfaceClasses), sets their properties, builds their view
// trees, connects outlets and actions to the file's owner and to each
// other, attaches gesture recognisers, and then calls every object's
// awakeFromNib(). A missing file, malformed JSON, an unknown class, property
// or outlet, or an outlet of the wrong type makes the whole load fail with a
// message; nothing is connected then.
class InterfaceFile {
public:
    class Result {
    public:
        explicit operator bool() const { return !error_; }
        bool ok() const { return !error_; }
        // Empty when the load worked.
        std::string error() const { return error_.value_or(""); }
        // The top-level objects, in the file's order.
        const std::vector<std::shared_ptr<Responder>>& objects() const { return objects_; }
        // The first top-level object, when it is a T.
        template <class T>
        std::shared_ptr<T> first() const
        {
            return objects_.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects_.front());
        }
        // The first top-level object that is a T.
        template <class T>
        std::shared_ptr<T> firstOf() const
        {
            for (const auto& o : objects_)
                if (auto t = std::dynamic_pointer_cast<T>(o))
                    return t;
            return nullptr;
        }

    private:
        friend class InterfaceFile;
        std::vector<std::shared_ptr<Responder>> objects_;
        std::optional<std::string> error_;
    };

    // `owner` (may be none) is the file's "owner": its outlets and actions
    // are those its connectInterface() offers.
    static Result load(const std::string& name, Responder* owner);
    // The same from JSON text; `name` names it in messages.
    static Result loadText(const std::string& text, const std::string& name, Responder* owner);
    // Where the file of a name is, when the bundle has one.
    static std::optional<std::string> pathFor(const std::string& name);

    // The file's first top-level object when it is a T. Else none, and a
    // line on standard error: the load's message, or `notFirst` when the
    // file loaded but starts with something else.
    template <class T>
    static std::shared_ptr<T> loadFirst(const std::string& name, Responder* owner, const std::string& notFirst)
    {
        Result loaded = load(name, owner);
        auto first = loaded.first<T>();
        if (!first)
            reportNoFirst(loaded, notFirst);
        return first;
    }

private:
    static void reportNoFirst(const Result& loaded, const std::string& notFirst);
};

}  // namespace platform
