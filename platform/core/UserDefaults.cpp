/*
 * Serves typed reads and writes of user settings from an in-memory dictionary backed by a property
 * list file. Each access takes the lock and goes through values(), which loads the file when the
 * path differs from the one last loaded. A change alters the dictionary and then writes the whole
 * of it back to that path.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"

namespace platform {

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* defaults = new UserDefaults();
    return *defaults;
}

std::string UserDefaults::path() { return files::join(Sandbox::preferencesDirectory(), "PeloraReader.plist"); }

const PlistValue::Dictionary& UserDefaults::values() const
{
    // The home can change between tests; read the file of the current one.
    std::string current = path();
    if (current != loadedFrom_) {
        loadedFrom_ = current;
        // A damaged file is moved aside: the next change writes a new one.
        values_ = readDictionaryFileSettingDamageAside(current).dictionary;
    }
    return values_;
}

// Writes to the path last loaded, so values() must have run first under the same lock.
void UserDefaults::save() const { writePropertyListFile(loadedFrom_, PlistValue(values_)); }

std::optional<PlistValue> UserDefaults::object(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto& all = values();
    auto it = all.find(key);
    if (it == all.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return std::nullopt;
    if (auto* text = value->string())
        return *text;
    if (auto number = value->integer(); number && value->isInteger())
        return std::to_string(*number);
    return std::nullopt;
}

bool UserDefaults::boolean(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return false;
    if (auto flag = value->boolean())
        return *flag;
    if (auto number = value->real())
        return *number != 0;
    // Only these exact spellings count as true; "Yes" or "on" reads as false.
    if (auto* text = value->string())
        return *text == "YES" || *text == "yes" || *text == "true" || *text == "1";
    return false;
}

double UserDefaults::number(const std::string& key) const
{
    auto value = object(key);
    return value ? value->real().value_or(0) : 0;
}

int64_t UserDefaults::integer(const std::string& key) const
{
    auto value = object(key);
    return value ? value->integer().value_or(0) : 0;
}

void UserDefaults::setObject(const std::string& key, const PlistValue& value)
{
    std::lock_guard lock(mutex_);
    // Called for its effect: it loads the current home's file if that is not the one in memory.
    // Without it, after a change of home, the new value would go into the old home's file.
    values();
    values_[key] = value;
    save();
}

void UserDefaults::removeObject(const std::string& key)
{
    std::lock_guard lock(mutex_);
    values();
    // Removing a key that is not there writes nothing.
    if (values_.erase(key))
        save();
}

}  // namespace platform
