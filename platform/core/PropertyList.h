#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A property-list value: dictionaries, arrays, texts, numbers, booleans,
// dates and data.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    using Data = std::vector<uint8_t>;
    struct Date {
        double secondsSince1970 = 0;
        bool operator==(const Date&) const = default;
    };

    PlistValue() = default;  // an empty dictionary
    PlistValue(const char* text) : value_(std::string(text)) {}
    PlistValue(std::string text) : value_(std::move(text)) {}
    PlistValue(bool flag) : value_(flag) {}
    PlistValue(int number) : value_(int64_t(number)) {}
    PlistValue(int64_t number) : value_(number) {}
    PlistValue(double number) : value_(number) {}
    PlistValue(Date date) : value_(date) {}
    PlistValue(Data data) : value_(std::move(data)) {}
    PlistValue(Array array) : value_(std::move(array)) {}
    PlistValue(Dictionary dictionary) : value_(std::move(dictionary)) {}

    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isInteger() const { return std::holds_alternative<int64_t>(value_); }
    bool isReal() const { return std::holds_alternative<double>(value_); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isDate() const { return std::holds_alternative<Date>(value_); }
    bool isData() const { return std::holds_alternative<Data>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(value_); }

    const std::string* string() const { return std::get_if<std::string>(&value_); }
    std::optional<bool> boolean() const;
    std::optional<int64_t> integer() const;  // reals are truncated
    std::optional<double> real() const;      // integers are widened
    const Date* date() const { return std::get_if<Date>(&value_); }
    const Data* data() const { return std::get_if<Data>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&value_); }

    // Dictionary look-up; none when this is not a dictionary or the key is missing.
    const PlistValue* find(const std::string& key) const;

    bool operator==(const PlistValue&) const = default;

private:
    std::variant<Dictionary, Array, std::string, bool, int64_t, double, Date, Data> value_;
};

// XML or binary property list from memory; none when malformed. Text with
// a NUL character and dates the library cannot hold (whole seconds from
// 2001 in 32 bits: December 1932 to January 2069) count as malformed.
std::optional<PlistValue> parsePropertyList(const std::string& bytes);
// The XML form (dates keep whole seconds); empty when the value holds what
// a property list cannot (a NUL in a text or key, a date out of range).
std::string serializePropertyList(const PlistValue& value);

// A missing, unreadable or malformed file reads as none.
std::optional<PlistValue> readPropertyListFile(const std::string& path);
// Written to a temporary file and renamed into place.
bool writePropertyListFile(const std::string& path, const PlistValue& value);

// A dictionary file the app keeps its own state in (user defaults,
// credentials, stored reply headers). A file that is there but is not a
// readable property-list dictionary is damaged: it is moved aside to
// "<path>.damaged" (or "<path>.damaged-2", ...) and said so on standard
// error, so that the caller may start afresh without losing what it held.
struct DictionaryFileRead {
    enum class State { Read, Missing, Damaged };
    State state = State::Missing;
    PlistValue::Dictionary dictionary;  // empty unless read
    std::string setAsidePath;           // a damaged file's new name; empty when it could not be moved
};
DictionaryFileRead readDictionaryFileSettingDamageAside(const std::string& path);

}  // namespace platform
