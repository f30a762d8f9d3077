/*
 * Turns the JSON text of an interface file into live views, controllers and gesture recognisers. A
 * name is resolved to a path, read and parsed, and one Loader then walks the tree. It first makes
 * each object with its properties and subviews, recording ids and pending recognisers on the way.
 * Next it checks the connections and queues them as closures, and only when all checks pass does
 * it run the queue and wake the objects. The recorded pointers go into the parsed JSON, so that
 * tree must outlive the Loader. Failures inside the walk are thrown as Bad and come back from
 * run() as a message.
 */
#include "platform/ui/InterfaceFile.h"

#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceValue.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace platform {

namespace {

using json = nlohmann::json;

std::string readable(const std::string& mangled) { return InterfaceValue::readableTypeName(mangled.c_str()); }

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    // The separator goes in only once something is there, so {"a", "b"} gives "a, b", and an empty
    // list gives an empty text.
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// A failure while reading the file: its message. Thrown and caught inside the loader only.
struct Bad {
    std::string message;
};

// Throws without a path, since it isn't told one: `what` is all that places the error for the
// reader.
std::string text(const json& v, const char* what)
{
    if (!v.is_string())
        throw Bad{std::string("expected a text for ") + what};
    return v.get<std::string>();
}

Rect rect(const json& v, const char* what)
{
    // No object maker is passed: a rectangle has no nested objects to make.
    InterfaceValue value(&v, what, what, nullptr);
    auto r = value.get<Rect>();
    if (!r)
        throw Bad{value.error()};
    return *r;
}

// The names a file may use under "event". The table is built on the first call and handed out by
// reference afterwards.
const std::map<std::string, unsigned>& controlEvents()
{
    static const std::map<std::string, unsigned> events{
        {"touchDown", ControlEventTouchDown},
        {"touchDownRepeat", ControlEventTouchDownRepeat},
        {"touchDragInside", ControlEventTouchDragInside},
        {"touchDragOutside", ControlEventTouchDragOutside},
        {"touchDragEnter", ControlEventTouchDragEnter},
        {"touchDragExit", ControlEventTouchDragExit},
        {"touchUpInside", ControlEventTouchUpInside},
        {"touchUpOutside", ControlEventTouchUpOutside},
        {"touchCancel", ControlEventTouchCancel},
        {"valueChanged", ControlEventValueChanged},
        {"editingDidBegin", ControlEventEditingDidBegin},
        {"editingChanged", ControlEventEditingChanged},
        {"editingDidEnd", ControlEventEditingDidEnd},
        {"editingDidEndOnExit", ControlEventEditingDidEndOnExit},
        {"allTouchEvents", ControlEventAllTouchEvents},
        {"allEditingEvents", ControlEventAllEditingEvents},
        {"allEvents", ControlEventAllEvents},
    };
    return events;
}

// Takes one name or a list of names and joins their bits, so ["touchDown", "touchUpInside"] gives
// ControlEventTouchDown | ControlEventTouchUpInside. A name missing from controlEvents() fails the
// file.
unsigned eventsOf(const json& v)
{
    InterfaceValue value(&v, "event", "event", nullptr);
    auto events = value.flags(controlEvents());
    if (!events)
        throw Bad{value.error()};
    return *events;
}

// The keys of an object that are the file's structure, not properties.
bool structural(const std::string& key, bool view)
{
    // "outlets" and "actions" pass for each kind of object here; run() later refuses "actions" on
    // anything but a control. "subviews" and "gestures" count as structure only on a view, so on a
    // controller they fail as unknown properties unless its class declares them.
    static const std::set<std::string> common{"class", "id", "frame", "nibName", "outlets", "actions", "comment"};
    return common.count(key) || (view && (key == "subviews" || key == "gestures"));
}

// --- The loader -----------------------------------------------------------------

class Loader {
public:
    // maker_ captures `this`, so a Loader must stay where it was built: a copy's maker would still
    // call into the first one. The node arrives as a plain pointer and must point to a json value.
    Loader(std::string fileName, Responder* owner)
        : fileName_(std::move(fileName))
        , owner_(owner)
        , maker_([this](const void* node, const std::string& path) { return make(*static_cast<const json*>(node), path); })
    {
    }

