/*
 * Reads typed values out of one JSON node of an interface file. Each reading checks the node's
 * kind first and answers the value, or returns none after leaving a message through fail(). The
 * more complex kinds build on the simpler ones: a picture starts from a text, a rectangle from a
 * list of numbers, a flag set from single choices. Values made for list elements, states or
 * patterns keep an error of their own, so the method that made them copies it up before it gives
 * up.
 */
#include "platform/ui/InterfaceValue.h"

#include "platform/core/Hex.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <cstdlib>

namespace platform {

namespace {

using json = nlohmann::json;

// The header passes the node as a void pointer, which keeps nlohmann::json out of it. The pointer
// has to be a json, since nothing checks the cast.
const json& of(const void* node) { return *static_cast<const json*>(node); }

}  // namespace

// Keeps the pointers to the node and the maker without owning them, so both must outlive this
// value and every value derived from it.
InterfaceValue::InterfaceValue(const void* node, std::string name, std::string path, const ObjectMaker* maker)
    : node_(node)
    , name_(std::move(name))
    , path_(std::move(path))
    , maker_(maker)
{
}

std::string InterfaceValue::joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string InterfaceValue::readableTypeName(const char* mangled)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is copied and then released with free, which
    // also accepts the null of a failed call. On failure the mangled name itself is the answer.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

const std::map<std::string, TextAlignment>& InterfaceValue::textAlignments()
{
    static const std::map<std::string, TextAlignment> a{
        {"left", TextAlignment::Left}, {"center", TextAlignment::Center}, {"right", TextAlignment::Right}};
    return a;
}

bool InterfaceValue::isNull() const { return of(node_).is_null(); }
bool InterfaceValue::isList() const { return of(node_).is_array(); }

// Elements keep the property's name for messages and add their index to the path, so the second
// one of "frames" is "frames[1]". Each points into the parent array, which must not change while
// they are in use.
std::vector<InterfaceValue> InterfaceValue::list() const
{
    std::vector<InterfaceValue> out;
    const json& v = of(node_);
    if (!v.is_array())
        return out;
    for (size_t i = 0; i < v.size(); ++i)
        out.emplace_back(&v[i], name_, path_ + "[" + std::to_string(i) + "]", maker_);
    return out;
}

template <>
std::optional<bool> InterfaceValue::get<bool>() const
{
    const json& v = of(node_);
    if (!v.is_boolean()) {
        fail("expected true or false for " + name_);
        return std::nullopt;
    }
    return v.get<bool>();
}

template <>
std::optional<double> InterfaceValue::get<double>() const
{
    const json& v = of(node_);
    // Whole numbers pass this test as well as fractions, so 12 and 12.0 both read as a double.
    if (!v.is_number()) {
        fail("expected a number for " + name_);
        return std::nullopt;
    }
    return v.get<double>();
}

// Reads through double, so a fraction is accepted and cut toward zero: 2.7 gives 2 and -2.7 gives
// -2. The message for a wrong kind has already been set by that reading.
template <>
std::optional<int> InterfaceValue::get<int>() const
{
    auto n = get<double>();
    if (!n)
        return std::nullopt;
    return static_cast<int>(*n);
}

template <>
std::optional<std::string> InterfaceValue::get<std::string>() const
{
    const json& v = of(node_);
    if (!v.is_string()) {
        fail("expected a text for " + name_);
        return std::nullopt;
    }
    return v.get<std::string>();
}

namespace {

// `count` numbers, or none.
std::optional<std::vector<double>> numbers(const json& v, size_t count)
{
    // The length must match exactly; a longer list is refused, not cut. No message is set here
    // because the colour reading tries this form and then goes on to others.
    if (!v.is_array() || v.size() != count)
        return std::nullopt;
    std::vector<double> out;
    for (const auto& x : v) {
        if (!x.is_number())
            return std::nullopt;
        out.push_back(x.get<double>());
    }
    return out;
}

// The same for a value that must be `count` numbers: none marks it as not of its kind.
std::optional<std::vector<double>> requiredNumbers(const InterfaceValue& value, const json& v, size_t count)
{
    auto n = numbers(v, count);
    if (!n)
        value.fail("expected " + std::to_string(count) + " numbers for " + value.name());
    return n;
}

}  // namespace

template <>
std::optional<Rect> InterfaceValue::get<Rect>() const
{
    auto n = requiredNumbers(*this, of(node_), 4);
    if (!n)
        return std::nullopt;
    return Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

template <>
std::optional<Size> InterfaceValue::get<Size>() const
{
    auto n = requiredNumbers(*this, of(node_), 2);
    if (!n)
        return std::nullopt;
    return Size{(*n)[0], (*n)[1]};
}

template <>
std::optional<Point> InterfaceValue::get<Point>() const
{
    auto n = requiredNumbers(*this, of(node_), 2);
    if (!n)
        return std::nullopt;
    return Point{(*n)[0], (*n)[1]};
}

template <>
std::optional<EdgeInsets> InterfaceValue::get<EdgeInsets>() const
{
    auto n = requiredNumbers(*this, of(node_), 4);
    if (!n)
        return std::nullopt;
    return EdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

template <>
std::optional<std::shared_ptr<Image>> InterfaceValue::get<std::shared_ptr<Image>>() const
{
    // A null in the file is a valid answer, an engaged optional holding a null pointer. That
    // differs from none, which means the value was not a text.
    if (isNull())
        return std::shared_ptr<Image>();
    auto name = get<std::string>();
    if (!name)
        return std::nullopt;
    // A picture missing from the bundle leaves the place empty, as on the platform.
    return Image::named(*name);
}

namespace {

const std::map<std::string, Color>& namedColors()
{
    static const std::map<std::string, Color> named{
        {"clear", Color::clearColor()},
        {"black", Color::blackColor()},
        {"darkGray", Color::darkGrayColor()},
        {"gray", Color::grayColor()},
        {"lightGray", Color::lightGrayColor()},
        {"white", Color::whiteColor()},
        {"red", Color::redColor()},
        {"green", Color::greenColor()},
        {"blue", Color::blueColor()},
        {"cyan", Color::cyanColor()},
        {"yellow", Color::yellowColor()},
        {"magenta", Color::magentaColor()},
        {"orange", Color::orangeColor()},
        {"purple", Color::purpleColor()},
        {"brown", Color::brownColor()},
    };
    return named;
}

// "#rrggbb" or "#rrggbbaa".
std::optional<Color> hexColor(const std::string& s)
{
    // Alpha starts at 255, so six digits give an opaque colour. The caller admits only 7 or 9
    // characters, which keeps i / 2 at 3 or below. For "#ff8000" the pairs at i = 0, 2 and 4 give
    // 255, 128 and 0, and the loop ends at i = 6.
    int parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigitValue(s[i + 1]), lo = i + 2 < s.size() ? hexDigitValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        parts[i / 2] = hi * 16 + lo;
    }
    return Color::rgb255(parts[0], parts[1], parts[2], parts[3] / 255.0);
}

}  // namespace

template <>
std::optional<Color> InterfaceValue::get<Color>() const
{
    const json& v = of(node_);
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // A text starting with # but of another length goes on to the name lookup and is reported
        // there as an unknown colour.
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            auto c = hexColor(s);
            if (!c)
                fail("bad colour \"" + s + "\"");
            return c;
        }
        auto it = namedColors().find(s);
        if (it == namedColors().end()) {
            fail("unknown colour \"" + s + "\" for " + name_);
            return std::nullopt;
        }
        return it->second;
    }
    // The three colour parts are cut to whole numbers on the 0 to 255 scale, while alpha is passed
    // on as written: [255, 128, 0, 0.5] is a half-transparent orange. An empty list gets through
    // numbers() but fails the size test.
    if (auto n = numbers(v, v.is_array() ? v.size() : 0); n && (n->size() == 3 || n->size() == 4))
        return Color::rgb255(static_cast<int>((*n)[0]), static_cast<int>((*n)[1]), static_cast<int>((*n)[2]),
            n->size() == 4 ? (*n)[3] : 1.0);
    if (v.is_object() && v.contains("pattern")) {
        // The nested value reports errors to itself, hence the copy below. A null picture is no
        // error and gives the clear colour.
        InterfaceValue pattern(&v["pattern"], name_, path_, maker_);
        auto image = pattern.get<std::shared_ptr<Image>>();
        if (!image) {
            fail(pattern.error());
            return std::nullopt;
        }
        return *image ? Color::patternImage(*image) : Color::clearColor();
    }
    if (v.is_object() && v.contains("white") && v["white"].is_number()) {
        // An alpha that is absent or not a number counts as 1, without a message.
        double alpha = v.contains("alpha") && v["alpha"].is_number() ? v["alpha"].get<double>() : 1.0;
        return Color::white(v["white"].get<double>(), alpha);
    }
    fail("expected a colour (\"#rrggbb\", a name, [r, g, b, alpha], {\"white\": w}, {\"pattern\": picture}) for " +
        name_);
    return std::nullopt;
}

