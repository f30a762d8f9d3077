#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;
class Responder;

// One property's value in an interface file, as the loader hands it to the
// declaration that takes it (see InterfaceConnections::property). Each
// reading answers the value, or none with error() saying what was expected.
// The kinds of value (colours, fonts, pictures, rectangles...) are written
// as resources/interfaces/README.md says.
class InterfaceValue {
public:
    // Makes an object from a nested object of the file (the loader's own).
    using ObjectMaker = std::function<std::shared_ptr<Responder>(const void* node, const std::string& path)>;

    // `node` is the file's JSON value (an nlohmann::json).
    InterfaceValue(const void* node, std::string name, std::string path, const ObjectMaker* maker);

    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

    bool isNull() const;
    bool isList() const;
    // The elements of a list (none for another value).
    std::vector<InterfaceValue> list() const;

    // A T: bool, int, double, std::string, Color, Font, Rect, Size, Point,
    // EdgeInsets or std::shared_ptr<Image> (a picture; null for none).
    template <class T>
    std::optional<T> get() const;

    // One of the names of `choices`.
    template <class E>
    std::optional<E> choice(const std::map<std::string, E>& choices) const
    {
        auto name = get<std::string>();
        if (!name)
            return std::nullopt;
        auto it = choices.find(*name);
        if (it == choices.end()) {
            std::vector<std::string> names;
            for (const auto& [n, e] : choices)
                names.push_back(n);
            fail("unknown " + name_ + " \"" + *name + "\" (one of " + joined(names) + ")");
            return std::nullopt;
        }
        return it->second;
    }
    // A name of `flags` or a list of them, joined; a plain number when `numbers` allows it.
    std::optional<unsigned> flags(const std::map<std::string, unsigned>& flags, bool numbers = false) const;
    // Per-state values: one value for the normal state, or an object of
    // values by state name ("normal", "highlighted", "selected",
    // "disabled"); `each` takes every one with its state and answers false
    // when the value is not of its kind.
    bool eachState(const std::function<bool(const InterfaceValue&, unsigned state)>& each) const;
    // A nested object of the file, made by the loader.
    std::shared_ptr<Responder> object() const;

    // Marks the value as not of the kind wanted; the load fails with `message`.
    void fail(const std::string& message) const { error_ = message; }

    // The names of text alignments ("left", "center", "right"), for every text's "textAlignment".
    static const std::map<std::string, TextAlignment>& textAlignments();
    // A type's name as written in C++, for messages.
    static std::string readableTypeName(const char* mangled);

private:
    static std::string joined(const std::vector<std::string>& names);

    const void* node_;
    std::string name_;
    std::string path_;
    const ObjectMaker* maker_;
    mutable std::string error_;
};

template <>
std::optional<bool> InterfaceValue::get<bool>() const;
template <>
std::optional<int> InterfaceValue::get<int>() const;
template <>
std::optional<double> InterfaceValue::get<double>() const;
template <>
std::optional<std::string> InterfaceValue::get<std::string>() const;
template <>
std::optional<Color> InterfaceValue::get<Color>() const;
template <>
std::optional<Font> InterfaceValue::get<Font>() const;
template <>
std::optional<Rect> InterfaceValue::get<Rect>() const;
template <>
std::optional<Size> InterfaceValue::get<Size>() const;
template <>
std::optional<Point> InterfaceValue::get<Point>() const;
template <>
std::optional<EdgeInsets> InterfaceValue::get<EdgeInsets>() const;
template <>
std::optional<std::shared_ptr<Image>> InterfaceValue::get<std::shared_ptr<Image>>() const;

}  // namespace platform