    std::optional<std::string> run(const json& root, std::vector<std::shared_ptr<Responder>>& top);

private:
    // One view or controller, remembered so that its "outlets" and "actions" can be read once the
    // whole tree exists. The strong reference in `object` is what keeps the raw `holder`, and the
    // raw pointers in awakeOrder_ and binds_, valid until the end of run(). `node` points into the
    // caller's JSON.
    struct Made {
        InterfaceObject object;
        const json* node;
        std::string path;
        Responder* holder;  // whose outlets "outlets" names: the object itself
    };
    // A recogniser whose "target", "action" and "delegate" are still unread. They wait because
    // they may name an id that comes later in the file.
    struct Pending {
        const json* node;
        std::string path;
        std::shared_ptr<GestureRecognizer> recognizer;
    };

    // Puts the place before the message, as in "objects[0].subviews[1]: a subview must be a view".
    // An empty path, used for errors at the root, leaves the message alone. It never returns, so
    // callers go on as if the check had passed.
    [[noreturn]] void fail(const std::string& path, const std::string& message)
    {
        throw Bad{path.empty() ? message : path + ": " + message};
    }
    std::shared_ptr<Responder> make(const json& node, const std::string& path);
    void makeRecognizers(View& view, const json& list, const std::string& path);
    void apply(Responder& object, const json& node, const std::string& path);
    // Sets the properties the node names through the object's declarations;
    // a key that is neither structure nor a declared property fails the file.
    void applyProperties(const InterfaceConnections& connections, const json& node, const std::string& path,
        const std::string& className, const std::set<std::string>& structure);
    InterfaceObject resolve(const json& ref, const std::string& path);
    void connectOutlets(Responder& holder, const json& outlets, const std::string& path);
    void connectActions(Control& control, const json& actions, const std::string& path);
    void connectRecognizer(const Pending& pending);
    // The action returned lives inside the table put in `keep`, so the caller must hold `keep` for
    // as long as it uses the reference.
    const InterfaceConnections::Action& findAction(const InterfaceObject& target, const std::string& name,
        const std::string& path, std::unique_ptr<InterfaceConnections>& keep);