template <>
std::optional<Font> InterfaceValue::get<Font>() const
{
    const json& v = of(node_);
    auto size = [&](const char* key) -> std::optional<double> {
        if (v.contains(key) && v[key].is_number())
            return v[key].get<double>();
        return std::nullopt;
    };
    if (v.is_object()) {
        // The order decides when several keys are present: "system" wins over "bold", and both win
        // over "name" with "size". A key whose size is not a number is passed over, so a later
        // form can still match.
        if (auto s = size("system"))
            return Font::systemFont(*s);
        if (auto s = size("bold"))
            return Font::boldSystemFont(*s);
        if (auto s = size("size"); s && v.contains("name") && v["name"].is_string())
            return Font::named(v["name"].get<std::string>(), *s);
    }
    fail("expected {\"name\": ..., \"size\": ...}, {\"system\": size} or {\"bold\": size} for " + name_);
    return std::nullopt;
}

std::optional<unsigned> InterfaceValue::flags(const std::map<std::string, unsigned>& flags, bool numbers) const
{
    const json& v = of(node_);
    // Only whole numbers are taken as ready-made bits. Elements of a list must be names even when
    // `numbers` is set, because they go through choice().
    if (numbers && (v.is_number_unsigned() || v.is_number_integer()))
        return v.get<unsigned>();
    if (!v.is_array())
        return choice(flags);
    // Bits are joined with or, so names worth 1 and 4 give 5, a repeated name changes nothing and
    // an empty list gives 0.
    unsigned all = 0;
    for (const auto& one : list()) {
        auto bit = one.choice(flags);
        if (!bit) {
            fail(one.error());
            return std::nullopt;
        }
        all |= *bit;
    }
    return all;
}

