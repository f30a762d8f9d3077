#pragma once

#include "platform/core/PropertyList.h"

#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The user's small settings (day or night, the signed-in user's name),
// persisted as a property list in the sandbox's preferences folder. Every
// change is written at once.
class UserDefaults {
public:
    static UserDefaults& standard();

    std::optional<PlistValue> object(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    bool boolean(const std::string& key) const;     // false when missing
    double number(const std::string& key) const;    // 0 when missing
    int64_t integer(const std::string& key) const;  // 0 when missing

    void setObject(const std::string& key, const PlistValue& value);
    void setString(const std::string& key, const std::string& value) { setObject(key, PlistValue(value)); }
    void setBool(const std::string& key, bool value) { setObject(key, PlistValue(value)); }
    void setNumber(const std::string& key, double value) { setObject(key, PlistValue(value)); }
    void setInteger(const std::string& key, int64_t value) { setObject(key, PlistValue(value)); }
    void removeObject(const std::string& key);

    static std::string path();

private:
    const PlistValue::Dictionary& values() const;  // with mutex_ held
    void save() const;

    mutable std::mutex mutex_;
    mutable std::string loadedFrom_;
    mutable PlistValue::Dictionary values_;
};

}  // namespace platform