    std::string fileName_;
    Responder* owner_;
    InterfaceValue::ObjectMaker maker_;
    // Views, controllers and recognisers share this one set of ids, so an id may be used once in
    // the whole file.
    std::map<std::string, InterfaceObject> ids_;
    std::vector<Made> made_;
    // Filled as each object is finished, which puts children before their parents.
    std::vector<Responder*> awakeOrder_;
    std::vector<Pending> recognizers_;
    // Connections that have passed their checks but aren't made yet. Holding them back means a
    // file that fails halfway has connected nothing, on the owner either.
    std::vector<std::function<void()>> binds_;
};

// Makes one object and, through apply(), everything nested in it. It serves top-level objects,
// subviews and, by way of maker_, objects given as property values. The order matters: initialise,
// record the id, set properties and subviews, then queue for waking.
std::shared_ptr<Responder> Loader::make(const json& node, const std::string& path)
{
    if (!node.is_object())
        fail(path, "expected an object");
    auto cls = node.find("class");
    if (cls == node.end() || !cls->is_string())
        fail(path, "an object needs a \"class\"");
    std::string name = cls->get<std::string>();
    auto object = InterfaceClasses::make(name);
    if (!object) {
        // A recogniser is made here only to tell a misplaced class from an unknown one, and is
        // dropped at once.
        if (InterfaceClasses::makeRecognizer(name))
            fail(path, "a gesture recogniser (\"" + name + "\") belongs in a view's \"gestures\"");
        fail(path, "unknown class \"" + name + "\" (not registered with InterfaceClasses)");
    }
    if (auto* view = dynamic_cast<View*>(object.get())) {
        // Without a "frame", a table cell starts at 320 by 44 and other views at an empty
        // rectangle.
        Rect frame = dynamic_cast<TableViewCell*>(view) ? Rect{0, 0, 320, 44} : Rect{};
        if (auto it = node.find("frame"); it != node.end())
            frame = rect(*it, "frame");
        view->initWithFrame(frame);
    } else if (auto* controller = dynamic_cast<ViewController*>(object.get())) {
        std::string nib;
        if (auto it = node.find("nibName"); it != node.end())
            nib = text(*it, "nibName");
        controller->initWithNibName(nib);
    } else {
        fail(path, "class \"" + name + "\" is neither a view nor a view controller");
    }
    if (auto it = node.find("id"); it != node.end()) {
        std::string id = text(*it, "id");
        // "owner" is reserved because resolve() tests for it before looking in ids_, so an object
        // with that id could never be reached. The id is recorded before the children are made, so
        // a child that repeats its parent's id fails here.
        if (id == "owner" || ids_.count(id))
            fail(path, "the id \"" + id + "\" is used twice (or is \"owner\")");
        ids_[id] = {object, nullptr};
    }
    // Recorded before apply(), so parents stand before their children in made_ and their
    // connections are queued first. awakeOrder_ below runs the other way: a view A with subviews B
    // and C is made as A, B, C and wakes as B, C, A.
    made_.push_back({{object, nullptr}, &node, path, object.get()});
    apply(*object, node, path);
    awakeOrder_.push_back(object.get());
    return object;
}

// Makes the recognisers of one view, sets their properties and adds them in list order. Their
// connections are left to connectRecognizer().
void Loader::makeRecognizers(View& view, const json& list, const std::string& path)
{
    if (!list.is_array())
        fail(path, "\"gestures\" must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& node = list[i];
        std::string at = path + ".gestures[" + std::to_string(i) + "]";
        // The key is tested before it is read, because operator[] on a const json requires the key
        // to exist.
        if (!node.is_object() || !node.contains("class") || !node["class"].is_string())
            fail(at, "a gesture recogniser needs a \"class\"");
        std::string name = node["class"].get<std::string>();
        auto recognizer = InterfaceClasses::makeRecognizer(name);
        if (!recognizer)
            fail(at, "unknown gesture recogniser class \"" + name + "\"");
        // A table without a holder: it takes properties, while action() returns without adding
        // anything.
        InterfaceConnections connections;
        recognizer->connectInterface(connections);
        // "target", "action" and "delegate" are listed as structure so that they aren't reported
        // as unknown properties; connectRecognizer() reads them later.
        applyProperties(connections, node, at, name, {"class", "id", "target", "action", "delegate", "comment"});
        if (auto it = node.find("id"); it != node.end()) {
            std::string id = text(*it, "id");
            if (id == "owner" || ids_.count(id))
                fail(at, "the id \"" + id + "\" is used twice (or is \"owner\")");
            ids_[id] = {nullptr, recognizer};
        }
        view.addGestureRecognizer(recognizer);
        recognizers_.push_back({&node, at, recognizer});
    }
}

void Loader::applyProperties(const InterfaceConnections& connections, const json& node, const std::string& path,
    const std::string& className, const std::set<std::string>& structure)
{
    // All keys are checked before the first setter runs, so a misspelt key leaves the object's
    // properties unset and one message names all the unknown keys.
    std::vector<std::string> unknown;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!structure.count(it.key()) && !connections.findProperty(it.key()))
            unknown.push_back(it.key());
    if (!unknown.empty())
        fail(path, "unknown propert" + std::string(unknown.size() > 1 ? "ies " : "y ") + joined(unknown) + " for " +
                className);
    // Walks the declarations, not the file. The json type keeps its keys sorted, so the order in
    // which the file wrote them is already gone, and setters that depend on each other must rely
    // on declaration order or beforeOthers().
    for (const auto* property : connections.propertiesInOrder()) {
        auto it = node.find(property->name);
        // A property the file leaves out keeps the value the object was initialised with. One
        // written as null is present, so its setter's reader still gets to judge it.
        if (it == node.end())
            continue;
        // maker_ goes along so that a value can itself be an object of the file, which is then
        // made by make() with its own id, connections and waking.
        InterfaceValue value(&*it, property->name, path + "." + property->name, &maker_);
        if (auto error = property->apply(value))
            fail(path, *error);
    }
}