bool InterfaceValue::eachState(const std::function<bool(const InterfaceValue&, unsigned state)>& each) const
{
    static const std::map<std::string, unsigned> states{
        {"normal", ControlStateNormal},
        {"highlighted", ControlStateHighlighted},
        {"selected", ControlStateSelected},
        {"disabled", ControlStateDisabled},
    };
    const json& v = of(node_);
    // Any object is read as a set of states. A colour or font that is itself written as an object
    // must therefore stand under a state name, as in {"normal": {"white": 0.5}}.
    if (!v.is_object())
        return each(*this, ControlStateNormal);
    for (auto it = v.begin(); it != v.end(); ++it) {
        auto state = states.find(it.key());
        if (state == states.end()) {
            fail("unknown state \"" + it.key() + "\" for " + name_ + " (one of disabled, highlighted, normal, selected)");
            return false;
        }
        InterfaceValue one(&*it, name_, path_ + "." + it.key(), maker_);
        // Entries go to `each` one at a time, so those before a bad one have already been handed
        // over when this returns false.
        if (!each(one, state->second)) {
            fail(one.error());
            return false;
        }
    }
    return true;
}

std::shared_ptr<Responder> InterfaceValue::object() const
{
    // Without a maker no nested object can be made, so that case fails like a wrong kind. A null
    // from the maker itself is passed on with no message added here.
    if (!maker_ || !of(node_).is_object()) {
        fail("expected an object for " + name_);
        return nullptr;
    }
    return (*maker_)(node_, path_);
}

}  // namespace platform