// Properties come first, then subviews, then gestures, so an object's own settings are in place
// when its children are added. A controller stops after its properties.
void Loader::apply(Responder& object, const json& node, const std::string& path)
{
    auto* view = dynamic_cast<View*>(&object);
    std::set<std::string> structure;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (structural(it.key(), view != nullptr))
            structure.insert(it.key());
    InterfaceConnections connections(object);
    object.connectInterface(connections);
    applyProperties(connections, node, path, node.value("class", ""), structure);
    if (!view)
        return;
    if (auto it = node.find("subviews"); it != node.end()) {
        if (!it->is_array())
            fail(path, "\"subviews\" must be a list");
        // A cell's subviews go into its content view.
        View* into = view;
        if (auto* cell = dynamic_cast<TableViewCell*>(view))
            into = cell->contentView();
        for (size_t i = 0; i < it->size(); ++i) {
            std::string at = path + ".subviews[" + std::to_string(i) + "]";
            // The child is complete, with its own properties and subviews, before its parent
            // receives it.
            auto child = make((*it)[i], at);
            auto childView = std::dynamic_pointer_cast<View>(child);
            if (!childView)
                fail(at, "a subview must be a view");
            into->addSubview(childView);
        }
    }
    // Recognisers go on the view itself, so those of a cell sit on the cell and not on its content
    // view.
    if (auto it = node.find("gestures"); it != node.end())
        makeRecognizers(*view, *it, path);
}

// Turns an id into the object it names. It is called only after all objects are made, so a
// reference may point forwards or backwards in the file. The result holds a strong reference.
InterfaceObject Loader::resolve(const json& ref, const std::string& path)
{
    std::string id = text(ref, "a reference");
    if (id == "owner") {
        if (!owner_)
            fail(path, "\"owner\" is named but the file was loaded without an owner");
        // lock() gives null when no shared_ptr holds the owner, for instance one on the stack.
        auto shared = owner_->weak_from_this().lock();
        if (!shared)
            fail(path, "the owner must be held by a shared_ptr to be connected to");
        return {shared, nullptr};
    }
    auto it = ids_.find(id);
    if (it == ids_.end())
        fail(path, "no object with the id \"" + id + "\"");
    return it->second;
}

// Checks each outlet's name, target and type now, and queues the assignment. Nothing is written to
// the holder here.
void Loader::connectOutlets(Responder& holder, const json& outlets, const std::string& path)
{
    if (!outlets.is_object())
        fail(path, "\"outlets\" must be an object of outlet names and ids");
    InterfaceConnections connections(holder);
    holder.connectInterface(connections);
    for (auto it = outlets.begin(); it != outlets.end(); ++it) {
        std::string at = path + ".outlets." + it.key();
        const InterfaceConnections::Outlet* outlet = connections.findOutlet(it.key());
        if (!outlet)
            fail(at, "no outlet named \"" + it.key() + "\" on " + readable(typeid(holder).name()));
        InterfaceObject target = resolve(*it, at);
        // accepts() tries the cast that bind() will repeat, so a null never reaches the slot. A
        // recogniser offered to a view outlet fails here, as it has no responder to cast.
        if (!outlet->accepts(target))
            fail(at, "the outlet \"" + it.key() + "\" takes a " + readable(outlet->type));
        // The holder's connections are made again when binding, so that the
        // bind functions refer to a live table.
        std::string name = it.key();
        // made_ keeps the file's own holders alive until the queue has run. The owner isn't in
        // made_; loadText() holds it when it is shared, otherwise the caller must.
        Responder* h = &holder;
        binds_.push_back([h, name, target] {
            InterfaceConnections again(*h);
            h->connectInterface(again);
            if (const auto* o = again.findOutlet(name))
                o->bind(target);
        });
    }
}

// Looks up an action for both controls and recognisers. The caller still has to test that the half
// it needs, `control` or `recognizer`, is set.
const InterfaceConnections::Action& Loader::findAction(const InterfaceObject& target, const std::string& name,
    const std::string& path, std::unique_ptr<InterfaceConnections>& keep)
{
    if (!target.responder)
        fail(path, "the target of an action must be a view, a controller or the owner");
    keep = std::make_unique<InterfaceConnections>(*target.responder);
    target.responder->connectInterface(*keep);
    const InterfaceConnections::Action* action = keep->findAction(name);
    const Responder& holder = *target.responder;
    if (!action)
        fail(path, "no action named \"" + name + "\" on " + readable(typeid(holder).name()));
    // Actions reach their target through a weak pointer taken when the table is filled. With no
    // shared_ptr behind it that pointer is already expired, and the action would silently do
    // nothing when it fires.
    if (!keep->holderIsShared())
        fail(path, "the target of an action must be held by a shared_ptr");
    return *action;
}

void Loader::connectActions(Control& control, const json& actions, const std::string& path)
{
    if (!actions.is_array())
        fail(path, "\"actions\" must be a list");
    for (size_t i = 0; i < actions.size(); ++i) {
        const json& a = actions[i];
        std::string at = path + ".actions[" + std::to_string(i) + "]";
        if (!a.is_object() || !a.contains("action") || !a.contains("target"))
            fail(at, "an action needs \"target\", \"action\" and \"event\"");
        // Without an "event", the action fires on touch up inside.
        unsigned events = a.contains("event") ? eventsOf(a["event"]) : ControlEventTouchUpInside;
        InterfaceObject target = resolve(a["target"], at);
        std::unique_ptr<InterfaceConnections> keep;
        const auto& action = findAction(target, text(a["action"], "action"), at, keep);
        // A method that takes a recogniser has no control binder; one without an argument has both
        // and passes either check.
        if (!action.control)
            fail(at, "the action \"" + a["action"].get<std::string>() + "\" takes a gesture recogniser, not a control");
        // Copied out because `action` points into `keep`, which is destroyed at the end of this
        // turn of the loop.
        auto bind = action.control;
        Control* c = &control;
        auto holder = target.responder;
        // Capturing `holder` keeps the target alive until the bind has run; the control's
        // registration afterwards holds it only weakly.
        binds_.push_back([bind, c, events, holder] { bind(*c, events); });
    }
}

void Loader::connectRecognizer(const Pending& pending)
{
    const json& node = *pending.node;
    // Both or neither: a lone "action" compares true with false and fails, while a recogniser with
    // neither is left without an action.
    if (node.contains("action") != node.contains("target"))
        fail(pending.path, "a gesture's action needs both \"target\" and \"action\"");
    if (node.contains("action")) {
        InterfaceObject target = resolve(node["target"], pending.path);
        std::unique_ptr<InterfaceConnections> keep;
        const auto& action = findAction(target, text(node["action"], "action"), pending.path, keep);
        if (!action.recognizer)
            fail(pending.path, "the action \"" + node["action"].get<std::string>() + "\" takes a control, not a recogniser");
        auto bind = action.recognizer;
        auto recognizer = pending.recognizer;
        binds_.push_back([bind, recognizer] { bind(*recognizer); });
    }
    if (node.contains("delegate")) {
        InterfaceObject target = resolve(node["delegate"], pending.path);
        // The delegate type is found by casting across from the responder, so a view, controller
        // or owner qualifies only if its class also implements it.
        auto delegate = target.as<GestureRecognizerDelegate>();
        if (!delegate)
            fail(pending.path, "a gesture's delegate must be a gesture recogniser delegate");
        auto recognizer = pending.recognizer;
        binds_.push_back([recognizer, delegate] { recognizer->setDelegate(delegate); });
    }
}

// Returns none on success, with the top-level objects in `top`, or the message with `top` emptied.
// Use a Loader for one run: ids_, made_ and the queues aren't cleared between runs.
std::optional<std::string> Loader::run(const json& root, std::vector<std::shared_ptr<Responder>>& top)
{
    try {
        if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array())
            fail("", "expected an object with a list \"objects\"");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "objects" && it.key() != "owner" && it.key() != "comment")
                fail("", "unknown key \"" + it.key() + "\" (expected \"objects\", \"owner\", \"comment\")");
        const json& objects = root["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            top.push_back(make(objects[i], "objects[" + std::to_string(i) + "]"));
        // Connections, checked before anything is connected.
        if (auto it = root.find("owner"); it != root.end()) {
            if (!it->is_object())
                fail("owner", "expected {\"outlets\": {...}}");
            for (auto key = it->begin(); key != it->end(); ++key)
                if (key.key() != "outlets")
                    fail("owner", "unknown key \"" + key.key() + "\"");
            if (it->contains("outlets")) {
                if (!owner_)
                    fail("owner", "the file names owner outlets but was loaded without an owner");
                connectOutlets(*owner_, (*it)["outlets"], "owner");
            }
        }
        // made_ is complete by now: connecting makes no new objects, so the loop may hold
        // references into it.
        for (const auto& m : made_) {
            if (auto it = m.node->find("outlets"); it != m.node->end())
                connectOutlets(*m.holder, *it, m.path);
            if (auto it = m.node->find("actions"); it != m.node->end()) {
                auto* control = dynamic_cast<Control*>(m.object.responder.get());
                if (!control)
                    fail(m.path, "only controls have \"actions\" (use \"gestures\" on other views)");
                connectActions(*control, *it, m.path);
            }
        }
        for (const auto& pending : recognizers_)
            connectRecognizer(pending);
    } catch (const Bad& bad) {
        // Returning from here skips the queue and the waking, so no outlet, action or delegate has
        // been set and no object has been woken.
        top.clear();
        return "interface file \"" + fileName_ + "\": " + bad.message;
    }
    // The owner's outlets are bound first, then those of each object, then the recognisers. All of
    // it comes before waking, so awakeFromNib() finds the outlets already filled.
    for (auto& bind : binds_)
        bind();
    // Children wake before their parents: an object's awake may rely on its subviews'.
    for (Responder* object : awakeOrder_)
        object->awakeFromNib();
    return std::nullopt;
}

}  // namespace

// Only a bare name is taken: "Main" is looked up as the json resource "interfaces/Main", while
// "a/b" and "../Main" give none, which keeps the lookup in that one folder.
std::optional<std::string> InterfaceFile::pathFor(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return std::nullopt;
    return Bundle::main().pathForResource("interfaces/" + name, "json");
}

void InterfaceFile::reportNoFirst(const Result& loaded, const std::string& notFirst)
{
    // `notFirst` is printed only when the load itself worked; otherwise the load's own error
    // explains more. The message is passed as an argument, not as the format, so a percent sign in
    // it prints as it is.
    std::fprintf(stderr, "%s\n", loaded ? notFirst.c_str() : loaded.error().c_str());
}

InterfaceFile::Result InterfaceFile::load(const std::string& name, Responder* owner)
{
    auto path = pathFor(name);
    // A name that pathFor() refuses and a file that doesn't exist end in the same message.
    if (!path) {
        Result result;
        result.error_ = "interface file \"" + name + "\": not found (looked for interfaces/" + name +
            ".json in the resource folders)";
        return result;
    }
    auto content = files::readFile(*path);
    if (!content) {
        Result result;
        result.error_ = "interface file \"" + name + "\": cannot be read (" + *path + ")";
        return result;
    }
    return loadText(*content, name, owner);
}

InterfaceFile::Result InterfaceFile::loadText(const std::string& content, const std::string& name, Responder* owner)
{
    Result result;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    // `root` is declared before the loader because the loader keeps pointers into it.
    auto root = json::parse(content, nullptr, false);
    if (root.is_discarded()) {
        result.error_ = "interface file \"" + name + "\": not valid JSON";
        return result;
    }
    // Keep the owner alive while its file is connected to it.
    std::shared_ptr<Responder> keep = owner ? owner->weak_from_this().lock() : nullptr;
    // Built after `root` and `keep`, so it is destroyed before them. If the owner isn't held by a
    // shared_ptr, `keep` is null and the caller must keep the owner alive through this call.
    Loader loader(name, owner);
    std::vector<std::shared_ptr<Responder>> top;
    if (auto error = loader.run(root, top)) {
        result.error_ = *error;
        return result;
    }
    // The loader's own references end with this function; the result itself takes over just the
    // top-level objects.
    result.objects_ = std::move(top);
    return result;
}

}  // namespace platform
